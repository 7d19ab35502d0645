// The HTML file list, written piece by piece as the listing's events come.
#include "lister/html_list.h"

#include "common/strings.h"
#include "lister/list_text.h"
#include "platform/clock.h"
#include "platform/out_file.h"

namespace {

// The sixteen colours of the PC text screen; c1 to c15 colour the WWIV codes A to O.
constexpr const char* kStyle =
    ":root{color-scheme:dark}"
    "body{margin:0;padding:.5em .8em;background:#000;color:#aaa;"
    "font:15px/1.4 \"DejaVu Sans Mono\",\"Liberation Mono\",monospace;display:flex;flex-direction:column}"
    "header{order:-2}nav{order:-1}.skip{display:none}"
    "h1{color:#fff;font-size:1.3em;margin:.3em 0}"
    "h2{color:#ff5;font-size:1.1em;margin:1.2em 0 .2em}"
    "p{margin:.2em 0}a{color:#5ff}ul{margin:.2em 0;padding-left:1.2em}"
    ".bbs{color:#5ff}.count{color:#5f5}"
    ".cd{background:#a50;color:#fff;padding:0 .3em;font-size:.9em}"
    ".scroll{overflow-x:auto}"
    "table{border-collapse:collapse;min-width:100%}"
    "th,td{text-align:left;vertical-align:top;padding:.1em .8em .1em 0;white-space:nowrap}"
    "th{color:#5f5;border-bottom:1px solid #555}"
    "td.name{color:#f5f}td.size,td.num{text-align:right;color:#ff5}td.desc{white-space:normal;min-width:16em}"
    "tr.missing td.name,tr.missing td.size{color:#f55}"
    ".tag{color:#000;background:#f55;padding:0 .3em;margin-left:.5em;font-size:.85em}"
    "pre{margin:0 0 .4em 2em;color:#5ff;font:inherit;line-height:1.15;white-space:pre}"
    ".gif{margin:0 0 .4em 2em;color:#f5f}"
    "footer{margin-top:1.2em;border-top:1px solid #555;padding-top:.3em}"
    ".c1{color:#00a}.c2{color:#0a0}.c3{color:#0aa}.c4{color:#a00}.c5{color:#a0a}.c6{color:#a50}"
    ".c7{color:#aaa}.c8{color:#555}.c9{color:#55f}.c10{color:#5f5}.c11{color:#5ff}.c12{color:#f55}"
    ".c13{color:#f5f}.c14{color:#ff5}.c15{color:#fff}";

// The listing's own text goes through here; fixed markup is added to the string directly.
void AppendText(std::string& out, std::string_view cp437) { AppendHtmlText(out, cp437); }

// Singular for 1 only: "1 file", but "0 files" and "2 files".
void AppendFileCount(std::string& out, uint64_t n) {
  AppendNumber(out, n);
  out += n == 1 ? " file" : " files";
}

}  // namespace

// Takes ownership of the file and asks for background writing before the first piece goes out.
HtmlListWriter::HtmlListWriter(std::unique_ptr<dosfs::OutFile> out) : out_(std::move(out)) {
  out_->WriteInBackground();
}

// Only the first header counts. Start makes a blank one if a directory or Finish comes before it,
// so a header arriving later is ignored. The copy in header_ is needed after this call: FileView
// takes its format from it, and Finish the program name.
void HtmlListWriter::Header(const ListingHeader& h) {
  if (started_) return;
  started_ = true;
  header_ = h;
  text_.assign("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
  if (!h.program.empty()) {
    text_ += "<meta name=\"generator\" content=\"";
    AppendText(text_, h.program);
    text_ += "\">\n";
  }
  text_ += "<title>File Listing for ";
  AppendText(text_, h.systemname);
  text_ += "</title>\n<style>";
  text_ += kStyle;
  text_ += "</style>\n</head>\n<body>\n<header>\n<h1>File Listing for <span class=\"bbs\">";
  AppendText(text_, h.systemname);
  text_ += "</span></h1>\n<p>Phone: <span class=\"bbs\">";
  AppendText(text_, h.systemphone);
  text_ += "</span></p>\n<p>With your SysOp: <span class=\"bbs\">";
  AppendText(text_, h.sysopname);
  text_ += "</span></p>\n<p>Report date: <time datetime=\"";
  text_ += IsoDateTime(h.generated);
  text_ += "\">";
  AppendText(text_, platform::FormatLocal("%B %d, %Y at %H:%M.%S", h.generated));
  text_ += "</time></p>\n";
  // Zero days means no age limit was given, so the line is left out.
  if (h.days) {
    text_ += "<p>Listing files ";
    AppendNumber(text_, h.days);
    text_ += " days old and newer.</p>\n";
  }
  // Shown only where the stylesheet is not, which leaves the index at the end.
  text_ += "<p class=\"skip\"><a href=\"#index\">Directories</a></p>\n</header>\n<main>\n";
  out_->Write(text_);
}

// Makes sure the page's opening is written before anything that needs it. With a blank header the
// names come out empty but the markup is still complete.
void HtmlListWriter::Start() {
  if (!started_) Header(ListingHeader{});
}

// Does nothing when no directory is open, so Directory and Finish can call it without asking. The
// table is opened by the directory's first file (PutFile with `first`), so its closing tags go out
// only if a file was counted; otherwise a sentence stands in for the table.
void HtmlListWriter::EndDirectory() {
  if (!in_directory_) return;
  in_directory_ = false;
  if (index_.back().listed)
    out_->Write("</tbody></table></div>\n</section>\n");
  else
    out_->Write("<p>No file listed.</p>\n</section>\n");
}

void HtmlListWriter::Directory(const ListedDirectory& d) {
  Start();
  // Must come before the push_back below: EndDirectory looks at index_.back(), which has to be the
  // directory being closed and not the new one.
  EndDirectory();
  index_.push_back(IndexEntry{d.name, d.files, 0, d.cdrom});
  text_.assign("<section id=\"d");
  // The size after the push is the anchor's number, so the first directory is d1. Finish links
  // entry i as #d(i + 1), and the two must stay in step.
  AppendNumber(text_, index_.size());
  text_ += "\">\n<h2>";
  AppendText(text_, d.name);
  text_ += "</h2>\n<p><span class=\"count\">";
  AppendFileCount(text_, d.files);
  text_ += "</span>";
  if (d.cdrom) text_ += " <span class=\"cd\">CD-ROM</span>";
  text_ += "</p>\n";
  out_->Write(text_);
  in_directory_ = true;
}

// Turns the colour codes of a description into spans. Text before any code, or after a code whose
// colour is 0, gets no span.
void HtmlListWriter::PutDescription(ListOut& o, std::string_view description, bool high_ascii) {
  if (!high_ascii && !HasLowControl(description)) {
    o.Html(description);  // no colour code, nothing to clean
    return;
  }
  // Each piece of text in the colour of the code before it; a code with no text after it leaves nothing.
  int colour = 0;
  bool in_run = false;
  // Ends the current piece of text. It tests `colour` to know whether a span was opened, so it has
  // to run before the colour changes.
  auto end_run = [&] {
    if (in_run && colour) o.Literal("</span>");
    in_run = false;
  };
  WalkDescription(
      description, high_ascii,
      [&](char code) {
        end_run();
        colour = ColourOfCode(code);
      },
      [&](char c) {
        // The span is opened by the first character after a code and not by the code itself. For a
        // code giving colour 3 and then "AB", the A writes the opening tag with class c3, and the
        // B finds in_run set and adds only itself.
        if (!in_run && colour) {
          o.Literal("<span class=\"c");
          o.Number(static_cast<uint64_t>(colour));
          o.Literal("\">");
        }
        in_run = true;
        o.HtmlByte(static_cast<unsigned char>(c));
      });
  // The last piece has no code after it to close its span.
  end_run();
}

void HtmlListWriter::FileView(const ListedFileView& f) {
  if (!in_directory_) return;  // a file belongs to a directory
  {
    ListOut o(*out_);
    // `first` is worked out from the count before this file is added, so Count must stay after
    // PutFile; the other way round no table would ever be opened.
    PutFile(o, f, ListFormat{header_.high_ascii, header_.long_form}, !index_.back().listed);
  }
  Count(f);
}

// Uses only its arguments and none of the writer's members, so it can run on another thread while
// the list's own thread is writing. That is why the format is passed in instead of being read from
// header_.
void HtmlListWriter::FormatFile(ListBuffer& into, const ListedFileView& f, const ListFormat& format,
                                bool first) const {
  ListOut o(into);
  PutFile(o, f, format, first);
}

// The second half of FormatFile: `text` is what it made for this same `f`. The view is still
// needed for the count, which FormatFile can't touch.
void HtmlListWriter::Formatted(std::string_view text, const ListedFileView& f) {
  if (!in_directory_) return;
  out_->Write(text);
  Count(f);
}

// Needs an entry in index_; both callers check in_directory_ first. A missing file adds to the
// number of files but not to the kilobytes. Sizes are cut to whole kilobytes one by one before
// adding, so two files of 1,536 bytes give 1 + 1 = 2k and not 3k, which agrees with the sizes
// shown in the rows.
void HtmlListWriter::Count(const ListedFileView& f) {
  ++index_.back().listed;
  const bool missing = f.existence_checked && f.missing;
  const uint64_t bytes = f.size_checked && f.real_size ? *f.real_size : f.numbytes;
  ++counted_.files;
  if (!missing) counted_.kilobytes += static_cast<uint32_t>(bytes >> 10);
}

// Writes one file as a table row, and the table's head before it when `first` is set. Being
// static, it leaves counting to the caller.
void HtmlListWriter::PutFile(ListOut& o, const ListedFileView& f, const ListFormat& format, bool first) {
  if (first) {
    o.Literal("<div class=\"scroll\"><table>\n<thead><tr><th>File</th><th>Size</th><th>Description</th>");
    if (format.long_form) o.Literal("<th>Uploaded by</th><th>D/Ls</th><th>Date</th>");
    o.Literal("</tr></thead>\n<tbody>\n");
  }
  const bool missing = f.existence_checked && f.missing;
  // The size found on disk wins over the recorded one when it was looked for and found. Count
  // makes the same choice, and the two must agree for the total to match the rows.
  const uint64_t bytes = f.size_checked && f.real_size ? *f.real_size : f.numbytes;
  const uint32_t kilobytes = static_cast<uint32_t>(bytes >> 10);

  o.Literal(missing ? "<tr class=\"missing\"><td class=\"name\">" : "<tr><td class=\"name\">");
  o.HtmlFileName(f.filename);
  if (missing) o.Literal("<span class=\"tag\">missing</span>");
  o.Literal("</td><td class=\"size\"");
  if (missing) {
    o.Literal(">N/A");
  } else {
    o.Literal(" title=\"");
    o.Number(bytes);
    o.Literal(" bytes\">");
    o.Number(kilobytes);
    o.Char('k');
  }
  o.Literal("</td><td class=\"desc\">");
  PutDescription(o, f.description, format.high_ascii);
  o.Literal("</td>");
  if (format.long_form) {
    o.Literal("<td>");
    o.Html(f.upby);
    o.Literal("</td><td class=\"num\">");
    o.Number(f.numdloads);
    o.Literal("</td><td><time datetime=\"");
    o.Date(f.daten);
    o.Literal("\">");
    o.Date(f.daten);
    o.Literal("</time></td>");
  }
  o.Literal("</tr>\n");
  // Extended lines and the GIF note share a second row across the whole table. Its colspan is the
  // number of head cells: 3 in the short form, 3 + 3 = 6 in the long one. A column added to the
  // head must be added here too.
  if (!f.extended.empty() || !f.gif.empty()) {
    o.Literal(format.long_form ? "<tr class=\"more\"><td colspan=\"6\">" : "<tr class=\"more\"><td colspan=\"3\">");
    if (!f.extended.empty()) {
      o.Literal("<pre>");
      for (size_t i = 0; i < f.extended.size(); ++i) {
        // The newline goes between lines, so none trails before the closing tag.
        if (i) o.Char('\n');
        o.Html(f.extended[i]);
      }
      o.Literal("</pre>");
    }
    if (!f.gif.empty()) {
      o.Literal("<p class=\"gif\">");
      o.Html(f.gif);
      o.Literal("</p>");
    }
    o.Literal("</td></tr>\n");
  }
}

// Only kept here; Finish writes them, as they belong in the footer.
void HtmlListWriter::Totals(const ListingTotals& totals) {
  totals_ = totals;
  have_totals_ = true;
}

// Works once: a second call returns false and writes nothing. A run without any event still gives
// a complete page, since Start supplies the header.
bool HtmlListWriter::Finish() {
  if (finished_) return false;
  finished_ = true;
  Start();
  EndDirectory();
  text_.assign("</main>\n<nav id=\"index\">\n<h2>Directories</h2>\n");
  if (index_.empty()) {
    text_ += "<p>No directory listed.</p>\n";
  } else {
    text_ += "<ul>\n";
    for (size_t i = 0; i < index_.size(); ++i) {
      const IndexEntry& e = index_[i];
      text_ += "<li><a href=\"#d";
      AppendNumber(text_, i + 1);
      text_ += "\">";
      AppendText(text_, e.name);
      text_ += "</a> <span class=\"count\">";
      // Shows both figures when they differ, such as "3 of 5 files" for a directory holding 5 of
      // which 3 were listed; when equal, just "5 files".
      if (e.listed != e.files) {
        AppendNumber(text_, e.listed);
        text_ += " of ";
      }
      AppendFileCount(text_, e.files);
      text_ += "</span>";
      if (e.cdrom) text_ += " <span class=\"cd\">CD-ROM</span>";
      text_ += "</li>\n";
    }
    text_ += "</ul>\n";
  }
  // The run's own totals win if Totals was called; otherwise the sums made by Count are used.
  const ListingTotals& t = have_totals_ ? totals_ : counted_;
  text_ += "</nav>\n<footer>\n<p>Total Number of Files Listed: ";
  AppendNumber(text_, t.files);
  text_ += "</p>\n<p>Total Number of Bytes: ";
  AppendNumber(text_, t.kilobytes);
  text_ += "k</p>\n";
  if (!header_.program.empty()) {
    text_ += "<p>Made by ";
    AppendText(text_, header_.program);
    text_ += " - A master file lister and more</p>\n";
  }
  text_ += "</footer>\n</body>\n</html>\n";
  out_->Write(text_);
  // The result is the commit's, so true means that the page was put in place.
  return out_->Commit();
}
