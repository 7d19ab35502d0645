// .EXT lookup: the index built over a file written from the input finds, for every name, the
// entry that the plain search from the start of the file finds (first match in file order, the
// search ending at a cut-short index record or a negative length); the lines written for it are
// indented, hold no line end and at most 80 characters.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "common/run_log.h"
#include "common/wwiv.h"
#include "fuzz/harness.h"
#include "lister/ext_index.h"
#include "lister/extended_descriptions.h"
#include "lister/log.h"
#include "lister/options.h"
#include "lister/output_guard.h"
#include "lister/writer.h"
#include "platform/in_file.h"

namespace {

struct Found {
  bool found = false;
  uint64_t text_offset = 0;
  int16_t len = 0;
};

// The search as a DOS program does it: index record by index record from byte 0.
Found PlainSearch(std::string_view file, const std::string& name, std::set<std::string>* seen) {
  uint64_t pos = 0;
  while (pos < file.size()) {
    if (pos + 15 > file.size()) break;
    std::string_view rec = file.substr(pos, 15);
    std::string rec_name = fuzz::RefText(rec, 0, 13);
    int16_t len = static_cast<int16_t>(fuzz::RefUnsigned(rec, 13, 2));
    if (seen) seen->insert(rec_name);
    if (rec_name == name) return {true, pos + 15, len};
    if (len < 0) break;
    pos += 15 + static_cast<uint64_t>(len);
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init("ext");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view file(reinterpret_cast<const char*>(data), size);
  fuzz::InWorkFolder here;
  fuzz::Clear();
  fuzz::Put("TEST.EXT", file);

  std::set<std::string> names = {"README  .TXT", "", std::string(12, ' ')};
  PlainSearch(file, std::string(1, '\xFF'), &names);  // every name on the search's way
  names.insert(fuzz::RefText(file, 0, 12));

  for (int high_ascii = 0; high_ascii < 2; ++high_ascii) {
    auto in = dosfs::InFile::Open("TEST.EXT", dosfs::Sharing::DenyNone);
    if (!in) fuzz::Fail("cannot open the .EXT file");
    ExtIndex index(std::move(in));
    Options options;
    options.INI.HighASCII = high_ascii != 0;
    ConfigRec syscfg;
    RunLog log(kListerLog);
    OutputGuard guard(log, options, syscfg);
    ReportWriter writer(options, syscfg, log, guard);
    writer.UseReport(TextFile::Create("OUT.TXT"));
    size_t min_lines = 0;
    for (const std::string& name : names) {
      Found want = PlainSearch(file, name, nullptr);
      ExtIndex::Entry got{};
      bool found = index.Find(name, &got);
      if (found != want.found || (found && (got.text_offset != want.text_offset || got.len != want.len)))
        fuzz::Fail("index and plain search disagree", name);
      if (found && want.len >= 1) {
        // Each CR among the examined bytes (all but the last of the text) ends at least one line.
        std::string_view text = file.substr(want.text_offset);
        text = text.substr(0, static_cast<size_t>(want.len - 1));
        for (char c : text) min_lines += c == '\r';
      }
      AddExtended(writer, name, &index);
    }
    if (!writer.CommitReport()) fuzz::Fail("report not written");
    const std::vector<std::string> lines = fuzz::LinesOf(fuzz::Get("OUT.TXT"));
    if (lines.size() < min_lines) fuzz::Fail("lines missing", std::to_string(lines.size()));
    for (const std::string& line : lines) {
      if (line.compare(0, 21, std::string(21, ' ')) != 0 || line.size() > 21 + 80)
        fuzz::Fail("malformed extended line", line);
      if (line.find_first_of("\r\n") != std::string::npos) fuzz::Fail("line end inside a line", line);
    }
  }
  return 0;
}
