// dirs.json: the "dirs" array's entries, the members not used left out as they are read.
#include "common/dirs_json.h"

#include <cstddef>
#include <optional>

#include "common/acs.h"
#include "common/cp437_from_utf8.h"
#include "common/format.h"
#include "common/json_input.h"
#include "platform/in_file.h"

using nlohmann::json;

namespace {

constexpr size_t kNameWidth = 40, kFilenameWidth = 8, kPathWidth = 80;

// The top level's "dirs" and the members of its entries that give a record's fields.
bool KeepUsed(int depth, const std::string& name) {
  if (depth == 1) return name == "dirs";
  for (const char* used : {"name", "filename", "path", "acs", "maxfiles", "mask", "dsl", "age", "dar"})
    if (name == used) return true;
  return false;
}

// Reads one entry's members; the first fault found is kept as the reason.
class Entry {
 public:
  Entry(const json& object, size_t number, std::string* why) : object_(object), number_(number), why_(why) {}

  bool ok() const { return ok_; }

  // A text as it stands, or nothing when absent.
  std::optional<std::string> Raw(const char* name) {
    const auto it = object_.find(name);
    if (it == object_.end()) return std::nullopt;
    if (!it->is_string()) {
      Fault(name, "is not a text");
      return std::nullopt;
    }
    return it->get<std::string>();
  }

  // A text as a field of `width` holds it, empty when absent.
  std::string Text(const char* name, size_t width) { return Utf8ToCp437(Raw(name).value_or(""), width); }

  // The whole number from 0 to max, 0 when absent.
  unsigned Whole(const char* name, unsigned max) {
    const auto it = object_.find(name);
    if (it == object_.end()) return 0;
    if (!it->is_number_unsigned() || it->get<uint64_t>() > max) {
      Fault(name, Format("is not a whole number from 0 to %u", max));
      return 0;
    }
    return static_cast<unsigned>(it->get<uint64_t>());
  }

 private:
  void Fault(const char* name, const std::string& what) {
    if (!ok_) return;
    ok_ = false;
    *why_ = Format("entry %zu: \"%s\" %s", number_, name, what.c_str());
  }
  const json& object_;
  size_t number_;
  std::string* why_;
  bool ok_ = true;
};

template <typename Iterator>
bool Decode(Iterator first, Iterator last, DirsJson* out, std::string* why) {
  // The document, its "dirs", an entry, a member: a container any deeper is not looked into.
  ParsedJson parsed = ParseKept(first, last, KeepUsed, 3, kMaxJsonDirectories);
  if (parsed.status != ParsedJson::Status::kOk) {
    *why = parsed.status == ParsedJson::Status::kNotJson
               ? NotJsonReason(parsed.error_byte)
               : Format("more than %u directories", static_cast<unsigned>(kMaxJsonDirectories));
    return false;
  }
  const json& top = parsed.document;
  if (!top.is_object()) {
    *why = "not a JSON object";
    return false;
  }
  const auto dirs = top.find("dirs");
  if (dirs == top.end() || !dirs->is_array()) {
    *why = dirs == top.end() ? "no \"dirs\" array" : "\"dirs\" is not an array";
    return false;
  }
  DirsJson table;
  table.dirs.reserve(dirs->size());
  for (size_t i = 0; i < dirs->size(); ++i) {
    const json& object = (*dirs)[i];
    if (!object.is_object()) {
      *why = Format("entry %zu is not an object", i + 1);
      return false;
    }
    Entry entry(object, i + 1, why);
    DirectoryRec d;
    d.name = entry.Text("name", kNameWidth);
    d.filename = entry.Text("filename", kFilenameWidth);
    d.path = entry.Text("path", kPathWidth);
    d.maxfiles = static_cast<uint16_t>(entry.Whole("maxfiles", 65535));
    d.mask = static_cast<uint16_t>(entry.Whole("mask", 65535));
    const unsigned dsl = entry.Whole("dsl", 255), age = entry.Whole("age", 255), dar = entry.Whole("dar", 65535);
    const std::optional<std::string> acs = entry.Raw("acs");
    if (!entry.ok()) return false;
    if (acs) {
      const AcsLimits limits = ParseAcs(*acs);
      d.dsl = limits.dsl;
      d.age = limits.age;
      d.dar = limits.dar;
      table.acs_not_understood = table.acs_not_understood || !limits.understood;
    } else {
      d.dsl = static_cast<uint8_t>(dsl);
      d.age = static_cast<uint8_t>(age);
      d.dar = static_cast<uint16_t>(dar);
    }
    table.dirs.push_back(std::move(d));
  }
  *out = std::move(table);
  return true;
}

}  // namespace

bool DecodeDirsJson(std::string_view bytes, DirsJson* out, std::string* why) {
  return Decode(bytes.data(), bytes.data() + bytes.size(), out, why);
}

bool ReadDirsJson(const dosfs::InFile& file, DirsJson* out, std::string* why) {
  FileBytes bytes(file);
  return Decode(bytes.begin(), bytes.end(), out, why);
}

std::string AcsNotUnderstoodLine(std::string_view table_path) {
  return Format("ERR: Some access expressions in %.*s were not fully understood; the rest counts as no restriction.",
                static_cast<int>(table_path.size()), table_path.data());
}
