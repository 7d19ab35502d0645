// The listing writer: the check of an output's name, report header, FILES.BBS lists, directory
// banners, entries and totals.
#include "common/format.h"
#include "common/strings.h"
#include "lister/run.h"
#include "platform/clock.h"

namespace {
const char* C(const Run& run, int i) { return run.Color[i].c_str(); }

std::string ReportDate() {
  return platform::FormatLocal("     Report date: %B %d, %Y at %H:%M.%S\n", platform::Now());
}

void ToFilesBBS(Run& run, const std::string& text) {
  if (run.OutFileBBS) run.OutFileBBS->Put(text);
}
}  // namespace

bool RefusedOutput(Run& run, const std::string& name, bool inclusion_file) {
  if (!run.Protected) {
    run.Protected = std::make_unique<ProtectedFiles>();
    for (const char* file : {"CONFIG.DAT", kIniName, kLogName}) run.Protected->Add(file);
    run.Protected->Add(run.ChainFileName);
    run.Protected->AddDataFolder(run.syscfg.datadir);
  }
  std::optional<std::string> found = run.Protected->Find(name, inclusion_file ? std::string() : run.INI.IFile);
  if (!found) return false;
  run.LogText(ProtectedFiles::Refusal(name, *found));
  return true;
}

void WriteBoth(Run& run, const std::string& report_text) {
  run.Report->Put(report_text);
  if (!run.OutFileBBS) return;
  if (report_text.find(kColorByte) == std::string::npos)
    run.OutFileBBS->Put(report_text);
  else
    run.OutFileBBS->Put(StripColor(report_text));
}

void WriteReportHeader(Run& run) {
  TextFile& r = *run.Report;
  const ConfigRec& cfg = run.syscfg;
  r.Printf("%s - A master file lister and more - REPORT:\n\n", kVersion);
  r.Printf("%sFile Listing for%s: %s%s %s(%s%s%s)\n", C(run, 3), C(run, 2), C(run, 1), cfg.systemname.c_str(),
           C(run, 5), C(run, 6), cfg.systemphone.c_str(), C(run, 5));
  r.Put(ReportDate());
  r.Printf(" %sWith your SysOp%s: %s%s\n", C(run, 3), C(run, 2), C(run, 1), cfg.sysopname.c_str());
  if (run.NewFileDate) r.Printf("\nListing files %u days old and NEWER!\n", run.NewFileDate / 86400u);
}

std::string FilesBBSName(const Run& run, const DirectoryRec& dir) {
  return run.FileBBSname.empty() ? Format("%s%s.BBS", dir.path.c_str(), dir.filename.c_str())
                                 : dir.path + run.FileBBSname;
}

void CreateFilesBBS(Run& run, const DirectoryRec& dir) {
  std::string name = FilesBBSName(run, dir);
  run.Log(">>> Creating %s (FILES.BBS)", name.c_str());
  if (RefusedOutput(run, name)) return;
  run.OutFileBBS = TextFile::Create(name);
  if (!run.OutFileBBS) return;
  run.OutFileBBSName = name;
  TextFile& f = *run.OutFileBBS;
  const ConfigRec& cfg = run.syscfg;
  f.Printf("%s - A master file lister and more\n", kVersion);
  f.Printf("REPORT for %s\n\n", dir.name.c_str());
  f.Printf("File Listing for: %s (%s)\n", cfg.systemname.c_str(), cfg.systemphone.c_str());
  f.Put(ReportDate());
  f.Printf(" With your SysOp: %s\n", cfg.sysopname.c_str());
  if (run.NewFileDate) f.Printf("\nListing files %u days old and NEWER!\n", run.NewFileDate / 86400u);
}

void CloseFilesBBS(Run& run) {
  run.SettleFilesBBS();
  if (!run.OutFileBBS) return;
  run.PendingFilesBBS = run.OutFileBBS->CommitLater();
  run.PendingFilesBBSName = run.OutFileBBSName;
  run.OutFileBBS.reset();
}

void WriteDirectoryBanner(Run& run, const DirectoryRec& dir, uint32_t files, bool cdrom) {
  std::string title = Format("%s\xC4\xC4\xCD\xCD\xB5%sDirectory Name %s: %s%s %s: %s%lu %sfiles%s\xC6\xCD\xCD\xC4\xC4",
                             C(run, 3), C(run, 1), C(run, 2), C(run, 5), dir.name.c_str(), C(run, 0), C(run, 6),
                             static_cast<unsigned long>(files), C(run, 2), C(run, 3));
  run.Report->Printf("\n\n%s\n", CenterText(title).c_str());
  ToFilesBBS(run, Format("\n\n%s\n", CenterText(StripColor(title)).c_str()));
  if (cdrom) {
    std::string mark = Format("%s\xC4\xC4\xAF" "CD-ROM\xAE\xC4\xC4", C(run, 2));
    run.Report->Printf("%s\n", CenterText(mark).c_str());
  }
  if (run.INI.Verbatum) {
    std::string path_line = Format("\xC4\xC4\xC4\xAE%sDownload Dir.%s: %s%s\xAF\xC4\xC4\xC4", C(run, 3), C(run, 2),
                                   C(run, 1), dir.path.c_str());
    char dar = '-';
    for (int bit = 15; bit >= 0; --bit)
      if (dir.dar & (1u << bit)) {
        dar = static_cast<char>('A' + bit);
        break;
      }
    std::string info = Format(
        "\xC4\xC4\xC4<%sSL%s: %s%d  %sAGE%s: %s%d  %sMAXFILES%s: %s%d  %sDAR%s: %s%c  %sDATA FILE%s: %s%s>\xC4\xC4\xC4",
        C(run, 3), C(run, 2), C(run, 1), dir.dsl, C(run, 3), C(run, 2), C(run, 1), dir.age, C(run, 3), C(run, 2),
        C(run, 1), dir.maxfiles, C(run, 3), C(run, 2), C(run, 1), dar, C(run, 3), C(run, 2), C(run, 1),
        dir.filename.c_str());
    for (const std::string& line : {path_line, info}) {
      run.Report->Printf("%s\n", CenterText(line).c_str());
      ToFilesBBS(run, Format("%s\n", CenterText(StripColor(line)).c_str()));
    }
  }
  std::string rule(78, '\xC4');
  rule += '\n';
  WriteBoth(run, rule);
}

namespace {
// Appends text left-justified in `width` columns, as "%-Ns" does.
void AppendPadded(std::string& out, std::string_view text, size_t width) {
  out.append(text);
  if (text.size() < width) out.append(width - text.size(), ' ');
}

// The description as listed: colour codes dropped, then with /H control and high characters as
// blanks, else CR and LF dropped.
size_t CleanDescription(std::string_view d, bool high_ascii, char* out) {
  size_t n = 0;
  for (size_t i = 0; i < d.size(); ++i) {
    auto b = static_cast<unsigned char>(d[i]);
    if (b == kColorByte) {
      ++i;
    } else if (high_ascii) {
      out[n++] = b < 0x20 || b >= 0x7F ? ' ' : d[i];
    } else if (b != '\r' && b != '\n') {
      out[n++] = d[i];
    }
  }
  return n;
}

// A colour string made only of whole colour codes: it disappears from a line whose codes are
// dropped, and takes nothing after it with it.
bool IsColourCodes(std::string_view s) {
  if (s.size() % 2) return false;
  for (size_t i = 0; i < s.size(); i += 2)
    if (s[i] != kColorByte || s[i + 1] == '\n') return false;
  return true;
}
}  // namespace

// The entry line "%s%s  %s%-5s  %s%-59s\n" (C5, name, C7, size, C1, description), written once per
// listed file: put out piece by piece where the pieces allow it.
void WriteEntry(Run& run, const UploadsRec& rec, std::string_view size_text) {
  std::string_view description = std::string_view(rec.description).substr(0, kDescriptionBytes);
  char cleaned[kDescriptionBytes];
  if (run.INI.HighASCII || HasLowControl(description))
    description = std::string_view(cleaned, CleanDescription(description, run.INI.HighASCII, cleaned));
  const std::string& c5 = run.Color[5];
  const std::string& c7 = run.Color[7];
  const std::string& c1 = run.Color[1];
  // A name without a line feed or colour code goes out the same whether or not its line loses its
  // colour codes.
  if (!HasLowControl(rec.filename) && IsColourCodes(c5) && IsColourCodes(c7) && IsColourCodes(c1)) {
    const size_t text_room = rec.filename.size() + 2 + size_text.size() + 5 + 2 + description.size() + 59;
    LineMaker r(*run.Report, c5.size() + c7.size() + c1.size() + text_room);
    r.Put(c5);
    r.Put(rec.filename);
    r.Put("  ");
    r.Put(c7);
    r.PutPadded(size_text, 5);
    r.Put("  ");
    r.Put(c1);
    r.PutPadded(description, 59);
    r.End();
    if (TextFile* f = run.OutFileBBS.get()) {
      LineMaker b(*f, text_room);
      b.Put(rec.filename);
      b.Put("  ");
      b.PutPadded(size_text, 5);
      b.Put("  ");
      b.PutPadded(description, 59);
      b.End();
    }
    return;
  }
  // A damaged name (a line feed or a colour code in it): the line as one text.
  std::string line;
  line.append(c5).append(rec.filename).append("  ").append(c7);
  AppendPadded(line, size_text, 5);
  line.append("  ").append(c1);
  AppendPadded(line, description, 59);
  line.append("\n");
  WriteBoth(run, line);
}

void WriteLongForm(Run& run, const UploadsRec& rec) {
  std::string date = daten_to_date(rec.daten);
  WriteBoth(run, Format("              %s%-30s%s  [%s%03d d/l's%s]  %s(%s%s%s)\n\n", C(run, 4), rec.upby.c_str(),
                        C(run, 3), C(run, 1), rec.numdloads, C(run, 3), C(run, 5), C(run, 2), date.c_str(),
                        C(run, 5)));
}

void WriteGIFLine(Run& run, const DirectoryRec& dir, const UploadsRec& rec) {
  if (rec.filename.find(".GIF") == std::string::npos) return;
  std::string path = dir.path + StripSpace(rec.filename);
  if (!FileExist(run, path)) return;
  std::string note = GetGIFres(run, path);
  if (note == "!!!") return;
  run.Report->Printf("              %s%s\n", C(run, 5), note.c_str());
  ToFilesBBS(run, Format("              %s\n", note.c_str()));
}

void WriteReportTotals(Run& run) {
  TextFile& r = *run.Report;
  if (!run.Append) {
    r.Printf("\n\n%sTotal Number of Files Listed%s: %s%lu", C(run, 9), C(run, 2), C(run, 1),
             static_cast<unsigned long>(run.TotalFileCount));
    r.Printf("\n       %sTotal Number of Bytes%s: %s%luk\n", C(run, 9), C(run, 2), C(run, 1),
             static_cast<unsigned long>(run.TotalByteSize));
  } else {
    r.Put("\n/+ APPEND SWITCH used -- no total information available!");
  }
  if (run.NewFileDate)
    r.Printf("%sListing Files %s%u %sdays and newer.\n", C(run, 9), C(run, 1), run.NewFileDate / 86400u, C(run, 9));
}
