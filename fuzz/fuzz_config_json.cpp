// config.json: any bytes either give the four fields, each within its record field's width (a datadir
// that is not empty ends with a separator), or fail with a reason and leave the record as it was. Which
// of the two is decided as a plain parse of the whole document says, and a file gives what its bytes do.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/config_json.h"
#include "fuzz/harness.h"
#include "platform/in_file.h"

namespace {

using nlohmann::json;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

void CheckText(const json& config, const char* name, const std::string& got, size_t width) {
  if (got.size() > width || got.find('\0') != std::string::npos) fuzz::Fail(name, got);
  if (!config.contains(name)) {
    if (!got.empty()) fuzz::Fail("absent text not empty", name);
    return;
  }
  const auto want = fuzz::RefAsciiField(config[name].get<std::string>(), width);
  if (want && got != *want) fuzz::Fail(name, got + " / " + *want);
}

void CheckDatadir(const json& config, const std::string& got) {
  if (got.size() > 80 || got.find('\0') != std::string::npos) fuzz::Fail("datadir", got);
  if (!got.empty() && !IsSeparator(got.back())) fuzz::Fail("datadir without separator", got);
  if (!config.contains("datadir")) {
    if (!got.empty()) fuzz::Fail("absent datadir not empty", got);
    return;
  }
  const auto text = fuzz::RefAsciiField(config["datadir"].get<std::string>(), 81);
  if (!text) return;
  std::string want = *text;
  if (!want.empty() && !(IsSeparator(want.back()) && want.size() <= 80)) {
    const bool backslash = want.find('\\') != std::string::npos && want.find('/') == std::string::npos;
    want = want.substr(0, 79) + (backslash ? '\\' : '/');
  }
  if (got != want) fuzz::Fail("datadir", got + " / " + want);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init("config_json");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ConfigRec c;
  c.datadir = "\x01unset";
  std::string why;
  const bool ok = DecodeConfigJson(bytes, &c, &why);

  const json doc = json::parse(bytes.begin(), bytes.end(), nullptr, false);
  bool want_ok = !doc.is_discarded() && doc.is_object() && doc.contains("config") && doc["config"].is_object();
  if (want_ok)
    for (const char* name : {"datadir", "systemname", "systemphone", "sysopname"})
      want_ok = want_ok && (!doc["config"].contains(name) || doc["config"][name].is_string());
  if (ok != want_ok) fuzz::Fail(ok ? "accepted a damaged file" : "refused a good file", why);

  if (!ok) {
    if (why.empty()) fuzz::Fail("failure without a reason");
    if (c.datadir != "\x01unset") fuzz::Fail("record changed by a failure", c.datadir);
  } else {
    const json& config = doc["config"];
    CheckDatadir(config, c.datadir);
    CheckText(config, "systemname", c.systemname, 50);
    CheckText(config, "systemphone", c.systemphone, 12);
    CheckText(config, "sysopname", c.sysopname, 50);
  }

  // The same bytes as a file, read in pieces.
  fuzz::InWorkFolder here;
  fuzz::Put("config.json", bytes);
  ConfigRec f;
  std::string file_why;
  const bool file_ok = ReadConfigJson("config.json", dosfs::Sharing::DenyReadWrite, &f, &file_why);
  if (file_ok != ok || file_why != why || (ok && (f.datadir != c.datadir || f.systemname != c.systemname ||
                                                  f.systemphone != c.systemphone || f.sysopname != c.sysopname)))
    fuzz::Fail("the file reads otherwise than its bytes", file_why + " / " + why);
  return 0;
}
