// The JSON file list, written piece by piece as the listing's events come.
#include "lister/json_list.h"

#include "common/strings.h"
#include "lister/list_text.h"
#include "platform/out_file.h"

namespace {

// Adds the quotes around the text that AppendJsonText makes.
void AppendString(std::string& out, std::string_view cp437) {
  out += '"';
  AppendJsonText(out, cp437);
  out += '"';
}

// The key is copied as it is, without escaping, so it has to be a plain literal.
void AppendMember(std::string& out, const char* key, std::string_view cp437) {
  out += '"';
  out += key;
  out += "\": ";
  AppendString(out, cp437);
}

// The same for a number, which JSON takes without quotes.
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

// Only the first header counts. It leaves the outer object and the "directories" array open:
// Directory adds to the array and Finish closes both.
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

// Closes the files array and the directory's object. With no file the bracket follows directly,
// giving "files": []; otherwise it goes on a line of its own.
void JsonListWriter::EndDirectory() {
  if (!in_directory_) return;
  in_directory_ = false;
  out_->Write(any_file_ ? "\n    ]}" : "]}");
}

void JsonListWriter::Directory(const ListedDirectory& d) {
  Start();
  // Has to run before any_file_ is reset below, since it still describes the directory being
  // closed.
  EndDirectory();
  // The comma leads each directory after the first, so none is left hanging before the closing
  // bracket whichever directory turns out to be last.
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

void JsonListWriter::FileView(const ListedFileView& f) {
  if (!in_directory_) return;  // a file belongs to a directory
  {
    ListOut o(*out_);
    // The long form makes no difference here, as PutFile writes the same members either way.
    // `first` is read before Count sets any_file_.
    PutFile(o, f, ListFormat{high_ascii_, false}, !any_file_);
  }
  Count(f);
}

// Touches no member, so it may run on another thread than the one writing the list.
void JsonListWriter::FormatFile(ListBuffer& into, const ListedFileView& f, const ListFormat& format,
                                bool first) const {
  ListOut o(into);
  PutFile(o, f, format, first);
}

void JsonListWriter::Formatted(std::string_view text, const ListedFileView& f) {
  if (!in_directory_) return;
  out_->Write(text);
  Count(f);
}

// Keeps exact bytes beside the kilobytes, which are cut file by file: two files of 1,536 bytes
// give 3,072 bytes but 2 kilobytes. Missing files count as files and add no size.
void JsonListWriter::Count(const ListedFileView& f) {
  any_file_ = true;
  const bool missing = f.existence_checked && f.missing;
  const uint64_t size = f.size_checked && f.real_size ? *f.real_size : f.numbytes;
  ++counted_.files;
  if (!missing) {
    bytes_ += size;
    counted_.kilobytes += static_cast<uint32_t>(size >> 10);
  }
}

// Made as literal pieces between the values: one per listed file.
void JsonListWriter::PutFile(ListOut& o, const ListedFileView& f, const ListFormat& format, bool first) {
  o.Literal(first ? "\n      {\"name\": \"" : ",\n      {\"name\": \"");
  o.JsonFileName(f.filename);
  o.Literal("\", \"size\": ");
  // This is the recorded size, even when another was found on disk; that one goes out as
  // real_size.
  o.Number(f.numbytes);
  o.Literal(", \"description\": \"");
  // The colour codes are dropped by the empty first callback, as the JSON carries text only.
  if (format.high_ascii || HasLowControl(f.description)) {
    WalkDescription(f.description, format.high_ascii, [](char) {}, [&o](char c) { o.JsonByte(static_cast<unsigned char>(c)); });
  } else {
    o.Json(f.description);  // nothing to clean
  }
  o.Literal("\", \"extended\": [");
  for (size_t i = 0; i < f.extended.size(); ++i) {
    o.Literal(i ? ", \"" : "\"");
    o.Json(f.extended[i]);
    o.Char('"');
  }
  o.Literal("], \"uploader\": \"");
  o.Json(f.upby);
  o.Literal("\", \"downloads\": ");
  o.Number(f.numdloads);
  o.Literal(", \"uploaded\": \"");
  o.Date(f.daten);
  o.Char('"');
  // A finding is written only if it was looked for, so an absent member means "not checked" and
  // differs from false or null.
  if (f.existence_checked) o.Literal(f.missing ? ", \"missing\": true" : ", \"missing\": false");
  if (f.size_checked) {
    o.Literal(", \"real_size\": ");
    // Null says that the size was looked for and none was found, which keeps it apart from a real
    // size of 0.
    if (f.real_size)
      o.Number(*f.real_size);
    else
      o.Literal("null");
  }
  if (f.gif_checked) {
    o.Literal(", \"gif\": ");
    if (f.gif.empty()) {
      o.Literal("null");
    } else {
      o.Char('"');
      o.Json(f.gif);
      o.Char('"');
    }
  }
  o.Char('}');
}

void JsonListWriter::Totals(const ListingTotals& totals) {
  totals_ = totals;
  have_totals_ = true;
}

// Works once; later calls return false. Start and EndDirectory first bring the text to a point
// where the array can be closed, even if no event came.
bool JsonListWriter::Finish() {
  if (finished_) return false;
  finished_ = true;
  Start();
  EndDirectory();
  const ListingTotals& t = have_totals_ ? totals_ : counted_;
  text_.assign(any_directory_ ? "\n  ],\n  \"totals\": {" : "],\n  \"totals\": {");
  AppendMember(text_, "files", uint64_t{t.files});
  text_ += ", ";
  // The byte sum is this writer's own even when Totals supplied the other two figures.
  AppendMember(text_, "bytes", bytes_);
  text_ += ", ";
  AppendMember(text_, "kilobytes", uint64_t{t.kilobytes});
  text_ += "}\n}\n";
  out_->Write(text_);
  return out_->Commit();
}
