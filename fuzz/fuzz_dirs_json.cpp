// dirs.json: any bytes either give one record per entry of "dirs", in order, each text within its
// field's width and each number the entry's own, or fail with a reason and leave the table as it was.
// Which of the two is decided as a plain parse of the whole document says; the table opened from the
// file gives the same records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/acs.h"
#include "common/directory_table.h"
#include "common/dirs_json.h"
#include "fuzz/harness.h"
#include "platform/in_file.h"

namespace {

using nlohmann::json;

// The used members of an entry have their types and ranges.
bool GoodEntry(const json& e) {
  if (!e.is_object()) return false;
  for (const char* text : {"name", "filename", "path", "acs"})
    if (e.contains(text) && !e[text].is_string()) return false;
  for (const char* small : {"dsl", "age"})
    if (e.contains(small) && !(e[small].is_number_unsigned() && e[small].get<uint64_t>() <= 255)) return false;
  for (const char* word : {"dar", "maxfiles", "mask"})
    if (e.contains(word) && !(e[word].is_number_unsigned() && e[word].get<uint64_t>() <= 65535)) return false;
  return true;
}

unsigned Number(const json& e, const char* name) { return e.contains(name) ? e[name].get<unsigned>() : 0; }

void CheckText(const json& e, const char* name, const std::string& got, size_t width, const std::string& at) {
  if (got.size() > width || got.find('\0') != std::string::npos) fuzz::Fail(name, at);
  const auto want = e.contains(name) ? fuzz::RefAsciiField(e[name].get<std::string>(), width) : std::string();
  if (want && got != *want) fuzz::Fail(name, at + ": " + got + " / " + *want);
}

// What ParseAcs says follows from the words in the expression.
void CheckAcs(const std::string& acs, const AcsLimits& a, const std::string& at) {
  if (a.dsl && acs.find("user.dsl") == std::string::npos) fuzz::Fail("dsl from nowhere", at);
  if (a.age && acs.find("user.age") == std::string::npos) fuzz::Fail("age from nowhere", at);
  if (a.dar && acs.find("user.dar") == std::string::npos) fuzz::Fail("dar from nowhere", at);
  if (acs.find("||") != std::string::npos && a.understood) fuzz::Fail("an alternative understood", at);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init("dirs_json");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  DirsJson table;
  table.acs_not_understood = true;
  std::string why;
  const bool ok = DecodeDirsJson(bytes, &table, &why);

  const json doc = json::parse(bytes.begin(), bytes.end(), nullptr, false);
  bool want_ok = !doc.is_discarded() && doc.is_object() && doc.contains("dirs") && doc["dirs"].is_array() &&
                 doc["dirs"].size() <= kMaxJsonDirectories;
  if (want_ok)
    for (const json& e : doc["dirs"]) want_ok = want_ok && GoodEntry(e);
  if (ok != want_ok) fuzz::Fail(ok ? "accepted a damaged file" : "refused a good file", why);

  if (!ok) {
    if (why.empty()) fuzz::Fail("failure without a reason");
    if (!table.dirs.empty() || !table.acs_not_understood) fuzz::Fail("table changed by a failure");
  } else {
    const json& dirs = doc["dirs"];
    if (table.dirs.size() != dirs.size()) fuzz::Fail("count", std::to_string(table.dirs.size()));
    bool not_understood = false;
    for (size_t i = 0; i < dirs.size(); ++i) {
      const json& e = dirs[i];
      const DirectoryRec& d = table.dirs[i];
      const std::string at = "entry " + std::to_string(i + 1);
      CheckText(e, "name", d.name, 40, at);
      CheckText(e, "filename", d.filename, 8, at);
      CheckText(e, "path", d.path, 80, at);
      if (d.maxfiles != Number(e, "maxfiles") || d.mask != Number(e, "mask") || d.type != 0) fuzz::Fail("numbers", at);
      if (e.contains("acs")) {
        const std::string acs = e["acs"].get<std::string>();
        const AcsLimits a = ParseAcs(acs);
        CheckAcs(acs, a, at);
        if (d.dsl != a.dsl || d.age != a.age || d.dar != a.dar) fuzz::Fail("limits from acs", at);
        not_understood = not_understood || !a.understood;
      } else if (d.dsl != Number(e, "dsl") || d.age != Number(e, "age") || d.dar != Number(e, "dar")) {
        fuzz::Fail("limits from numbers", at);
      }
    }
    if (table.acs_not_understood != not_understood) fuzz::Fail("acs understood");
  }

  // The table opened from the file in a data folder, read in pieces.
  fuzz::InWorkFolder here;
  fuzz::Clear();
  fuzz::Put("data/dirs.json", bytes);
  std::string open_why;
  auto opened = OpenDirectoryTable(FindDirectoryTable("data/"), dosfs::Sharing::DenyWrite, &open_why);
  if (!opened != !ok || (!ok && open_why != why)) fuzz::Fail("the file reads otherwise than its bytes", open_why);
  if (opened) {
    if (opened->Count() != table.dirs.size() || opened->AcsNotUnderstood() != table.acs_not_understood)
      fuzz::Fail("table count");
    DirectoryRec d;
    for (uint32_t i = 0; i < opened->Count(); ++i)
      if (!opened->Record(i, &d) || d.name != table.dirs[i].name || d.path != table.dirs[i].path ||
          d.dsl != table.dirs[i].dsl || d.dar != table.dirs[i].dar)
        fuzz::Fail("table record", std::to_string(i));
  }
  return 0;
}
