// config.json: its "config" object's four texts, the other members left out as they are read.
#include "common/config_json.h"

#include "common/cp437_from_utf8.h"
#include "common/json_input.h"
#include "platform/folder_cache.h"
#include "platform/in_file.h"

using nlohmann::json;

namespace {

// Turns config.json into the text fields of a ConfigRec. Both DecodeConfigJson and ReadConfigJson
// end in Decode, which takes its bytes through iterators, so memory and an open file share the
// same checks. Decode parses with KeepUsed as the filter, checks the shape, collects the texts
// with Text and converts them last. BoardConfigFile chooses the file beforehand, and IsConfigJson
// later recognizes that choice by its name.
constexpr size_t kDatadirWidth = 80, kSystemnameWidth = 50, kSystemphoneWidth = 12, kSysopnameWidth = 50;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The datadir text ends with a separator, within its width.
std::string DataDir(const std::string& utf8) {
  // One character beyond the field's width is kept, so that a longer text still measures as too
  // long in the test below.
  std::string dir = Utf8ToCp437(utf8, kDatadirWidth + 1);
  if (dir.empty() || (IsSeparator(dir.back()) && dir.size() <= kDatadirWidth)) return dir;
  // "C:\BBS\DATA" gets a backslash; "data" and a text with both kinds get a slash.
  const bool backslashes = dir.find('\\') != std::string::npos && dir.find('/') == std::string::npos;
  // Leaves room for the separator: 80 characters without one become 79 plus the separator, 80
  // again.
  if (dir.size() > kDatadirWidth - 1) dir.resize(kDatadirWidth - 1);
  dir += backslashes ? '\\' : '/';
  return dir;
}

// The top level's "config" and the four texts inside it.
bool KeepUsed(int depth, const std::string& name) {
  if (depth == 1) return name == "config";
  return name == "datadir" || name == "systemname" || name == "systemphone" || name == "sysopname";
}

// Arrays are kept only where an object is wanted.
constexpr size_t kMaxElements = 65535;

// The member's text into *value, empty when it is absent; false when it is not a text.
bool Text(const json& object, const char* name, std::string* value, std::string* why) {
  const auto it = object.find(name);
  if (it == object.end()) {
    value->clear();
    return true;
  }
  // A JSON null is present but not a string, so it is refused here and not taken as absent.
  if (!it->is_string()) {
    *why = std::string("\"") + name + "\" is not a text";
    return false;
  }
  *value = it->get<std::string>();
  return true;
}

template <typename Iterator>
bool Decode(Iterator first, Iterator last, ConfigRec* out, std::string* why) {
  // The 2 matches the levels KeepUsed judges: "config" at depth 1, the four texts at depth 2.
  ParsedJson parsed = ParseKept(first, last, KeepUsed, 2, kMaxElements);
  if (parsed.status != ParsedJson::Status::kOk) {
    *why = parsed.status == ParsedJson::Status::kNotJson ? NotJsonReason(parsed.error_byte)
                                                         : "not a configuration (an array of more than 65535 elements)";
    return false;
  }
  const json& top = parsed.document;
  if (!top.is_object()) {
    *why = "not a JSON object";
    return false;
  }
  const auto config = top.find("config");
  if (config == top.end() || !config->is_object()) {
    *why = config == top.end() ? "no \"config\" object" : "\"config\" is not an object";
    return false;
  }
  // The texts wait in locals until all four have passed, which keeps *out unchanged on failure.
  // The first fault ends the chain, so *why names that one.
  std::string datadir, systemname, systemphone, sysopname;
  if (!Text(*config, "datadir", &datadir, why) || !Text(*config, "systemname", &systemname, why) ||
      !Text(*config, "systemphone", &systemphone, why) || !Text(*config, "sysopname", &sysopname, why))
    return false;
  out->datadir = DataDir(datadir);
  out->systemname = Utf8ToCp437(systemname, kSystemnameWidth);
  out->systemphone = Utf8ToCp437(systemphone, kSystemphoneWidth);
  out->sysopname = Utf8ToCp437(sysopname, kSysopnameWidth);
  return true;
}

}  // namespace

std::string BoardConfigFile(const std::string& folder) {
  const std::string dat = folder + "CONFIG.DAT";
  if (dosfs::Attributes(dat) == 0) return dat;
  const std::string json_file = folder + kConfigJsonName;
  if (dosfs::Attributes(json_file) == 0) return json_file;
  return dat;
}

bool DecodeConfigJson(std::string_view bytes, ConfigRec* out, std::string* why) {
  return Decode(bytes.data(), bytes.data() + bytes.size(), out, why);
}

bool ReadConfigJson(std::string_view dos_path, dosfs::Sharing sharing, ConfigRec* out, std::string* why) {
  auto file = dosfs::InFile::Open(dos_path, sharing);
  if (!file) {
    *why = "cannot be opened";
    return false;
  }
  return ReadConfigJson(*file, out, why);
}

bool ReadConfigJson(const dosfs::InFile& file, ConfigRec* out, std::string* why) {
  FileBytes bytes(file);
  return Decode(bytes.begin(), bytes.end(), out, why);
}

// The comparison is case-sensitive, which suits paths from BoardConfigFile, since it appends
// kConfigJsonName as it stands.
bool IsConfigJson(std::string_view path) { return path.ends_with(kConfigJsonName); }
