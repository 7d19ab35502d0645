// The listing writer: the report and each directory's FILES.BBS list, written in the listing's order
// (header, each listed directory's banner and its entries, totals). Each routine is one step of the
// listing, so a further list written from the same steps plugs in beside them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "common/run_log.h"
#include "common/textfile.h"
#include "common/wwiv.h"
#include "lister/list_feed.h"
#include "lister/listing_events.h"
#include "lister/options.h"
#include "lister/output_guard.h"
#include "lister/totals.h"
#include "platform/out_file.h"

// The directory's FILES.BBS list: in its folder, named by /F or after its data file.
std::string FilesBBSName(const Options& options, const DirectoryRec& dir);

class ReportWriter {
 public:
  ReportWriter(const Options& options, const ConfigRec& syscfg, RunLog& log, OutputGuard& guard)
      : options_(options), syscfg_(syscfg), log_(log), guard_(guard) {}
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  const Options& options() const { return options_; }
  // A writer of the same run whose report (and, with `list`, FILES.BBS list) is kept in memory, with
  // room for the bytes expected, and logs to `log`: a directory's lines made on a worker thread. When
  // this writer writes the HTML or JSON lists, the other keeps its files' list events.
  std::unique_ptr<ReportWriter> InMemory(RunLog& log, bool list, size_t report_bytes = 0, size_t list_bytes = 0) const;

  // The report INI.OutFile, created or with /+ appended to, after its log line; false when it is
  // refused or cannot be opened.
  bool OpenReport();
  // A report made elsewhere (tests).
  void UseReport(std::unique_ptr<TextFile> report) { report_ = std::move(report); }
  TextFile& report() { return *report_; }
  TextFile* files_bbs() { return files_bbs_.get(); }
  // Lines another writer made ahead, as they stand: into the report, and into the list when there
  // is one; the list events it kept go to the HTML and JSON lists.
  void PutMade(std::string_view report_text, std::string_view files_bbs_text, std::string_view list_events = {});
  // Kept in memory: the bytes of the list events kept so far, and the events taken. A file's start
  // keeps the fields of its record the lists take, a text its bytes.
  size_t ListEventBytes() const { return events_.size(); }
  std::string TakeListEvents() { return std::move(events_); }
  void WriteReportHeader();
  void WriteReportTotals(const Totals& totals);
  void FlushReport() { report_->Flush(); }
  // Puts the report in place; false when a write failed (the old file then stays).
  bool CommitReport();

  // The HTML and JSON lists the options name, each after its log line, and their header; false,
  // with the list's name in *failed, when one is refused or cannot be made.
  bool OpenLists(std::string* failed);
  // The lists completed and put in place; false, with the name of the one that failed in *failed,
  // when a write failed (its old file then stays).
  bool CommitLists(std::string* failed) { return lists_.Finish(failed); }
  bool WritesLists() const { return !lists_.empty() || keeps_events_; }
  // With lists: a listed file's event begins, with what the look-ups on disk found; the writes of
  // its entry add its extended description and GIF note, and EndListedFile hands it to the lists.
  void StartListedFile(const UploadsRec& rec, const FileFindings& found);
  void EndListedFile();

  // The directory's list, with its log line and header; a directory whose list is refused or cannot
  // be made gets none.
  void CreateFilesBBS(const DirectoryRec& dir);
  // The directory's list is put in place in the background while the next directories are listed,
  // up to kMostPendingLists lists at once; the log lines written meanwhile are held so that each
  // list's error line, if any, comes before the lines logged after the list was closed.
  void CloseFilesBBS();
  // Waits for every list being put in place, oldest first, logging each one's error, then the
  // lines held after it.
  void SettleFilesBBS();
  // The same for the lists up to the last one being put in place in this DOS folder, if any.
  void SettleFilesBBSIn(std::string_view dos_folder);
  static constexpr size_t kMostPendingLists = 8;

  void WriteDirectoryBanner(const DirectoryRec& dir, uint32_t files, bool cdrom);
  // The entry line "%s%s  %s%-5s  %s%-59s\n" (C5, name, C7, size, C1, description).
  void WriteEntry(const UploadsRec& rec, std::string_view size_text);
  void WriteLongForm(const UploadsRec& rec);
  void WriteGIFLine(const DirectoryRec& dir, const UploadsRec& rec);
  // The GIF line of a note GetGIFres gave.
  void WriteGIFNote(const std::string& note);
  // A line of an extended description: in the report after C9, in the list without colour.
  void WriteExtendedLine(std::string_view cleaned);
  // Both the report and, stripped of colour codes, FILES.BBS.
  void WriteBoth(const std::string& report_text);

  // The end of the run: a list already made is kept; one being written, a file made ahead for a
  // directory not reached and an unfinished report are dropped (the old files stay).
  void CloseAll();

 private:
  const char* C(int i) const { return options_.Color[i].c_str(); }
  void ToFilesBBS(const std::string& text);
  // A file's extended line or GIF note: to the lists, or kept.
  enum class EventKind : char { kExtendedLine, kGifNote };
  void ToLists(EventKind kind, std::string_view text);

  const Options& options_;
  const ConfigRec& syscfg_;
  RunLog& log_;
  OutputGuard& guard_;
  std::unique_ptr<TextFile> report_;
  std::unique_ptr<TextFile> files_bbs_;
  std::string files_bbs_name_;
  struct PendingList {
    dosfs::PendingCommit commit;
    std::string name;
  };
  void SettleOldestFilesBBS();
  std::deque<PendingList> pending_files_bbs_;  // oldest first
  ListFeed lists_;
  bool listing_file_ = false;  // between StartListedFile and EndListedFile
  bool keeps_events_ = false;  // kept in memory, for a writer with lists: the events go to events_
  std::string events_;
};
