// The directory pass: DIRS.DAT in table order, the selections, each .DIR record, totals and screen.
#include <algorithm>
#include <cerrno>
#include <optional>
#include <unordered_set>

#include "common/format.h"
#include "common/output.h"
#include "common/strings.h"
#include "lister/ext_index.h"
#include "lister/run.h"
#include "lister/vtx_screens.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/folder_cache.h"
#include "platform/folder_sizes.h"
#include "platform/in_file.h"
#include "platform/out_file.h"

namespace {

// Fixed-size records read through a block buffer; a record past the end of the data is re-read
// from the file, so a growing file is still seen.
class RecordReader {
 public:
  RecordReader(const dosfs::InFile& file, size_t record_size) : file_(file), size_(record_size) {}
  bool Read(uint64_t index, const uint8_t** record) {
    uint64_t offset = index * size_;
    if (offset < start_ || offset + size_ > start_ + valid_) {
      block_.resize(size_ * (kBlockBytes / size_));
      start_ = offset;
      valid_ = file_.ReadAt(offset, block_.data(), block_.size());
      if (valid_ < size_) return false;
    }
    *record = reinterpret_cast<const uint8_t*>(block_.data()) + (offset - start_);
    return true;
  }

 private:
  static constexpr size_t kBlockBytes = 1 << 16;
  const dosfs::InFile& file_;
  size_t size_;
  uint64_t start_ = 0;
  size_t valid_ = 0;  // bytes of block_ read from the file
  std::string block_;
};

// A data-file name or an inclusion line as they are compared: upper-cased.
std::string UpperName(std::string name) {
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

// The inclusion file, read once: each piece of at most 79 characters, upper-cased, without CR and LF.
// Only the pieces that name one of the `directories` (upper-cased) can select one, and only those
// are kept.
std::unordered_set<std::string> LoadInclusion(TextLineReader& reader,
                                              const std::unordered_set<std::string>& directories) {
  std::unordered_set<std::string> names;
  std::string piece;
  while (reader.Next(&piece)) {
    std::string name = UpperName(StripNewline(CString(piece)));
    if (directories.count(name)) names.insert(name);
  }
  return names;
}

dosfs::Sharing BinarySharing(const Run& run, dosfs::Sharing shared) {
  return run.INI.Share ? shared : dosfs::Sharing::Compatibility;
}

const char* Plural(long n) { return n > 1 ? "s" : ""; }

// The elapsed time changes once a second; the field is printed again only when it does.
void ShowElapsed(Run& run, int64_t* shown) {
  uint32_t elapsed = date_to_daten() - run.StartTime;
  if (*shown == elapsed) return;
  *shown = elapsed;
  long minutes = elapsed / 60, seconds = elapsed % 60;
  ShowField(StatusField::kElapsedTime,
            Format("%ld min%s., %ld sec%s.  ", minutes, Plural(minutes), seconds, Plural(seconds)));
}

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

// The file loop's fields on the status screen, drawn when a frame is about to show them and at
// the end of the directory: every frame shows what drawing them for each record would show.
struct PendingFields {
  bool record = false;  // the record's number, name, size and description
  bool totals = false;  // the running totals
  uint64_t number = 0;
  uint32_t size = 0;
};

void DrawPending(Run& run, PendingFields& pending, const UploadsRec& rec) {
  if (pending.record) {
    ShowField(StatusField::kFileNo, Format("%3lu", static_cast<unsigned long>(pending.number)));
    ShowField(StatusField::kFileName, Format("%12s", rec.filename.c_str()));
    ShowField(StatusField::kSize, Format("%luk    ", static_cast<unsigned long>(pending.size)));
    ShowField(StatusField::kFileDescription, ShortenString(StripColor(rec.description), 59));
  }
  if (pending.totals) {
    ShowField(StatusField::kTotalFiles, Format("%lu", static_cast<unsigned long>(run.TotalFileCount)));
    ShowField(StatusField::kTotalBytes, Format("%luk", static_cast<unsigned long>(run.TotalByteSize)));
  }
  pending = PendingFields{};
}

// Names match without regard to case: WWIV 5 boards keep their data-file names in lower case, and the
// inclusion lines are upper-cased as they are read.
bool Included(const std::unordered_set<std::string>& included, const std::string& filename) {
  return included.count(UpperName(filename)) != 0;
}

bool Selected(const Run& run, const std::unordered_set<std::string>& included, const DirectoryRec& dir) {
  if (!Included(included, dir.filename)) return false;
  if (run.DSL && dir.dsl < run.DSL) return false;
  if (run.DAR && !(dir.dar & run.DAR)) return false;
  if (run.IgnoreCD && (dir.mask & kDirMaskCdrom)) return false;
  return true;
}

bool IsCdrom(const Run& run, const DirectoryRec& dir) {
  return (!dir.path.empty() && run.CDROMdrive.find(dir.path[0]) != std::string::npos) || (dir.mask & kDirMaskCdrom);
}

// What the next directory listed will want first is made ready while this one is listed: with /X
// (and with /Z, whose names not found as they stand are looked up in it) its folder's listing,
// with /F the file its FILES.BBS is written to.
void ReadAhead(const Run& run, const std::unordered_set<std::string>& included, RecordReader& dirs, uint32_t from,
               uint32_t count) {
  const bool listing = run.INI.Xistance || run.INI.GetRealSize;
  if (!listing && !run.INI.FileBBS) return;
  const uint8_t* raw;
  for (uint32_t d = from; d < count && dirs.Read(d, &raw); ++d) {
    const DirectoryRec next = DecodeDirectoryRec(raw);
    if (!Selected(run, included, next)) continue;
    if (IsCdrom(run, next)) return;
    if (listing) dosfs::PrefetchListing(next.path);
    if (run.INI.FileBBS) dosfs::PrepareCreate(FilesBBSName(run, next));
    return;
  }
}

// With /Z the sizes of up to kSizeWindow records at a time are found by two threads: the names are
// read ahead of the file loop.
constexpr uint64_t kSizeWindow = 4096;

std::unique_ptr<dosfs::FolderSizes> StartSizes(const dosfs::InFile& dir_file, const std::string& folder,
                                               uint64_t first, uint64_t end) {
  std::vector<std::string> names;
  RecordReader records(dir_file, kUploadsRecSize);
  UploadsRec rec;
  const uint8_t* raw;
  for (uint64_t r = first; r < end && records.Read(r, &raw); ++r) {
    DecodeUploadsRec(raw, &rec, false);
    std::string& name = names.emplace_back();
    for (char c : rec.filename)
      if (c != ' ') name += c;
  }
  return std::make_unique<dosfs::FolderSizes>(folder, std::move(names));
}

void ShowQuietLine() { print(3, 25, "\x03l%s is now in QUIET {fast} mode.", kVersion); }

}  // namespace

void DirectoryPass(Run& run) {
  IniRec& ini = run.INI;
  // B1
  if (ini.Quiet)
    ShowQuietLine();
  else if (run.NewFileDate)
    print(3, 25, "\x03jListing files only %u days old, and newer.", static_cast<unsigned>(static_cast<uint16_t>(run.NewFileDate / 86400)));

  // B2
  std::string dirs_path = run.syscfg.datadir + "DIRS.DAT";
  if (!FileExist(run, dirs_path)) run.bye(29, "Could not locate %s!", dirs_path.c_str());
  run.DirsDat = dosfs::InFile::Open(dirs_path, BinarySharing(run, dosfs::Sharing::DenyWrite));
  if (!run.DirsDat) run.bye(30, "Unable to open %s!", dirs_path.c_str());
  uint32_t NumberDirectories = static_cast<uint32_t>(run.DirsDat->Length() / kDirectoryRecSize);
  run.Log("   Number of directories is: %lu", static_cast<unsigned long>(NumberDirectories));

  // B3
  if (run.OnLine) {
    const bool a = run.Ansi;
    CheckRemote(run, pre_mprint(run, run.ComPort, "%sProcessing %s%lu %sdirectories%s:\r\n",
                                a ? "\x1b[0;32m" : "", a ? "\x1b[1;32m" : "",
                                static_cast<unsigned long>(NumberDirectories), a ? "\x1b[0;32m" : "",
                                a ? "\x1b[1;37m" : ""));
    CheckRemote(run, pre_mprint(run, run.ComPort, "%s0000", a ? "\x1b[1;35m" : ""));
  }

  // B4
  const std::string& inc_on_disk = run.IncFileOnDisk.empty() ? ini.IFile : run.IncFileOnDisk;
  if (!ExistenceResult(run, ini.IFile, dosfs::Attributes(inc_on_disk)))
    run.bye(32, "Could not find %s!", ini.IFile.c_str());
  std::unique_ptr<TextLineReader> inclusion = TextLineReader::Open(inc_on_disk);
  if (!inclusion) run.bye(31, "Cannot open inclusion file (%s) for processing!", ini.IFile.c_str());
  std::unordered_set<std::string> directories;
  RecordReader table(*run.DirsDat, kDirectoryRecSize);
  for (uint32_t d = 0; d < NumberDirectories; ++d) {
    const uint8_t* raw;
    if (table.Read(d, &raw)) directories.insert(UpperName(DecodeDirectoryRec(raw).filename));
  }
  const std::unordered_set<std::string> included = LoadInclusion(*inclusion, directories);
  inclusion.reset();
  directories.clear();

  // B5
  run.StartTime = date_to_daten();

  platform::Console& con = platform::TheConsole();
  int64_t shown_elapsed = -1;
  RecordReader dirs(*run.DirsDat, kDirectoryRecSize);
  for (uint32_t d = 0; d < NumberDirectories && !run.Abort; ++d) {
    // D1
    if (run.OnLine)
      CheckRemote(run, pre_mprint(run, run.ComPort, "\b\b\b\b%s%4ld", run.Ansi ? "\x1b[1;35m" : "", static_cast<long>(d)));
    // D2
    if (!ini.Quiet) {
      ShowElapsed(run, &shown_elapsed);
      Progress(0x5C, 66, 8, static_cast<int16_t>(d), static_cast<int16_t>(NumberDirectories));
    }
    // D3
    const uint8_t* raw;
    if (!dirs.Read(d, &raw)) continue;
    const DirectoryRec dir = DecodeDirectoryRec(raw);

    // D4
    if (!Selected(run, included, dir)) continue;
    // The last list is in place before anything is looked up in its folder.
    if (run.PendingFilesBBS && run.PendingFilesBBS.InFolder(dir.path)) run.SettleFilesBBS();
    std::string dir_path = run.syscfg.datadir + dir.filename + ".DIR";
    if (!FileExist(run, dir_path)) {
      run.Log("!!!%s does not exist, skipping to next directory.", dir_path.c_str());
      continue;
    }
    std::unique_ptr<dosfs::InFile> dir_file =
        dosfs::InFile::Open(dir_path, BinarySharing(run, dosfs::Sharing::DenyWrite));
    if (!dir_file) {
      run.Log("!!!Error opening %s for reading, skipping to next directory.", dir_path.c_str());
      continue;
    }
    if (dir_file->Length() / kUploadsRecSize == 0) {
      run.Log("!!!%s is *empty*, skipping to next directory.", dir_path.c_str());
      continue;
    }

    // D5, D6
    run.Log("\xF9\xF9\xF9Processing: %s", dir.filename.c_str());
    const bool CDR = IsCdrom(run, dir);
    // D7
    if (ini.FileBBS && !CDR) CreateFilesBBS(run, dir);
    ReadAhead(run, included, dirs, d + 1, NumberDirectories);
    // D8
    if (!ini.Quiet) {
      ShowField(StatusField::kDriveType, CDR ? "CD-ROM    " : "HARD DRIVE");
      ShowField(StatusField::kDirPath, ShortenString(dir.path, 24));
      ShowField(StatusField::kDirName, dir.filename);
      ShowField(StatusField::kDirDescription, dir.name);
      // What the fields below show is of the last directory until this one's count and files come.
      for (StatusField f : {StatusField::kNumberOfFiles, StatusField::kFileNo, StatusField::kFileName,
                            StatusField::kSize, StatusField::kFileDescription})
        ShowField(f, "");
    }
    // D9
    RecordReader records(*dir_file, kUploadsRecSize);
    const uint8_t* header;
    uint32_t NumberFiles = records.Read(0, &header) ? DecodeUploadsRec(header).numbytes : 0;
    // D10, D11
    if (NumberFiles > 0 && !ini.Quiet)
      ShowField(StatusField::kNumberOfFiles, Format("%-4lu", static_cast<unsigned long>(NumberFiles)));
    run.Log("    Number of files: %lu", static_cast<unsigned long>(NumberFiles));

    std::unique_ptr<ExtIndex> ext;
    if (NumberFiles > 0) {
      // D12, D13
      WriteDirectoryBanner(run, dir, NumberFiles, CDR);
      if (ini.Extended) {
        std::string ext_path = run.syscfg.datadir + dir.filename + ".EXT";
        if (FileExist(run, ext_path)) {
          if (auto f = dosfs::InFile::Open(ext_path, BinarySharing(run, dosfs::Sharing::DenyNone)))
            ext = std::make_unique<ExtIndex>(std::move(f));
        }
      }
    }
    // D14
    Cover_Up(66, 12, 10, 2);

    // D15: F1-F9
    UploadsRec rec;
    std::string file_path;
    PendingFields pending;
    std::unique_ptr<dosfs::FolderSizes> sizes;  // with /Z: the sizes of records sizes_first up to sizes_end
    uint64_t sizes_first = 0, sizes_end = 0;
    for (uint64_t r = 1; r <= NumberFiles && !run.Abort; ++r) {
      // `rec` still holds the record the pending fields are of.
      if ((pending.record || pending.totals) && con.FrameDue()) DrawPending(run, pending, rec);
      if (con.KbHit()) {
        int key = con.GetKey();
        if (key == 'F' || key == 'f') {
          DrawPending(run, pending, rec);
          ini.Quiet = !ini.Quiet;
          if (ini.Quiet)
            ShowQuietLine();
          else
            Cover_Up(3, 25, 77, 0);
          con.Present();  // the answer to a key is shown at once, not with the next frame
        } else if (key >= 0 && key < platform::kExtendedKey) {  // an extended key means nothing here
          run.Abort = true;
        }
      }
      if (!ini.Quiet) {
        ShowElapsed(run, &shown_elapsed);
        Progress(0x2C, 66, 12, static_cast<int16_t>(r), static_cast<int16_t>(NumberFiles + 1));
      }
      const uint8_t* raw_record;
      if (!records.Read(r, &raw_record)) {
        // A header count above the records present: nothing further can be read either.
        if (dir_file->Length() < (r + 1) * kUploadsRecSize) break;
        continue;
      }
      DecodeUploadsRec(raw_record, &rec, ini.LongForm);  // the uploader's name is for /L only
      uint32_t Size = rec.numbytes >> 10;
      if ((ini.GetRealSize || ini.Xistance) && !CDR) {
        // path + the stored name without its blanks, built in place: one per record with /X or /Z.
        file_path.assign(dir.path);
        for (char c : rec.filename)
          if (c != ' ') file_path += c;
      }
      if (ini.GetRealSize && !CDR) {
        // The existence test and the size from one stat: a folder exists but has no size.
        int err = 0;
        if (r >= sizes_end) {
          sizes_first = r;
          sizes_end = r + kSizeWindow;
          sizes = StartSizes(*dir_file, dir.path, r, std::min<uint64_t>(sizes_end, uint64_t{NumberFiles} + 1));
        }
        std::optional<uint64_t> bytes =
            sizes->Size(r - sizes_first, std::string_view(file_path).substr(dir.path.size()), &err);
        if (bytes)
          Size = static_cast<uint32_t>(*bytes / 1024);
        else if (ExistenceResult(run, file_path, err == EISDIR ? 0 : err))
          run.Log("ERR: Can't get file's TRUE file size. (%s)", file_path.c_str());
      }
      if (!ini.Quiet) {
        pending.record = true;
        pending.number = r;
        pending.size = Size;
      }
      // F7
      bool accepted = true;
      if (run.NewFileDate) {
        uint32_t now = date_to_daten();
        if (run.NewFileDate <= now && now - run.NewFileDate > rec.daten) accepted = false;
      }
      if (accepted && !run.FileMaskName.empty()) accepted = CompareFileNames(rec.filename, run.FileMaskName) == 1;
      if (rec.filename == run.Compare)
        accepted = false;
      else
        run.Compare = rec.filename;
      if (!accepted) continue;

      // F9
      ++run.TotalFileCount;
      run.TotalByteSize += Size;
      char size_digits[16];
      std::string_view size_text = SizeText(Size, size_digits);
      if (ini.Xistance && !CDR && !ListedFileExist(run, file_path)) {
        size_text = " N/A ";
        run.TotalByteSize -= Size;
      }
      if (!ini.Quiet) pending.totals = true;
      WriteEntry(run, rec, size_text);
      if (ini.Extended && ext) AddExtended(run, rec.filename, ext.get());
      if (ini.LongForm) WriteLongForm(run, rec);
      if (ini.GIFresolution) WriteGIFLine(run, dir, rec);
    }
    DrawPending(run, pending, rec);
    // D16, D17
    CloseFilesBBS(run);
  }

  // After the last directory.
  run.SettleFilesBBS();
  run.Report->Flush();
  if (run.OnLine) {
    const bool a = run.Ansi;
    CheckRemote(run, pre_mprint(run, run.ComPort, "\r\n\n%sTotal files%s: %s%ld", a ? "\x1b[0;31m" : "",
                                a ? "\x1b[1;37m" : "", a ? "\x1b[1;31m" : "", static_cast<long>(run.TotalFileCount)));
    platform::PauseMs(10);
    CheckRemote(run, pre_mprint(run, run.ComPort, "%s\r\nTotal bytes%s: %s%ldk\n\n\r", a ? "\x1b[0;31m" : "",
                                a ? "\x1b[1;37m" : "", a ? "\x1b[1;31m" : "", static_cast<long>(run.TotalByteSize)));
    platform::PauseMs(10);
  }
}
