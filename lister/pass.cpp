// The directory pass in its steps: open the directory table, load the inclusion file, list each
// selected directory, examine each of its records, and list the accepted ones.
#include "lister/pass.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "common/dirs_json.h"
#include "common/existence.h"
#include "common/format.h"
#include "common/output.h"
#include "common/shutdown.h"
#include "common/strings.h"
#include "common/textfile.h"
#include "lister/ext_index.h"
#include "lister/extended_descriptions.h"
#include "lister/filenames.h"
#include "lister/inclusion.h"
#include "lister/read_ahead.h"
#include "lister/record_reader.h"
#include "lister/selection.h"
#include "lister/status_screen.h"
#include "lister/time_stamps.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/folder_cache.h"
#include "platform/in_file.h"

namespace {

// What the pass uses.
struct Pass {
  const Options& options;
  const ConfigRec& syscfg;
  RunLog& log;
  RemoteLink& remote;
  ReportWriter& writer;
  Totals& totals;
};

// What one directory leaves to the next.
struct PassState {
  std::string Compare = "XXXXXXXX.XXX";  // the stored name of the record examined last
  bool Abort = false;                    // a key stopped the run
  bool quiet = false;                    // no screen updating (a key flips it)
  ElapsedField elapsed;
};

dosfs::Sharing BinarySharing(const Options& options, dosfs::Sharing shared) {
  return options.INI.Share ? shared : dosfs::Sharing::Compatibility;
}

const char* Ansi(const RemoteLink& remote, const char* sequence) { return remote.Ansi ? sequence : ""; }

// "%luk" of a size, into `digits`.
std::string_view SizeText(uint32_t kilobytes, char (&digits)[16]) {
  char* end = digits + sizeof digits;
  char* p = end;
  *--p = 'k';
  do {
    *--p = static_cast<char>('0' + kilobytes % 10);
    kilobytes /= 10;
  } while (kilobytes);
  return std::string_view(p, static_cast<size_t>(end - p));
}

// The status line: quiet mode, or the age limit.
void ShowStatusLine(const Pass& pass, const PassState& state) {
  if (state.quiet)
    ShowQuietLine();
  else if (pass.options.NewFileDate)
    print(3, 25, "\x03jListing files only %u days old, and newer.",
          static_cast<unsigned>(static_cast<uint16_t>(pass.options.NewFileDate / 86400)));
}

// The directory table (dirs.json when the data folder holds one, else DIRS.DAT), counted and logged;
// the caller hears how many directories there are.
std::unique_ptr<DirectoryTable> OpenDirectories(const Pass& pass) {
  const DirectoryTableFile file = FindDirectoryTable(pass.syscfg.datadir);
  if (!FileExist(pass.log, file.path)) throw Ending(Reason::kNoDirectoryTable, {file.path});
  std::string why;
  std::unique_ptr<DirectoryTable> table =
      OpenDirectoryTable(file, BinarySharing(pass.options, dosfs::Sharing::DenyWrite), &why);
  if (!table) {
    if (file.format == DirectoryTableFormat::kDirsJson)
      pass.log.Log("ERR: Could not read %s: %s", file.path.c_str(), why.c_str());
    throw Ending(Reason::kDirectoryTableUnopenable, {file.path});
  }
  if (table->AcsNotUnderstood()) pass.log.LogText(AcsNotUnderstoodLine(file.path));
  const uint32_t NumberDirectories = table->Count();
  pass.log.Log("   Number of directories is: %lu", static_cast<unsigned long>(NumberDirectories));
  RemoteLink& remote = pass.remote;
  if (remote.OnLine) {
    CheckRemote(pre_mprint(remote, remote.ComPort, "%sProcessing %s%lu %sdirectories%s:\r\n",
                           Ansi(remote, "\x1b[0;32m"), Ansi(remote, "\x1b[1;32m"),
                           static_cast<unsigned long>(NumberDirectories), Ansi(remote, "\x1b[0;32m"),
                           Ansi(remote, "\x1b[1;37m")));
    CheckRemote(pre_mprint(remote, remote.ComPort, "%s0000", Ansi(remote, "\x1b[1;35m")));
  }
  return table;
}

// The names of the inclusion file that select a directory of the table.
std::unordered_set<std::string> LoadInclusionFile(const Pass& pass, DirectoryTable& table) {
  const IniRec& ini = pass.options.INI;
  const std::string& on_disk = pass.options.IncFileOnDisk.empty() ? ini.IFile : pass.options.IncFileOnDisk;
  if (!ExistenceResult(pass.log, ini.IFile, dosfs::Attributes(on_disk)))
    throw Ending(Reason::kNoInclusionFile, {ini.IFile});
  std::unique_ptr<TextLineReader> inclusion = TextLineReader::Open(on_disk);
  if (!inclusion) throw Ending(Reason::kInclusionFileUnopenable, {ini.IFile});
  std::unordered_set<std::string> directories;
  DirectoryRec dir;
  for (uint32_t d = 0; d < table.Count(); ++d)
    if (table.Record(d, &dir)) directories.insert(UpperName(dir.filename));
  return LoadInclusion(*inclusion, directories);
}

// One selected directory's records, examined in order and the accepted ones listed.
class DirectoryLister {
 public:
  DirectoryLister(const Pass& pass, PassState& state, const DirectoryRec& dir, bool cdrom,
                  const dosfs::InFile& dir_file, RecordReader& records, uint32_t number_files, ExtIndex* ext)
      : pass_(pass),
        ini_(pass.options.INI),
        state_(state),
        dir_(dir),
        CDR(cdrom),
        dir_file_(dir_file),
        NumberFiles(number_files),
        ext_(ext),
        records_(records),
        real_sizes_(dir_file, dir.path, number_files) {}

  void ListFiles();

 private:
  void PollKeyboard();
  uint32_t ExamineRecord(const uint8_t* raw, uint64_t r);
  bool Accepted();
  void ListRecord(uint32_t Size);

  const Pass& pass_;
  const IniRec& ini_;
  PassState& state_;
  const DirectoryRec& dir_;
  const bool CDR;
  const dosfs::InFile& dir_file_;
  const uint32_t NumberFiles;
  ExtIndex* const ext_;
  RecordReader& records_;
  RealSizes real_sizes_;       // with /Z
  std::optional<uint64_t> real_bytes_;  // with /Z: the record's size on disk, when it could be had
  UploadsRec rec_;             // the record examined; the pending fields are of it
  std::string file_path_;      // with /X or /Z: the folder and the stored name without its blanks
  FileFields fields_;
};

void DirectoryLister::ListFiles() {
  platform::Console& con = platform::TheConsole();
  for (uint64_t r = 1; r <= NumberFiles && !state_.Abort; ++r) {
    if (fields_.Pending() && con.FrameDue()) fields_.Draw(rec_, pass_.totals);
    PollKeyboard();
    if (!state_.quiet) {
      state_.elapsed.Show(pass_.totals);
      Progress(0x2C, 66, 12, static_cast<int16_t>(r), static_cast<int16_t>(NumberFiles + 1));
    }
    const uint8_t* raw;
    if (!records_.Read(r, &raw)) {
      // A header count above the records present: nothing further can be read either.
      if (dir_file_.Length() < (r + 1) * kUploadsRecSize) break;
      continue;
    }
    const uint32_t Size = ExamineRecord(raw, r);
    if (Accepted()) ListRecord(Size);
  }
  fields_.Draw(rec_, pass_.totals);
}

// F flips quiet mode; any other key but an extended one stops the run after this record.
void DirectoryLister::PollKeyboard() {
  platform::Console& con = platform::TheConsole();
  if (!con.KbHit()) return;
  int key = con.GetKey();
  if (key == 'F' || key == 'f') {
    fields_.Draw(rec_, pass_.totals);
    state_.quiet = !state_.quiet;
    if (state_.quiet)
      ShowQuietLine();
    else
      Cover_Up(3, 25, 77, 0);
    con.Present();  // the answer to a key is shown at once, not with the next frame
  } else if (key >= 0 && key < platform::kExtendedKey) {
    state_.Abort = true;
  }
}

// The record decoded, its size (from the disk with /Z), and its fields for the screen.
uint32_t DirectoryLister::ExamineRecord(const uint8_t* raw, uint64_t r) {
  DecodeUploadsRec(raw, &rec_, ini_.LongForm);  // the uploader's name is for /L only
  uint32_t Size = rec_.numbytes >> 10;
  real_bytes_.reset();
  if ((ini_.GetRealSize || ini_.Xistance) && !CDR) {
    // path + the stored name without its blanks, built in place: one per record with /X or /Z.
    file_path_.assign(dir_.path);
    for (char c : rec_.filename)
      if (c != ' ') file_path_ += c;
  }
  if (ini_.GetRealSize && !CDR) {
    // The existence test and the size from one stat: a folder exists but has no size.
    int err = 0;
    std::optional<uint64_t> bytes =
        real_sizes_.Size(r, std::string_view(file_path_).substr(dir_.path.size()), &err);
    real_bytes_ = bytes;
    if (bytes)
      Size = static_cast<uint32_t>(*bytes / 1024);
    else if (ExistenceResult(pass_.log, file_path_, err == EISDIR ? 0 : err))
      pass_.log.Log("ERR: Can't get file's TRUE file size. (%s)", file_path_.c_str());
  }
  if (!state_.quiet) fields_.Record(r, Size);
  return Size;
}

// The age limit, the mask, and a name repeated from the record before (in this directory or the last).
bool DirectoryLister::Accepted() {
  const Options& options = pass_.options;
  bool accepted = true;
  if (options.NewFileDate) {
    uint32_t now = date_to_daten();
    if (options.NewFileDate <= now && now - options.NewFileDate > rec_.daten) accepted = false;
  }
  if (accepted && !options.FileMaskName.empty()) accepted = CompareFileNames(rec_.filename, options.FileMaskName) == 1;
  if (rec_.filename == state_.Compare)
    accepted = false;
  else
    state_.Compare = rec_.filename;
  return accepted;
}

// The totals, the existence check, and the entry with its extended description, long form and GIF line.
void DirectoryLister::ListRecord(uint32_t Size) {
  Totals& totals = pass_.totals;
  ++totals.TotalFileCount;
  totals.TotalByteSize += Size;
  char size_digits[16];
  std::string_view size_text = SizeText(Size, size_digits);
  const bool missing = ini_.Xistance && !CDR && !ListedFileExist(pass_.log, file_path_);
  if (missing) {
    size_text = " N/A ";
    totals.TotalByteSize -= Size;
  }
  if (!state_.quiet) fields_.Totals();
  ReportWriter& writer = pass_.writer;
  if (writer.WritesLists()) {
    FileFindings found;
    found.existence_checked = ini_.Xistance && !CDR;
    found.missing = missing;
    found.size_checked = ini_.GetRealSize && !CDR;
    found.real_size = real_bytes_;
    found.gif_checked = ini_.GIFresolution;
    writer.StartListedFile(rec_, found);
  }
  writer.WriteEntry(rec_, size_text);
  if (ini_.Extended && ext_) AddExtended(writer, rec_.filename, ext_);
  if (ini_.LongForm) writer.WriteLongForm(rec_);
  if (ini_.GIFresolution) writer.WriteGIFLine(dir_, rec_);
  writer.EndListedFile();
}

// The directory's fields on the status screen; what the fields below show is of the last directory
// until this one's count and files come.
void ShowDirectoryFields(const DirectoryRec& dir, bool cdrom) {
  ShowField(StatusField::kDriveType, cdrom ? "CD-ROM    " : "HARD DRIVE");
  ShowField(StatusField::kDirPath, ShortenString(dir.path, 24));
  ShowField(StatusField::kDirName, dir.filename);
  ShowField(StatusField::kDirDescription, dir.name);
  for (StatusField f : {StatusField::kNumberOfFiles, StatusField::kFileNo, StatusField::kFileName,
                        StatusField::kSize, StatusField::kFileDescription})
    ShowField(f, "");
}

// The directory's .DIR file, or nothing after the "!!!" line that skips the directory.
std::unique_ptr<dosfs::InFile> OpenDirFile(const Pass& pass, const DirectoryRec& dir) {
  std::string dir_path = pass.syscfg.datadir + dir.filename + ".DIR";
  if (!FileExist(pass.log, dir_path)) {
    pass.log.Log("!!!%s does not exist, skipping to next directory.", dir_path.c_str());
    return nullptr;
  }
  std::unique_ptr<dosfs::InFile> dir_file =
      dosfs::InFile::Open(dir_path, BinarySharing(pass.options, dosfs::Sharing::DenyWrite));
  if (!dir_file) {
    pass.log.Log("!!!Error opening %s for reading, skipping to next directory.", dir_path.c_str());
    return nullptr;
  }
  if (dir_file->Length() / kUploadsRecSize == 0) {
    pass.log.Log("!!!%s is *empty*, skipping to next directory.", dir_path.c_str());
    return nullptr;
  }
  return dir_file;
}

// The directory's .EXT file, indexed; nothing when there is none.
std::unique_ptr<ExtIndex> OpenExtended(const Pass& pass, const DirectoryRec& dir) {
  std::string ext_path = pass.syscfg.datadir + dir.filename + ".EXT";
  if (!FileExist(pass.log, ext_path)) return nullptr;
  auto f = dosfs::InFile::Open(ext_path, BinarySharing(pass.options, dosfs::Sharing::DenyNone));
  return f ? std::make_unique<ExtIndex>(std::move(f)) : nullptr;
}

// A directory that passed the selections: its .DIR file, FILES.BBS, banner, .EXT file and records.
void ListDirectory(const Pass& pass, PassState& state, const DirectoryRec& dir,
                   const std::unordered_set<std::string>& included, DirectoryTable& table, uint32_t d) {
  const IniRec& ini = pass.options.INI;
  ReportWriter& writer = pass.writer;
  // The last list is in place before anything is looked up in its folder.
  if (writer.FilesBBSPendingIn(dir.path)) writer.SettleFilesBBS();
  std::unique_ptr<dosfs::InFile> dir_file = OpenDirFile(pass, dir);
  if (!dir_file) return;

  pass.log.Log("\xF9\xF9\xF9Processing: %s", dir.filename.c_str());
  const bool CDR = IsCdrom(pass.options, dir);
  if (ini.FileBBS && !CDR) writer.CreateFilesBBS(dir);
  ReadAhead(pass.options, included, table, d + 1);
  if (!state.quiet) ShowDirectoryFields(dir, CDR);

  RecordReader records(*dir_file, kUploadsRecSize);
  const uint8_t* header;
  uint32_t NumberFiles = records.Read(0, &header) ? DecodeUploadsRec(header).numbytes : 0;
  if (NumberFiles > 0 && !state.quiet)
    ShowField(StatusField::kNumberOfFiles, Format("%-4lu", static_cast<unsigned long>(NumberFiles)));
  pass.log.Log("    Number of files: %lu", static_cast<unsigned long>(NumberFiles));

  std::unique_ptr<ExtIndex> ext;
  if (NumberFiles > 0) {
    writer.WriteDirectoryBanner(dir, NumberFiles, CDR);
    if (ini.Extended) ext = OpenExtended(pass, dir);
  }
  Cover_Up(66, 12, 10, 2);  // the file progress bar

  DirectoryLister(pass, state, dir, CDR, *dir_file, records, NumberFiles, ext.get()).ListFiles();
  writer.CloseFilesBBS();
}

// The run's totals to the caller.
void SendTotals(const Pass& pass) {
  RemoteLink& remote = pass.remote;
  CheckRemote(pre_mprint(remote, remote.ComPort, "\r\n\n%sTotal files%s: %s%ld", Ansi(remote, "\x1b[0;31m"),
                         Ansi(remote, "\x1b[1;37m"), Ansi(remote, "\x1b[1;31m"),
                         static_cast<long>(pass.totals.TotalFileCount)));
  platform::PauseMs(10);
  CheckRemote(pre_mprint(remote, remote.ComPort, "%s\r\nTotal bytes%s: %s%ldk\n\n\r", Ansi(remote, "\x1b[0;31m"),
                         Ansi(remote, "\x1b[1;37m"), Ansi(remote, "\x1b[1;31m"),
                         static_cast<long>(pass.totals.TotalByteSize)));
  platform::PauseMs(10);
}

}  // namespace

void DirectoryPass(const Options& options, const ConfigRec& syscfg, RunLog& log, RemoteLink& remote,
                   ReportWriter& writer, Totals& totals, std::unique_ptr<DirectoryTable>& table) {
  const Pass pass{options, syscfg, log, remote, writer, totals};
  PassState state;
  state.quiet = options.INI.Quiet;
  ShowStatusLine(pass, state);
  table = OpenDirectories(pass);
  const std::unordered_set<std::string> included = LoadInclusionFile(pass, *table);
  totals.StartTime = date_to_daten();

  const uint32_t NumberDirectories = table->Count();
  DirectoryRec dir;
  for (uint32_t d = 0; d < NumberDirectories && !state.Abort; ++d) {
    if (remote.OnLine)
      CheckRemote(pre_mprint(remote, remote.ComPort, "\b\b\b\b%s%4ld", Ansi(remote, "\x1b[1;35m"), static_cast<long>(d)));
    if (!state.quiet) {
      state.elapsed.Show(totals);
      Progress(0x5C, 66, 8, static_cast<int16_t>(d), static_cast<int16_t>(NumberDirectories));
    }
    if (!table->Record(d, &dir)) continue;
    if (!Selected(options, included, dir)) continue;
    ListDirectory(pass, state, dir, included, *table, d);
  }

  writer.SettleFilesBBS();
  writer.FlushReport();
  if (remote.OnLine) SendTotals(pass);
}
