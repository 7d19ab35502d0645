// The listing writer: report header, FILES.BBS lists, directory banners, entries and totals.
#include "lister/writer.h"

#include "common/existence.h"
#include "common/format.h"
#include "common/log_writer.h"
#include "common/strings.h"
#include "lister/gif.h"
#include "lister/html_list.h"
#include "lister/json_list.h"
#include "lister/time_stamps.h"
#include "lister/version.h"
#include "platform/clock.h"
#include "platform/out_file.h"

namespace {
std::string ReportDate() { return "     Report date: " + LogTime(platform::Now()) + "\n"; }
}  // namespace

void ReportWriter::ToFilesBBS(const std::string& text) {
  // Without an open list the text is dropped, so callers need not ask whether one is being
  // written.
  if (files_bbs_) files_bbs_->Put(text);
}

void ReportWriter::ToLists(EventKind kind, std::string_view text) {
  // A writer made by InMemory records the event in events_ for PutMade to pass on later; any other
  // writer hands it to the lists at once. A kind other than kExtendedLine is treated as a GIF
  // note.
  if (keeps_events_ && kind == EventKind::kExtendedLine) {
    ListFeed::KeepExtendedLine(events_, text);
  } else if (keeps_events_) {
    ListFeed::KeepGifNote(events_, text);
  } else if (kind == EventKind::kExtendedLine) {
    lists_.ExtendedLine(text);
  } else {
    lists_.GifNote(text);
  }
}

bool ReportWriter::OpenReport() {
  const std::string& name = options_.INI.OutFile;
  log_.Log("   Opening %s in %s mode.", name.c_str(), options_.Append ? "append" : "create");
  // A refused name is never opened. report_ then stays null, and the caller gets the same false as
  // for a file that could not be opened.
  if (!guard_.RefusedOutput(name)) report_ = options_.Append ? TextFile::Append(name) : TextFile::Create(name);
  if (!report_) return false;
  report_->WriteInBackground();  // the report is most of what a run writes
  return true;
}

bool ReportWriter::CommitReport() {
  bool written = report_->Commit();
  // Dropped even when the commit failed, so that CloseAll finds no report left to discard. A
  // report must be open when this is called.
  report_.reset();
  return written;
}

// Opens the lists that were asked for, or none: at the first failure the name goes to *failed and
// the lists already added are dropped. An empty name means that list is not wanted.
bool ReportWriter::OpenLists(std::string* failed) {
  const struct {
    const std::string& name;
    const char* kind;
    bool html;
  } wanted[] = {{options_.HtmlList, "HTML", true}, {options_.JsonList, "JSON", false}};
  for (const auto& list : wanted) {
    if (list.name.empty()) continue;
    log_.Log("   Writing %s list %s.", list.kind, list.name.c_str());
    std::unique_ptr<dosfs::OutFile> out;
    if (!guard_.RefusedOutput(list.name)) out = dosfs::OutFile::Create(list.name);
    if (!out) {
      *failed = list.name;
      lists_.Drop();
      return false;
    }
    std::unique_ptr<ListingSink> sink;
    if (list.html)
      sink = std::make_unique<HtmlListWriter>(std::move(out));
    else
      sink = std::make_unique<JsonListWriter>(std::move(out));
    lists_.Add(std::move(sink), list.name);
  }
  if (lists_.empty()) return true;
  ListingHeader header = ListingHeaderOf(syscfg_, platform::Now());
  // The option is held in seconds and the header wants days: 1209600 becomes 14.
  header.days = options_.NewFileDate / 86400u;
  header.high_ascii = options_.INI.HighASCII;
  header.long_form = options_.INI.LongForm;
  header.program = kVersion;
  // Sent after the loop, when all the wanted lists have been added, so that one call serves them
  // all.
  lists_.Header(header);
  return true;
}

void ReportWriter::StartListedFile(const UploadsRec& rec, const FileFindings& found) {
  if (keeps_events_) {
    ListFeed::KeepFileStart(events_, rec, found);
  } else {
    lists_.FileStart(rec, found);
  }
  // While this is set, WriteExtendedLine and WriteGIFNote pass their text on to the lists as well.
  // Outside a listed file they write to the report and FILES.BBS only.
  listing_file_ = true;
}

void ReportWriter::EndListedFile() {
  // An end without a start does nothing, so no stray end event reaches the lists or the kept
  // events.
  if (!listing_file_) return;
  listing_file_ = false;
  if (keeps_events_)
    ListFeed::KeepFileEnd(events_);
  else
    lists_.FileEnd();
}

// Ends the writing at whatever point the run has reached. A FILES.BBS already given to
// CloseFilesBBS is still committed, while the one being written is discarded. After CommitReport
// there is no report left here, so a committed one is not touched.
void ReportWriter::CloseAll() {
  lists_.Drop();  // lists not finished leave their old files
  SettleFilesBBS();  // a finished list is kept
  if (files_bbs_) files_bbs_->Discard();
  files_bbs_.reset();
  dosfs::DropPreparedFile();  // one made ahead for a directory not reached
  if (report_) report_->Discard();  // an unfinished report never replaces the old one
  report_.reset();
}

void ReportWriter::WriteBoth(const std::string& report_text) {
  report_->Put(report_text);
  if (!files_bbs_) return;
  // Most text needs no stripping and goes out as it is; only text with a colour code in it is
  // rebuilt for the FILES.BBS list. The report keeps its codes.
  if (report_text.find(kColorByte) == std::string::npos)
    files_bbs_->Put(report_text);
  else
    files_bbs_->Put(StripColor(report_text));
}

// Makes a writer with the same options that writes to memory, so that part of a listing can be
// made apart from the real files. Its report, list and event texts are what PutMade takes.
std::unique_ptr<ReportWriter> ReportWriter::InMemory(RunLog& log, bool list, size_t report_bytes,
                                                    size_t list_bytes) const {
  auto made = std::make_unique<ReportWriter>(options_, syscfg_, log, guard_);
  made->report_ = TextFile::InMemory(report_bytes);
  if (list) made->files_bbs_ = TextFile::InMemory(list_bytes);
  // Asked of this writer, the one with the real lists: the new writer has to keep its events when
  // there are lists here to receive them.
  made->keeps_events_ = WritesLists();
  return made;
}

void ReportWriter::PutMade(std::string_view report_text, std::string_view files_bbs_text,
                           std::string_view list_events) {
  // The text is added at the current end of each output, so parts made in memory have to be put in
  // the order in which they are to be listed.
  report_->PutPlain(report_text);
  if (files_bbs_) files_bbs_->PutPlain(files_bbs_text);
  lists_.PutKept(list_events);
}

void ReportWriter::WriteReportHeader() {
  TextFile& r = *report_;
  const ConfigRec& cfg = syscfg_;
  r.Printf("%s - A master file lister and more - REPORT:\n\n", kVersion);
  r.Printf("%sFile Listing for%s: %s%s %s(%s%s%s)\n", C(3), C(2), C(1), cfg.systemname.c_str(), C(5), C(6),
           cfg.systemphone.c_str(), C(5));
  r.Put(ReportDate());
  r.Printf(" %sWith your SysOp%s: %s%s\n", C(3), C(2), C(1), cfg.sysopname.c_str());
  if (options_.NewFileDate) r.Printf("\nListing files %u days old and NEWER!\n", options_.NewFileDate / 86400u);
}

std::string FilesBBSName(const Options& options, const DirectoryRec& dir) {
  return options.FileBBSname.empty() ? Format("%s%s.BBS", dir.path.c_str(), dir.filename.c_str())
                                     : dir.path + options.FileBBSname;
}

void ReportWriter::CreateFilesBBS(const DirectoryRec& dir) {
  std::string name = FilesBBSName(options_, dir);
  log_.Log(">>> Creating %s (FILES.BBS)", name.c_str());
  // A list that is refused or cannot be created does not stop the run. With no list open
  // beforehand, files_bbs_ stays null and the directory goes to the report alone.
  if (guard_.RefusedOutput(name)) return;
  files_bbs_ = TextFile::Create(name);
  if (!files_bbs_) return;
  // Kept for the error message, as a failed write is only found when the commit is waited for, by
  // which time other lists may have been opened.
  files_bbs_name_ = name;
  TextFile& f = *files_bbs_;
  const ConfigRec& cfg = syscfg_;
  f.Printf("%s - A master file lister and more\n", kVersion);
  f.Printf("REPORT for %s\n\n", dir.name.c_str());
  f.Printf("File Listing for: %s (%s)\n", cfg.systemname.c_str(), cfg.systemphone.c_str());
  f.Put(ReportDate());
  f.Printf(" With your SysOp: %s\n", cfg.sysopname.c_str());
  if (options_.NewFileDate) f.Printf("\nListing files %u days old and NEWER!\n", options_.NewFileDate / 86400u);
}

void ReportWriter::CloseFilesBBS() {
  if (!files_bbs_) return;
  // Makes room before adding, so no more than kMostPendingLists commits are outstanding. When the
  // queue is full this call waits for the oldest one.
  if (pending_files_bbs_.size() >= kMostPendingLists) SettleOldestFilesBBS();
  pending_files_bbs_.push_back({files_bbs_->CommitLater(), files_bbs_name_});
  files_bbs_.reset();
  // Each pending list has one Hold, answered by one Release in SettleOldestFilesBBS. Adding a list
  // without its Hold, or removing one without its Release, would break the pairing.
  log_.Hold();
}

void ReportWriter::SettleOldestFilesBBS() {
  PendingList& oldest = pending_files_bbs_.front();
  const bool written = oldest.commit.Wait();
  // A success releases with an empty text. The entry is popped only after this, because oldest
  // refers into the queue and its name is still needed for the message.
  log_.Release(written ? std::string() : Format("ERR: Error writing %s!", oldest.name.c_str()));
  pending_files_bbs_.pop_front();
}

void ReportWriter::SettleFilesBBS() {
  while (!pending_files_bbs_.empty()) SettleOldestFilesBBS();
}

void ReportWriter::SettleFilesBBSIn(std::string_view dos_folder) {
  if (pending_files_bbs_.empty()) return;
  const std::optional<std::string> key = dosfs::PendingCommit::FolderKey(dos_folder);
  if (!key) return;
  size_t through = 0;  // the lists to settle
  // Lists are settled from the oldest on, so everything before the last match goes too. With
  // pending folders A, B, A, C and key A, through becomes 1 and then 3: the first three are
  // settled and C stays pending.
  for (size_t i = 0; i < pending_files_bbs_.size(); ++i)
    if (pending_files_bbs_[i].commit.InFolderOfKey(*key)) through = i + 1;
  while (through-- > 0) SettleOldestFilesBBS();
}

void ReportWriter::WriteDirectoryBanner(const DirectoryRec& dir, uint32_t files, bool cdrom) {
  std::string title = Format("%s\xC4\xC4\xCD\xCD\xB5%sDirectory Name %s: %s%s %s: %s%lu %sfiles%s\xC6\xCD\xCD\xC4\xC4",
                             C(3), C(1), C(2), C(5), dir.name.c_str(), C(0), C(6), static_cast<unsigned long>(files),
                             C(2), C(3));
  report_->Printf("\n\n%s\n", CenterText(title).c_str());
  // The list gets its own centred copy, made after the colour codes are dropped.
  ToFilesBBS(Format("\n\n%s\n", CenterText(StripColor(title)).c_str()));
  lists_.Directory(ListedDirectoryOf(dir, files, cdrom));
  // The mark is written to the report only. The HTML and JSON lists learn of the CD-ROM from the
  // flag passed above.
  if (cdrom) {
    std::string mark = Format("%s\xC4\xC4\xAF" "CD-ROM\xAE\xC4\xC4", C(2));
    report_->Printf("%s\n", CenterText(mark).c_str());
  }
  if (options_.INI.Verbatum) {
    std::string path_line =
        Format("\xC4\xC4\xC4\xAE%sDownload Dir.%s: %s%s\xAF\xC4\xC4\xC4", C(3), C(2), C(1), dir.path.c_str());
    char dar = '-';
    // Only one letter is shown, that of the highest bit set: 0x0005 has bits 0 and 2 and shows C.
    // With no bit set the dash remains.
    for (int bit = 15; bit >= 0; --bit)
      if (dir.dar & (1u << bit)) {
        dar = static_cast<char>('A' + bit);
        break;
      }
    std::string info = Format(
        "\xC4\xC4\xC4<%sSL%s: %s%d  %sAGE%s: %s%d  %sMAXFILES%s: %s%d  %sDAR%s: %s%c  %sDATA FILE%s: %s%s>\xC4\xC4\xC4",
        C(3), C(2), C(1), dir.dsl, C(3), C(2), C(1), dir.age, C(3), C(2), C(1), dir.maxfiles, C(3), C(2), C(1), dar,
        C(3), C(2), C(1), dir.filename.c_str());
    for (const std::string& line : {path_line, info}) {
      report_->Printf("%s\n", CenterText(line).c_str());
      ToFilesBBS(Format("%s\n", CenterText(StripColor(line)).c_str()));
    }
  }
  std::string rule(78, '\xC4');
  rule += '\n';
  WriteBoth(rule);
}

namespace {
// Appends text left-justified in `width` columns, as "%-Ns" does.
void AppendPadded(std::string& out, std::string_view text, size_t width) {
  out.append(text);
  // Text wider than the column is kept whole, so a long field pushes the rest of the line to the
  // right.
  if (text.size() < width) out.append(width - text.size(), ' ');
}

// The description as listed: colour codes dropped, then with /H control and high characters as
// blanks, else CR and LF dropped.
size_t CleanDescription(std::string_view d, bool high_ascii, char* out) {
  // Writes at most d.size() bytes to out, which must have that much room, and adds no closing
  // zero: the returned count is the length.
  size_t n = 0;
  for (size_t i = 0; i < d.size(); ++i) {
    auto b = static_cast<unsigned char>(d[i]);
    if (b == kColorByte) {
      // Passes over the character after the colour byte too. If the colour byte is the last one,
      // the loop simply ends.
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
  // A code is two bytes, so an odd length cannot be whole codes. An empty string passes, which is
  // what the colours are when WWIV codes are off.
  if (s.size() % 2) return false;
  for (size_t i = 0; i < s.size(); i += 2)
    if (s[i] != kColorByte || s[i + 1] == '\n') return false;
  return true;
}
}  // namespace

// The entry line "%s%s  %s%-5s  %s%-59s\n" (C5, name, C7, size, C1, description), written once per
// listed file: put out piece by piece where the pieces allow it.
void ReportWriter::WriteEntry(const UploadsRec& rec, std::string_view size_text) {
  // The cut comes before the cleaning, which never lengthens the text, so cleaned is large enough.
  std::string_view description = std::string_view(rec.description).substr(0, kDescriptionBytes);
  char cleaned[kDescriptionBytes];
  if (options_.INI.HighASCII || HasLowControl(description))
    description = std::string_view(cleaned, CleanDescription(description, options_.INI.HighASCII, cleaned));
  const std::string& c5 = options_.Color[5];
  const std::string& c7 = options_.Color[7];
  const std::string& c1 = options_.Color[1];
  // A name without a line feed or colour code goes out the same whether or not its line loses its
  // colour codes.
  if (!HasLowControl(rec.filename) && IsColourCodes(c5) && IsColourCodes(c7) && IsColourCodes(c1)) {
    // An upper bound, counting both the text and the full width of each padded field. A name of
    // 12, a size of 4 and a description of 30 give 114, while the text itself takes 12 + 2 + 5 + 2
    // + 59 = 80.
    const size_t text_room = rec.filename.size() + 2 + size_text.size() + 5 + 2 + description.size() + 59;
    LineMaker r(*report_, c5.size() + c7.size() + c1.size() + text_room);
    r.Put(c5);
    r.Put(rec.filename);
    r.Put("  ");
    r.Put(c7);
    r.PutPadded(size_text, 5);
    r.Put("  ");
    r.Put(c1);
    r.PutPadded(description, 59);
    r.End();
    // The same pieces without the three colours. The test above ensures that this matches what
    // dropping the codes from the finished line would give.
    if (TextFile* f = files_bbs_.get()) {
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
  WriteBoth(line);
}

void ReportWriter::WriteLongForm(const UploadsRec& rec) {
  std::string date = daten_to_date(rec.daten);
  // The download count has at least three digits: 7 shows as 007 and 1234 stays whole. The blank
  // line after it is part of the format.
  WriteBoth(Format("              %s%-30s%s  [%s%03d d/l's%s]  %s(%s%s%s)\n\n", C(4), rec.upby.c_str(), C(3), C(1),
                   rec.numdloads, C(3), C(5), C(2), date.c_str(), C(5)));
}

void ReportWriter::WriteGIFLine(const DirectoryRec& dir, const UploadsRec& rec) {
  if (rec.filename.find(".GIF") == std::string::npos) return;
  // Blanks are taken out of the listed name before it is used as a path on disk.
  std::string path = dir.path + StripSpace(rec.filename);
  if (!FileExist(log_, path)) return;
  std::string note = GetGIFres(log_, path);
  // With this answer from GetGIFres nothing is written, neither to the report nor to the lists.
  if (note == "!!!") return;
  WriteGIFNote(note);
}

void ReportWriter::WriteGIFNote(const std::string& note) {
  if (listing_file_) ToLists(EventKind::kGifNote, note);
  report_->Printf("              %s%s\n", C(5), note.c_str());
  ToFilesBBS(Format("              %s\n", note.c_str()));
}

void ReportWriter::WriteReportTotals(const Totals& totals) {
  // The lists get the figures even with /+, where the report prints a remark in their place.
  lists_.Totals(ListingTotals{totals.TotalFileCount, totals.TotalByteSize});
  TextFile& r = *report_;
  if (!options_.Append) {
    r.Printf("\n\n%sTotal Number of Files Listed%s: %s%lu", C(9), C(2), C(1),
             static_cast<unsigned long>(totals.TotalFileCount));
    // The size is printed with a k and no division is done here, so TotalByteSize has to be in
    // kilobytes already.
    r.Printf("\n       %sTotal Number of Bytes%s: %s%luk\n", C(9), C(2), C(1),
             static_cast<unsigned long>(totals.TotalByteSize));
  } else {
    r.Put("\n/+ APPEND SWITCH used -- no total information available!");
  }
  if (options_.NewFileDate)
    r.Printf("%sListing Files %s%u %sdays and newer.\n", C(9), C(1), options_.NewFileDate / 86400u, C(9));
}

namespace {
constexpr std::string_view kExtIndent = "                     ";  // 21 blanks

void PutExtendedLine(TextFile& f, std::string_view color, std::string_view cleaned) {
  LineMaker line(f, kExtIndent.size() + color.size() + cleaned.size());
  line.Put(kExtIndent);
  line.Put(color);
  line.Put(cleaned);
  line.End();
}
}  // namespace

// The text must come in already cleaned: it goes to FILES.BBS without StripColor, so a colour code
// left in it would end up in the list.
void ReportWriter::WriteExtendedLine(std::string_view cleaned) {
  if (listing_file_) ToLists(EventKind::kExtendedLine, cleaned);
  PutExtendedLine(*report_, options_.Color[9], cleaned);
  // The empty colour gives the list the same indented line without a code.
  if (files_bbs_) PutExtendedLine(*files_bbs_, {}, cleaned);
}
