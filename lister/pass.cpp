// The directory pass in its steps: open the directory table, load the inclusion file, list each
// selected directory, examine each of its records, and list the accepted ones.
#include "lister/pass.h"

#include <cerrno>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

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
#include "lister/gif.h"
#include "lister/inclusion.h"
#include "lister/read_ahead.h"
#include "lister/record_reader.h"
#include "lister/selection.h"
#include "lister/status_screen.h"
#include "lister/time_stamps.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/folder_cache.h"
#include "platform/folder_sizes.h"
#include "platform/file_layer.h"
#include "platform/in_file.h"
#include "platform/workers.h"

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

// F flips quiet mode; any other key but an extended one stops the run after this record. `ready`,
// when given, makes `rec` the record the fields are of before they are drawn.
void PollKeyboard(PassState& state, FileFields& fields, const UploadsRec& rec, const Totals& totals,
                  const std::function<void()>& ready = {}) {
  platform::Console& con = platform::TheConsole();
  if (!con.KbHit()) return;
  int key = con.GetKey();
  if (key == 'F' || key == 'f') {
    if (ready) ready();
    fields.Draw(rec, totals);
    state.quiet = !state.quiet;
    if (state.quiet)
      ShowQuietLine();
    else
      Cover_Up(3, 25, 77, 0);
    con.Present();  // the answer to a key is shown at once, not with the next frame
  } else if (key >= 0 && key < platform::kExtendedKey) {
    state.Abort = true;
  }
}

// What became of one record of the file loop.
enum class RecordStep : uint8_t {
  kExamined,  // read and examined (and listed, when accepted)
  kUnread,    // could not be read in full; the next one may be
  kEnd,       // a header count above the records present: nothing further can be read either
  kUnanswered,  // listed ahead: a question only the pass's own thread can answer
};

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
  // Record r, examined and, when accepted, listed.
  RecordStep Step(uint64_t r);
  const UploadsRec& record() const { return rec_; }
  uint32_t size() const { return size_; }  // of the record examined last, as listed
  // Listed ahead on a worker thread, the log's lines kept in `lines`: the files are looked up
  // through `probe`, and a name it cannot answer for ends the steps (kUnanswered).
  void ListAheadIn(dosfs::FolderProbe* probe, const std::vector<std::string>* lines) {
    ahead_ = true;
    probe_ = probe;
    lines_ = lines;
  }
  // Listed ahead: the log's lines kept when record r's examination was done.
  size_t examined_lines() const { return examined_lines_; }

 private:
  uint32_t ExamineRecord(const uint8_t* raw, uint64_t r);
  bool Accepted();
  void ListRecord(uint32_t Size);
  bool ListedExist();
  void WriteGIFLineAhead();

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
  bool ahead_ = false;
  dosfs::FolderProbe* probe_ = nullptr;  // listed ahead with /X or /Z
  bool unanswered_ = false;
  const std::vector<std::string>* lines_ = nullptr;
  size_t examined_lines_ = 0;
  uint32_t size_ = 0;
};

void DirectoryLister::ListFiles() {
  platform::Console& con = platform::TheConsole();
  for (uint64_t r = 1; r <= NumberFiles && !state_.Abort; ++r) {
    if (fields_.Pending() && con.FrameDue()) fields_.Draw(rec_, pass_.totals);
    PollKeyboard(state_, fields_, rec_, pass_.totals);
    if (!state_.quiet) {
      state_.elapsed.Show(pass_.totals);
      Progress(0x2C, 66, 12, static_cast<int16_t>(r), static_cast<int16_t>(NumberFiles + 1));
    }
    if (Step(r) == RecordStep::kEnd) break;
  }
  fields_.Draw(rec_, pass_.totals);
}

RecordStep DirectoryLister::Step(uint64_t r) {
  const uint8_t* raw;
  if (!records_.Read(r, &raw))
    return dir_file_.Length() < (r + 1) * kUploadsRecSize ? RecordStep::kEnd : RecordStep::kUnread;
  const uint32_t Size = ExamineRecord(raw, r);
  if (unanswered_) return RecordStep::kUnanswered;
  if (lines_) examined_lines_ = lines_->size();
  if (Accepted()) ListRecord(Size);
  return unanswered_ ? RecordStep::kUnanswered : RecordStep::kExamined;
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
    std::optional<uint64_t> bytes;
    const std::string_view name = std::string_view(file_path_).substr(dir_.path.size());
    if (!ahead_) {
      bytes = real_sizes_.Size(r, name, &err);
    } else if (uint64_t b = 0; std::optional<int> e = probe_->FileSize(name, &b)) {
      if (*e == 0) bytes = b;
      err = *e;
    } else {
      unanswered_ = true;
      return 0;
    }
    real_bytes_ = bytes;
    if (bytes)
      Size = static_cast<uint32_t>(*bytes / 1024);
    else if (ExistenceResult(pass_.log, file_path_, err == EISDIR ? 0 : err))
      pass_.log.Log("ERR: Can't get file's TRUE file size. (%s)", file_path_.c_str());
  }
  if (!state_.quiet) fields_.Record(r, Size);
  size_ = Size;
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
  const bool missing = ini_.Xistance && !CDR && !ListedExist();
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
  if (ini_.GIFresolution) {
    if (ahead_)
      WriteGIFLineAhead();
    else
      writer.WriteGIFLine(dir_, rec_);
  }
  writer.EndListedFile();
}

bool DirectoryLister::ListedExist() {
  if (!ahead_) return ListedFileExist(pass_.log, file_path_);
  std::optional<int> err = probe_->ListedAttributes(std::string_view(file_path_).substr(dir_.path.size()));
  if (!err) unanswered_ = true;
  return ExistenceResult(pass_.log, file_path_, err.value_or(0));
}

// WriteGIFLine, with the file looked up through the probe.
void DirectoryLister::WriteGIFLineAhead() {
  if (rec_.filename.find(".GIF") == std::string::npos) return;
  const std::string name = StripSpace(rec_.filename);
  const std::string path = dir_.path + name;
  std::optional<int> err = probe_->Attributes(name);
  std::unique_ptr<dosfs::InFile> f;
  if (!err || (*err == 0 && !probe_->Open(name, &f))) {
    unanswered_ = true;
    return;
  }
  if (!ExistenceResult(pass_.log, path, *err)) return;
  std::string note = GetGIFres(pass_.log, path, f.get());
  if (note != "!!!") pass_.writer.WriteGIFNote(note);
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

// The directory's .DIR file, or nothing after the "!!!" line that skips the directory. `opened` is
// the file a directory listed ahead was listed from, opened as this would have opened it.
std::shared_ptr<dosfs::InFile> OpenDirFile(const Pass& pass, const DirectoryRec& dir,
                                           std::shared_ptr<dosfs::InFile> opened) {
  std::string dir_path = pass.syscfg.datadir + dir.filename + ".DIR";
  std::shared_ptr<dosfs::InFile> dir_file = std::move(opened);
  if (!dir_file) {
    if (!FileExist(pass.log, dir_path)) {
      pass.log.Log("!!!%s does not exist, skipping to next directory.", dir_path.c_str());
      return nullptr;
    }
    dir_file = dosfs::InFile::Open(dir_path, BinarySharing(pass.options, dosfs::Sharing::DenyWrite));
    if (!dir_file) {
      pass.log.Log("!!!Error opening %s for reading, skipping to next directory.", dir_path.c_str());
      return nullptr;
    }
  }
  if (dir_file->Length() / kUploadsRecSize == 0) {
    pass.log.Log("!!!%s is *empty*, skipping to next directory.", dir_path.c_str());
    return nullptr;
  }
  return dir_file;
}

// The count in the .DIR file's header record: 0 when the file is shorter than a record.
uint32_t HeaderCount(const dosfs::InFile& dir_file) {
  uint8_t header[kUploadsRecSize];
  return dir_file.ReadAt(0, header, sizeof header) == sizeof header ? DecodeUploadsRec(header).numbytes : 0;
}

// The directory's .EXT file, indexed; nothing when there is none.
std::unique_ptr<ExtIndex> OpenExtended(const Pass& pass, const DirectoryRec& dir) {
  std::string ext_path = pass.syscfg.datadir + dir.filename + ".EXT";
  if (!FileExist(pass.log, ext_path)) return nullptr;
  auto f = dosfs::InFile::Open(ext_path, BinarySharing(pass.options, dosfs::Sharing::DenyNone));
  return f ? std::make_unique<ExtIndex>(std::move(f)) : nullptr;
}


// ---- Directories listed ahead on the worker threads
//
// The directories after the one being listed are listed ahead into memory by the pool's threads;
// their sizes and existence tests come from a FolderProbe. The pass's own thread then goes through
// each one's records as it would have listed them (keys, status screen, totals) and puts the bytes
// made into the report and the list, and the HTML and JSON lists' events, in table order. A directory whose records ask what only the
// pass's thread can answer (a file not there as named, a GIF line: the file layer and the log) is
// listed by the pass itself when it comes.

// The name no record can have: the first record of a directory listed ahead is examined as if the
// record before it had another name, and the pass decides when it comes.
const std::string kNoName(2 * kDescriptionBytes, '\x01');

// A directory's records listed ahead: what each record's step left, and the bytes they made.
struct MadeAhead {
  struct Step {
    RecordStep step;
    bool listed;
    uint32_t size;        // the size shown, in k
    uint32_t bytes;       // what it added to the total bytes
    uint64_t report_end;  // the report's and the list's bytes up to the end of this record
    uint64_t list_end;
    size_t examined_lines;  // the log's lines up to the end of its examination, and of the record
    size_t lines_end;
    size_t events_end;  // the list events up to the end of this record
  };
  bool listed = false;      // the worker could open the .DIR file and its count was for it to list
  uint32_t number_files = 0;
  std::shared_ptr<dosfs::InFile> dir_file;  // what the records were read from
  bool unanswered = false;  // a record asked what only the pass's thread can answer
  std::vector<Step> steps;  // records 1 on, up to the last one examined or the end
  std::string report, list;
  std::string events;              // for the HTML and JSON lists
  std::vector<std::string> lines;  // for the log
  bool examined = false;   // a record was examined
  std::string first_name;  // the stored name of the first record examined
  std::string last_name;   // and of the last
};

// A directory of more records than this is listed by the pass itself.
constexpr uint32_t kAheadRecords = 1 << 15;

// A directory to be listed ahead: its .DIR and .EXT files are opened by the worker, through the
// data folder opened on the pass's thread.
struct AheadFiles {
  DirectoryRec dir;
  bool cdrom = false;
  uint32_t records = 0;  // what the .DIR file holds, at most kAheadRecords: what the window counts
  dosfs::FolderProbe* data = nullptr;
  std::unique_ptr<dosfs::FolderProbe> probe;  // with /X, /Z or GIF lines
  bool log_entries = false, log_debug = false;  // as the run's log has them
  uint64_t report_per_record = 0, list_per_record = 0;  // bytes expected, from the directories before
};

// The directory's .DIR file opened as the pass opens it, and its count; false when the pass is to
// list it as it comes (the file cannot be opened, or its count is none or too many).
bool OpenAhead(const Options& options, const AheadFiles& files, MadeAhead* made) {
  std::unique_ptr<dosfs::InFile> dir_file;
  files.data->Open(files.dir.filename + ".DIR", &dir_file, BinarySharing(options, dosfs::Sharing::DenyWrite));
  if (!dir_file) return false;
  made->number_files = HeaderCount(*dir_file);
  made->dir_file = std::move(dir_file);
  return made->number_files > 0 && made->number_files <= kAheadRecords;
}

MadeAhead ListAhead(const Pass& pass, AheadFiles files) {
  MadeAhead made;
  if (!OpenAhead(pass.options, files, &made)) return made;
  made.listed = true;
  RunLog log(pass.log.style());
  log.SetEntries(files.log_entries);
  log.SetOkDebug(files.log_debug);
  log.KeepLinesIn(&made.lines);
  std::unique_ptr<ReportWriter> writer =
      pass.writer.InMemory(log, pass.options.INI.FileBBS && !files.cdrom, files.report_per_record * made.number_files,
                           files.list_per_record * made.number_files);
  Totals totals;
  const Pass ahead{pass.options, pass.syscfg, log, pass.remote, *writer, totals};
  PassState state;
  state.Compare = kNoName;
  state.quiet = true;
  std::unique_ptr<ExtIndex> ext;
  if (pass.options.INI.Extended) {
    std::unique_ptr<dosfs::InFile> ext_file;
    files.data->Open(files.dir.filename + ".EXT", &ext_file, BinarySharing(pass.options, dosfs::Sharing::DenyNone));
    if (ext_file) ext = std::make_unique<ExtIndex>(std::move(ext_file));
  }
  RecordReader records(*made.dir_file, kUploadsRecSize);
  DirectoryLister lister(ahead, state, files.dir, files.cdrom, *made.dir_file, records, made.number_files, ext.get());
  lister.ListAheadIn(files.probe.get(), &made.lines);
  TextFile& report = writer->report();
  TextFile* list = writer->files_bbs();
  for (uint64_t r = 1; r <= made.number_files; ++r) {
    const uint32_t count = totals.TotalFileCount, bytes = totals.TotalByteSize;
    const RecordStep step = lister.Step(r);
    if (step == RecordStep::kUnanswered) {
      made.unanswered = true;
      return made;
    }
    uint32_t size = 0;
    if (step == RecordStep::kExamined) {
      size = lister.size();
      if (!made.examined) made.first_name = lister.record().filename;
      made.examined = true;
    }
    const size_t examined_lines = step == RecordStep::kExamined ? lister.examined_lines() : made.lines.size();
    made.steps.push_back({step, totals.TotalFileCount != count, size, totals.TotalByteSize - bytes, report.Size(),
                          list ? list->Size() : 0, examined_lines, made.lines.size(), writer->ListEventBytes()});
    if (step == RecordStep::kEnd) break;
  }
  made.last_name = state.Compare;
  made.report = report.TakeText();
  if (list) made.list = list->TakeText();
  made.events = writer->TakeListEvents();
  return made;
}

// The directories listed ahead, in table order: twice as many as the pool has threads, at most
// kSlots, with about kBytes of text among them (from what the directories listed so far made a record), and none of
// more than kAheadRecords records, so memory stays small at any size.
class AheadWindow {
 public:
  AheadWindow(const Pass& pass, const std::unordered_set<std::string>& included, DirectoryTable& table)
      : pass_(pass), included_(included), table_(table) {
    if (platform::ThreadCount() < 2) return;
    pool_ = &dosfs::FileLayer::Current().workers().Pool();
    slots_limit_ = std::min<size_t>(2 * pool_->size(), kSlots);
    data_ = dosfs::FolderProbe::Open(pass.syscfg.datadir);
    const IniRec& ini = pass.options.INI;
    if (ini.FileBBS && (ini.GetRealSize || ini.Xistance)) {
      // A folder's list is put in place while the next directory is listed: a folder with the lists
      // of several directories is looked in by the pass itself, after the list before is in place.
      std::unordered_set<std::string> seen;
      DirectoryRec dir;
      for (uint32_t d = 0; d < table.Count(); ++d)
        if (table.Record(d, &dir) && Selected(pass.options, included, dir))
          if (std::optional<std::string> key = dosfs::FolderProbe::Key(dir.path); key && !seen.insert(*key).second)
            shared_folders_.insert(*key);
    }
  }
  bool active() const { return pool_ != nullptr; }
  ~AheadWindow() {  // the threads are done with the pass before it goes
    for (Slot& slot : slots_)
      if (slot.made.valid()) slot.made.wait();
  }
  AheadWindow(const AheadWindow&) = delete;
  AheadWindow& operator=(const AheadWindow&) = delete;

  // Directory d's records listed ahead, if they were; the window is then filled again beyond it.
  std::optional<MadeAhead> Take(uint32_t d) {
    Fill(d);
    while (!slots_.empty() && slots_.front().d < d) Drop();  // one the pass did not come to after all
    if (slots_.empty() || slots_.front().d != d) return std::nullopt;
    Slot slot = std::move(slots_.front());
    slots_.pop_front();
    records_ -= slot.records;
    MadeAhead made = slot.made.get();
    if (!made.listed) {  // listed as it comes, with what it logs
      Fill(d + 1);
      return std::nullopt;
    }
    made_records_ += made.number_files;
    made_report_bytes_ += made.report.size();
    made_list_bytes_ += made.list.size();
    made_event_bytes_ += made.events.size();
    Fill(d + 1);
    return made;
  }

 private:
  static constexpr size_t kSlots = 16;  // each thread at work holds about a megabyte and a half
  static constexpr uint64_t kBytes = 12 << 20;
  uint64_t RecordRoom() const {
    const uint64_t made = made_report_bytes_ + made_list_bytes_ + made_event_bytes_;
    const uint64_t per_record = made_records_ ? std::max<uint64_t>(64, made / made_records_) : 512;
    return kBytes / per_record;
  }
  // The bytes a record is expected to make, with a tenth more.
  uint64_t PerRecord(uint64_t made_bytes) const { return made_records_ ? made_bytes * 11 / 10 / made_records_ : 0; }
  struct Slot {
    uint32_t d;
    uint32_t records;
    std::future<MadeAhead> made;
  };

  void Fill(uint32_t from) {
    if (!pool_) return;
    if (from > next_) {
      next_ = from;
      held_.reset();
    }
    DirectoryRec dir;
    while (slots_.size() < slots_limit_ && next_ < table_.Count()) {
      const uint32_t d = next_;
      if (!held_) {
        if (!table_.Record(d, &dir) || !Selected(pass_.options, included_, dir)) {
          ++next_;
          continue;
        }
        held_ = Plan(dir);
        if (!held_) {  // listed as it comes, with what it logs
          ++next_;
          continue;
        }
      }
      if (!slots_.empty() && records_ + held_->records > RecordRoom()) return;
      ++next_;
      records_ += held_->records;
      held_->report_per_record = PerRecord(made_report_bytes_);
      held_->list_per_record = PerRecord(made_list_bytes_);
      slots_.push_back({d, held_->records,
                        pool_->Submit([pass = pass_, f = std::move(*held_)]() mutable { return ListAhead(pass, std::move(f)); })});
      held_.reset();
    }
  }

  void Drop() {
    records_ -= slots_.front().records;
    slots_.front().made.wait();
    slots_.pop_front();
  }

  // The directory as the worker will list it, without a word to the log; nothing when the pass will
  // have something to log about its .DIR file, or little to list (of what the file's size says).
  std::optional<AheadFiles> Plan(const DirectoryRec& dir) {
    const Options& options = pass_.options;
    uint64_t bytes = 0;
    std::optional<int> found = data_ ? data_->FileSize(dir.filename + ".DIR", &bytes) : std::nullopt;
    if (found != 0 || bytes < 2 * kUploadsRecSize) return std::nullopt;
    AheadFiles files;
    files.dir = dir;
    files.cdrom = IsCdrom(options, dir);
    files.records = static_cast<uint32_t>(std::min<uint64_t>(bytes / kUploadsRecSize - 1, kAheadRecords));
    files.data = data_.get();
    files.log_entries = pass_.log.Entries();
    files.log_debug = pass_.log.OkDebug();
    if (((options.INI.GetRealSize || options.INI.Xistance) && !files.cdrom) || options.INI.GIFresolution) {
      std::optional<std::string> key = dosfs::FolderProbe::Key(dir.path);
      if (key && !shared_folders_.count(*key)) files.probe = dosfs::FolderProbe::Open(dir.path);
      if (!files.probe) return std::nullopt;
    }
    return files;
  }

  const Pass& pass_;
  const std::unordered_set<std::string>& included_;
  DirectoryTable& table_;
  platform::JobPool* pool_ = nullptr;
  std::unique_ptr<dosfs::FolderProbe> data_;  // the data folder, for the .DIR and .EXT files
  size_t slots_limit_ = 0;
  std::deque<Slot> slots_;
  uint64_t records_ = 0;  // in the slots
  uint64_t made_records_ = 0, made_report_bytes_ = 0, made_list_bytes_ = 0;  // of the directories taken
  uint64_t made_event_bytes_ = 0;  // with the HTML or JSON lists
  uint32_t next_ = 0;     // the first directory not yet looked at
  std::optional<AheadFiles> held_;  // it, when the window had no room for it
  std::unordered_set<std::string> shared_folders_;  // with /F and /X or /Z: of several directories
};

// The file loop of a directory listed ahead, as ListFiles goes through it: the keys, the status
// screen and the totals record by record, and the bytes of the records gone through put out.
void ReplayAhead(const Pass& pass, PassState& state, const dosfs::InFile& dir_file, const MadeAhead& made) {
  platform::Console& con = platform::TheConsole();
  Totals& totals = pass.totals;
  RecordReader records(dir_file, kUploadsRecSize);  // the records the status screen shows
  UploadsRec rec;
  uint64_t rec_number = 0, decoded = 0;  // the record the fields are of, and the one in rec
  auto ready = [&] {                     // read only when the fields are drawn
    const uint8_t* raw;
    if (rec_number != decoded && records.Read(rec_number, &raw)) DecodeUploadsRec(raw, &rec, pass.options.INI.LongForm);
    decoded = rec_number;
  };
  FileFields fields;
  uint64_t report_from = 0, list_from = 0;  // the bytes not yet put out, up to the record gone through
  uint64_t report_to = 0, list_to = 0;
  size_t events_from = 0, events_to = 0;  // and of the list events
  const std::string_view events(made.events);
  size_t line = 0;  // the next of the log's lines
  bool first = true;
  for (uint64_t r = 1; r <= made.number_files && !state.Abort; ++r) {
    if (fields.Pending() && con.FrameDue()) {
      ready();
      fields.Draw(rec, totals);
    }
    PollKeyboard(state, fields, rec, totals, ready);
    if (!state.quiet) {
      state.elapsed.Show(totals);
      Progress(0x2C, 66, 12, static_cast<int16_t>(r), static_cast<int16_t>(made.number_files + 1));
    }
    const MadeAhead::Step& step = made.steps[r - 1];
    if (step.step == RecordStep::kEnd) break;
    for (; line < step.examined_lines; ++line) pass.log.Replay(made.lines[line]);
    bool listed = step.listed;
    if (step.step == RecordStep::kExamined) {
      if (!state.quiet) {
        rec_number = r;
        fields.Record(r, step.size);
      }
      if (first && state.Compare == made.first_name) {
        // The same name as the last record before it: not listed after all.
        pass.writer.PutMade(std::string_view(made.report).substr(report_from, report_to - report_from),
                            std::string_view(made.list).substr(list_from, list_to - list_from),
                            events.substr(events_from, events_to - events_from));
        report_from = step.report_end;
        list_from = step.list_end;
        events_from = step.events_end;
        line = step.lines_end;
        listed = false;
      }
      first = false;
    }
    report_to = step.report_end;
    list_to = step.list_end;
    events_to = step.events_end;
    for (; line < step.lines_end; ++line) pass.log.Replay(made.lines[line]);
    if (listed) {
      ++totals.TotalFileCount;
      totals.TotalByteSize += step.bytes;
      if (!state.quiet) fields.Totals();
    }
  }
  pass.writer.PutMade(std::string_view(made.report).substr(report_from, report_to - report_from),
                      std::string_view(made.list).substr(list_from, list_to - list_from),
                      events.substr(events_from, events_to - events_from));
  if (!state.Abort && !first) state.Compare = made.last_name;
  ready();
  fields.Draw(rec, totals);
}

// A directory that passed the selections: its .DIR file, FILES.BBS, banner, .EXT file and records.
void ListDirectory(const Pass& pass, PassState& state, const DirectoryRec& dir,
                   const std::unordered_set<std::string>& included, DirectoryTable& table, uint32_t d,
                   std::optional<MadeAhead> made, bool listing_ahead) {
  const IniRec& ini = pass.options.INI;
  ReportWriter& writer = pass.writer;
  // The lists of its folder are in place before anything is looked up in it.
  writer.SettleFilesBBSIn(dir.path);
  std::shared_ptr<dosfs::InFile> dir_file = OpenDirFile(pass, dir, made ? made->dir_file : nullptr);
  if (!dir_file) return;

  pass.log.Log("\xF9\xF9\xF9Processing: %s", dir.filename.c_str());
  const bool CDR = IsCdrom(pass.options, dir);
  if (ini.FileBBS && !CDR) writer.CreateFilesBBS(dir);
  // A directory listed ahead reads its folder's listing itself.
  ReadAhead(pass.options, included, table, d + 1, !listing_ahead);
  if (!state.quiet) ShowDirectoryFields(dir, CDR);

  RecordReader records(*dir_file, kUploadsRecSize);
  // The count a directory listed ahead was listed with, read from the same file; else its header.
  const uint32_t NumberFiles = made ? made->number_files : HeaderCount(*dir_file);
  if (NumberFiles > 0 && !state.quiet)
    ShowField(StatusField::kNumberOfFiles, Format("%-4lu", static_cast<unsigned long>(NumberFiles)));
  pass.log.Log("    Number of files: %lu", static_cast<unsigned long>(NumberFiles));

  std::unique_ptr<ExtIndex> ext;
  if (NumberFiles > 0) {
    writer.WriteDirectoryBanner(dir, NumberFiles, CDR);
    // The .EXT file was looked for when the directory was listed ahead; its test logs nothing.
    if (made && made->unanswered) made.reset();
    if (ini.Extended && !made) ext = OpenExtended(pass, dir);
  } else {
    made.reset();
  }
  Cover_Up(66, 12, 10, 2);  // the file progress bar

  if (made)
    ReplayAhead(pass, state, *dir_file, *made);
  else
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
  AheadWindow ahead(pass, included, *table);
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
    ListDirectory(pass, state, dir, included, *table, d, ahead.Take(d), ahead.active());
  }

  writer.SettleFilesBBS();
  writer.FlushReport();
  if (remote.OnLine) SendTotals(pass);
}
