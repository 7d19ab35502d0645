// What a listing run produces, told as events apart from the report's text: the BBS, each listed
// directory and file, the totals; and the sink interface that file lists (HTML, JSON) take them by.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/wwiv.h"

// Texts are CP437 bytes as the BBS's records hold them.
struct ListingHeader {
  std::string systemname;
  std::string systemphone;
  std::string sysopname;
  int64_t generated = 0;  // when the listing was made (seconds since 1970, local time base)
  uint32_t days = 0;      // the age limit in whole days, 0 for none
  bool high_ascii = false;  // descriptions have their control and high characters as blanks (/H)
  bool long_form = false;   // the entries show uploader, downloads and date (/L)
  std::string program;      // the lister's name and version, for the list's footer
};

// One listed directory, told when its banner is written (a directory whose header counts no file has
// none, and no event).
struct ListedDirectory {
  std::string name;      // DIRS.DAT's name
  std::string filename;  // the data-file base name (its .DIR and .EXT)
  std::string path;      // the folder of its files, as the DOS text of the record
  bool cdrom = false;    // on CD-ROM: WWIV's flag or one of the CD-ROM drive letters
  uint32_t files = 0;    // the file count of the .DIR header (the banner's count)
};

// One listed file, told after its entry, extended description, long form and GIF line are written.
struct ListedFile {
  std::string filename;     // the stored 12-character name, blanks included
  uint32_t numbytes = 0;    // the size the record gives
  std::string description;  // as the record holds it: colour codes, CR and LF still in
  std::vector<std::string> extended;  // the extended description's lines as the report writes them
  std::string upby;
  uint16_t numdloads = 0;
  uint32_t daten = 0;
  // What the run's look-ups on disk found; a look-up that did not run for this file (switch off, or
  // a CD-ROM directory) leaves its `checked` flag clear.
  bool existence_checked = false;  // /X
  bool missing = false;            //   the file is not in the directory's folder
  bool size_checked = false;       // /Z
  std::optional<uint64_t> real_size;  // the size on disk in bytes, when it could be had
  bool gif_checked = false;        // /G
  std::string gif;                 //   the GIF line's note, empty when the file gets none
};

// A listed file as the lists read it: ListedFile's fields, the texts as views (into a ListedFile, or
// into the bytes a list was handed them in).
struct ListedFileView {
  std::string_view filename;
  uint32_t numbytes = 0;
  std::string_view description;
  std::span<const std::string_view> extended;
  std::string_view upby;
  uint16_t numdloads = 0;
  uint32_t daten = 0;
  bool existence_checked = false;
  bool missing = false;
  bool size_checked = false;
  std::optional<uint64_t> real_size;
  bool gif_checked = false;
  std::string_view gif;
};

// What the header tells of how a file's text is made.
struct ListFormat {
  bool high_ascii = false;
  bool long_form = false;
};

class ListBuffer;

struct ListingTotals {
  uint32_t files = 0;      // files listed, missing ones included
  uint32_t kilobytes = 0;  // the report's byte total: the listed files' sizes in whole k, missing ones left out
};

// Takes a listing run's events in order: Header once, then for each listed directory Directory and
// its files, then Totals once and Finish. A list is written whole: nothing replaces the old file
// before Finish, and a sink destroyed without Finish leaves the old file as it was.
class ListingSink {
 public:
  virtual ~ListingSink() = default;
  virtual void Header(const ListingHeader& header) = 0;
  virtual void Directory(const ListedDirectory& directory) = 0;
  void File(const ListedFile& file);  // as FileView
  virtual void FileView(const ListedFileView& file) = 0;
  virtual void Totals(const ListingTotals& totals) = 0;
  // Completes the list and puts it in place; false when any write failed (the old file then stays).
  virtual bool Finish() = 0;
  // The errno value of the first failed write, 0 when none failed.
  virtual int error() const = 0;

  // A file's text made apart from the list (FileView in two steps, so that many files are made at
  // once on other threads): FormatFile reads nothing of the list's state and may run on any thread;
  // `first` when the file is its directory's first. Formatted then takes the files in listing order,
  // with the other events: it writes the text in its place and counts the file.
  virtual void FormatFile(ListBuffer& into, const ListedFileView& file, const ListFormat& format,
                          bool first) const = 0;
  virtual void Formatted(std::string_view text, const ListedFileView& file) = 0;
};

// The events' fields as the records give them; the run adds what only it knows.
ListingHeader ListingHeaderOf(const ConfigRec& syscfg, int64_t generated);
ListedDirectory ListedDirectoryOf(const DirectoryRec& dir, uint32_t files, bool cdrom);
ListedFile ListedFileOf(const UploadsRec& rec);
