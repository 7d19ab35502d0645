// The file lists (HTML, JSON) fed with the listing's events, each list on a thread of its own, so
// that the pass goes on while they are written.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/wwiv.h"
#include "lister/listing_events.h"
#include "platform/background.h"

// What the run's look-ups on disk found for a listed file (ListedFile's fields of the same names).
struct FileFindings {
  bool existence_checked = false;
  bool missing = false;
  bool size_checked = false;
  std::optional<uint64_t> real_size;
  bool gif_checked = false;
};

class ListFeed {
 public:
  ListFeed();
  ~ListFeed();  // lists not finished are dropped: their old files stay
  ListFeed(const ListFeed&) = delete;
  ListFeed& operator=(const ListFeed&) = delete;

  // A list that takes every event from now on, under this name (for its failure).
  void Add(std::unique_ptr<ListingSink> sink, std::string name);
  bool empty() const { return lists_.empty(); }

  // The events, in listing order. They are copied into batches of bytes, each holding whole files,
  // that are handed over when full: each list's files are made into text on the formatting threads,
  // a batch on each, and the list's own thread writes the batches' events and text in order. The
  // caller waits only when a list is a whole queue of batches behind.
  void Header(const ListingHeader& header);
  void Directory(const ListedDirectory& directory);
  // A file in parts: its record and what the look-ups on disk found, then its extended description
  // line by line and its GIF note, then its end, at which the lists get it whole.
  void FileStart(const UploadsRec& rec, const FileFindings& found);
  void ExtendedLine(std::string_view line);
  void GifNote(std::string_view note);
  void FileEnd();
  void Totals(const ListingTotals& totals);

  // The same file events kept as bytes elsewhere (by a directory listed ahead), appended to `to` as
  // the calls above would put them in a batch; PutKept hands such bytes, whole files, to the lists
  // as the calls would have.
  static void KeepFileStart(std::string& to, const UploadsRec& rec, const FileFindings& found);
  static void KeepExtendedLine(std::string& to, std::string_view line);
  static void KeepGifNote(std::string& to, std::string_view note);
  static void KeepFileEnd(std::string& to);
  void PutKept(std::string_view kept);

  // Every event handed on, then each list completed and put in place; false, with the name of the
  // first list that failed in *failed, when a write failed.
  bool Finish(std::string* failed);
  // Every list dropped (their old files stay).
  void Drop();

  static constexpr size_t kBatchBytes = 256 * 1024;  // a batch is handed over once this full
  static constexpr size_t kQueuedBatches = 16;       // batches a list's thread may be behind
  static constexpr size_t kMaxMakers = 8;           // formatting threads at most

  struct Batch;
  struct Spares;

 private:
  struct List;
  // n bytes at the end of the batch, which is handed over first if full (a file begun moves on).
  char* Room(size_t n);
  void Put(char tag, std::string_view text);
  void Send(size_t room = 0);

  static constexpr size_t kNoFile = ~size_t{0};
  std::vector<std::unique_ptr<platform::Background>> makers_;  // the formatting threads; before lists_,
                                                               // whose threads wait for them
  size_t next_maker_ = 0;
  std::vector<std::unique_ptr<List>> lists_;
  std::shared_ptr<Spares> spares_;
  std::shared_ptr<Batch> batch_;
  size_t file_start_ = kNoFile;  // where the file being told begins in batch_
  bool started_ = false;         // a header or directory told: a later header changes nothing
  ListFormat format_;            // as the header told
  uint32_t files_in_directory_ = 0;
};
