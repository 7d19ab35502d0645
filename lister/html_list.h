// The HTML file list: one UTF-8 HTML5 page with the BBS header, an index of the directories, a table
// per directory and the totals; no scripts, readable on a phone.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lister/list_text.h"
#include "lister/listing_events.h"
#include "platform/out_file.h"

// Writes each directory and file as its event comes; the index, which needs every directory, goes
// after them and the stylesheet shows it first. The page is in the file only at Finish.
class HtmlListWriter : public ListingSink {
 public:
  explicit HtmlListWriter(std::unique_ptr<dosfs::OutFile> out);
  void Header(const ListingHeader& header) override;
  void Directory(const ListedDirectory& directory) override;
  void FileView(const ListedFileView& file) override;
  void Totals(const ListingTotals& totals) override;
  bool Finish() override;
  int error() const override { return out_->error(); }
  void FormatFile(ListBuffer& into, const ListedFileView& file, const ListFormat& format,
                  bool first) const override;
  void Formatted(std::string_view text, const ListedFileView& file) override;

 private:
  struct IndexEntry {
    std::string name;
    uint32_t files = 0;
    uint32_t listed = 0;
    bool cdrom = false;
  };
  void Start();
  void EndDirectory();
  static void PutFile(ListOut& out, const ListedFileView& file, const ListFormat& format, bool first);
  static void PutDescription(ListOut& out, std::string_view description, bool high_ascii);
  void Count(const ListedFileView& file);
  std::unique_ptr<dosfs::OutFile> out_;
  std::string text_;  // the piece being made, reused
  ListingHeader header_;
  bool started_ = false;
  bool in_directory_ = false;
  bool finished_ = false;
  std::vector<IndexEntry> index_;
  ListingTotals counted_;  // the totals as the files told them, until the run's own come
  ListingTotals totals_;
  bool have_totals_ = false;
};
