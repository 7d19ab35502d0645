// The JSON file list, written piece by piece as the listing's events come.
#include "lister/json_list.h"

#include "common/strings.h"
#include "lister/list_text.h"
#include "platform/out_file.h"

namespace {

void AppendString(std::string& out, std::string_view cp437) {
  out += '"';
  AppendJsonText(out, cp437);
  out += '"';
}

void AppendMember(std::string& out, const char* key, std::string_view cp437) {
  out += '"';
  out += key;
  out += "\": ";
  AppendString(out, cp437);
}

void AppendMember(std::string& out, const char* key, uint64_t number) {
  out += '"';
  out += key;
  out += "\": ";
  AppendNumber(out, number);
}

void AppendFlag(std::string& out, const char* key, bool value) {
  out += '"';
  out += key;
  out += "\": ";
  out += value ? "true" : "false";
}

}  // namespace

JsonListWriter::JsonListWriter(std::unique_ptr<dosfs::OutFile> out) : out_(std::move(out)) {
  out_->WriteInBackground();
}

void JsonListWriter::Header(const ListingHeader& h) {
  if (started_) return;
  started_ = true;
  high_ascii_ = h.high_ascii;
  text_.assign("{\n  \"bbs\": {");
  AppendMember(text_, "name", h.systemname);
  text_ += ", ";
  AppendMember(text_, "phone", h.systemphone);
  text_ += ", ";
  AppendMember(text_, "sysop", h.sysopname);
  text_ += "},\n  ";
  AppendMember(text_, "generated", IsoDateTime(h.generated));
  text_ += ",\n  ";
  if (h.days) {
    AppendMember(text_, "days", uint64_t{h.days});
    text_ += ",\n  ";
  }
  text_ += "\"directories\": [";
  out_->Write(text_);
}

void JsonListWriter::Start() {
  if (!started_) Header(ListingHeader{});
}

void JsonListWriter::EndDirectory() {
  if (!in_directory_) return;
  in_directory_ = false;
  out_->Write(any_file_ ? "\n    ]}" : "]}");
}

void JsonListWriter::Directory(const ListedDirectory& d) {
  Start();
  EndDirectory();
  text_.assign(any_directory_ ? ",\n    {" : "\n    {");
  AppendMember(text_, "name", d.name);
  text_ += ", ";
  AppendMember(text_, "filename", d.filename);
  text_ += ", ";
  AppendMember(text_, "path", d.path);
  text_ += ", ";
  AppendFlag(text_, "cdrom", d.cdrom);
  text_ += ", \"files\": [";
  out_->Write(text_);
  any_directory_ = true;
  in_directory_ = true;
  any_file_ = false;
}

void JsonListWriter::File(const ListedFile& f) {
  if (!in_directory_) return;  // a file belongs to a directory
  // Made as literal pieces between the values: one per listed file.
  text_.assign(any_file_ ? ",\n      {\"name\": \"" : "\n      {\"name\": \"");
  AppendJsonText(text_, PlainFileName(f.filename));
  text_ += "\", \"size\": ";
  AppendNumber(text_, f.numbytes);
  text_ += ", \"description\": \"";
  if (high_ascii_ || HasLowControl(f.description)) {
    cleaned_.clear();
    WalkDescription(f.description, high_ascii_, [](char) {}, [this](char c) { cleaned_ += c; });
    AppendJsonText(text_, cleaned_);
  } else {
    AppendJsonText(text_, f.description);  // nothing to clean
  }
  text_ += "\", \"extended\": [";
  for (size_t i = 0; i < f.extended.size(); ++i) {
    text_ += i ? ", \"" : "\"";
    AppendJsonText(text_, f.extended[i]);
    text_ += '"';
  }
  text_ += "], \"uploader\": \"";
  AppendJsonText(text_, f.upby);
  text_ += "\", \"downloads\": ";
  AppendNumber(text_, f.numdloads);
  text_ += ", \"uploaded\": \"";
  text_ += IsoDate(f.daten);
  text_ += '"';
  if (f.existence_checked) text_ += f.missing ? ", \"missing\": true" : ", \"missing\": false";
  if (f.size_checked) {
    text_ += ", \"real_size\": ";
    if (f.real_size)
      AppendNumber(text_, *f.real_size);
    else
      text_ += "null";
  }
  if (f.gif_checked) {
    text_ += ", \"gif\": ";
    if (f.gif.empty()) {
      text_ += "null";
    } else {
      text_ += '"';
      AppendJsonText(text_, f.gif);
      text_ += '"';
    }
  }
  text_ += '}';
  out_->Write(text_);
  any_file_ = true;

  const bool missing = f.existence_checked && f.missing;
  const uint64_t size = f.size_checked && f.real_size ? *f.real_size : f.numbytes;
  ++counted_.files;
  if (!missing) {
    bytes_ += size;
    counted_.kilobytes += static_cast<uint32_t>(size >> 10);
  }
}

void JsonListWriter::Totals(const ListingTotals& totals) {
  totals_ = totals;
  have_totals_ = true;
}

bool JsonListWriter::Finish() {
  if (finished_) return false;
  finished_ = true;
  Start();
  EndDirectory();
  const ListingTotals& t = have_totals_ ? totals_ : counted_;
  text_.assign(any_directory_ ? "\n  ],\n  \"totals\": {" : "],\n  \"totals\": {");
  AppendMember(text_, "files", uint64_t{t.files});
  text_ += ", ";
  AppendMember(text_, "bytes", bytes_);
  text_ += ", ";
  AppendMember(text_, "kilobytes", uint64_t{t.kilobytes});
  text_ += "}\n}\n";
  out_->Write(text_);
  return out_->Commit();
}
