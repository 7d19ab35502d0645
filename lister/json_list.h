// The JSON file list: the listing's BBS, directories, files and totals as one UTF-8 JSON object.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "lister/list_text.h"
#include "lister/listing_events.h"
#include "platform/out_file.h"

// Writes each directory and file as its event comes: the object is in the file only at Finish.
class JsonListWriter : public ListingSink {
 public:
  explicit JsonListWriter(std::unique_ptr<dosfs::OutFile> out);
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
  void Start();
  void EndDirectory();
  static void PutFile(ListOut& out, const ListedFileView& file, const ListFormat& format, bool first);
  void Count(const ListedFileView& file);
  std::unique_ptr<dosfs::OutFile> out_;
  std::string text_;     // the piece being made, reused
  bool high_ascii_ = false;
  bool started_ = false;
  bool any_directory_ = false;
  bool in_directory_ = false;
  bool any_file_ = false;
  bool finished_ = false;
  uint64_t bytes_ = 0;  // the listed files' sizes in bytes, missing ones left out
  ListingTotals counted_;  // the totals as the files told them, until the run's own come
  ListingTotals totals_;
  bool have_totals_ = false;
};
