// A whole small WWIV 5 board carved from the input and listed in-process. The input is up to six
// pieces separated by "|VTX|": two bytes of settings and switches, config.json, dirs.json, the .dir
// and the .ext file of the first directory, and VANTRIX.INC (absent: every directory's name). There
// is no CONFIG.DAT and no DIRS.DAT. Every run ends with a status of the reason table; a config.json
// or dirs.json the readers refuse ends it with reason 5 or 30 after the log line with the reader's
// reason, a missing one with reason 5 or 29; a finished run left a report and logged once whether
// some access expressions were not understood; no run leaves a temporary file.
//
// Texts that decide where the lister writes (the data folder, each directory's folder and data-file
// name) have "/", ":", "." and every character outside ASCII turned into "_" and cannot begin with a
// backslash, so that they stay inside the work folder: a JSON piece that parses is written again with
// them so changed; one that does not parse is written as it is.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/config_json.h"
#include "common/dirs_json.h"
#include "common/reasons.h"
#include "fuzz/harness.h"

namespace {

using nlohmann::json;

constexpr std::string_view kSeparator = "|VTX|";

void Confine(json& object, const char* member, const char* bad) {
  if (!object.is_object()) return;
  auto it = object.find(member);
  if (it == object.end() || !it->is_string()) return;
  std::string text = it->get<std::string>();
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80 || std::string_view(bad).find(text[i]) != std::string_view::npos || (i == 0 && c == '\\'))
      text[i] = '_';
  }
  *it = text;
}

// The piece as it is written: parsed, confined and written again, or as it is when it is not JSON
// (*parsed false).
std::string Confined(const std::string& piece, bool dirs, bool* parsed) {
  json doc = json::parse(piece, nullptr, false);
  *parsed = !doc.is_discarded();
  if (!*parsed) return piece;
  if (!dirs && doc.is_object() && doc.contains("config")) Confine(doc["config"], "datadir", "/:.");
  if (dirs && doc.is_object() && doc.contains("dirs") && doc["dirs"].is_array()) {
    for (json& entry : doc["dirs"]) {
      Confine(entry, "filename", "/:.\\");
      Confine(entry, "path", "/:.");
    }
  }
  return doc.dump();
}

std::string Host(std::string dos) {
  for (char& c : dos)
    if (c == '\\') c = '/';
  return dos;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
  return n;
}

// The run ended with `reason` and the log says so, after `before` when it is given.
void ExpectEnd(int status, Reason reason, std::initializer_list<std::string_view> texts, const std::string& before) {
  const int number = ReasonOf(reason).number;
  if (status != number) fuzz::Fail("wrong reason", std::to_string(status) + " instead of " + std::to_string(number));
  const std::string log = fuzz::Get("VANTRIX.LOG");
  const std::string end = "!!! Shutting down: Reason #" + std::to_string(number) + " - " + ReasonMessage(reason, texts);
  const size_t at = log.find(end);
  if (at == std::string::npos) fuzz::Fail("no shutdown line", end);
  if (!before.empty() && log.rfind(before, at) == std::string::npos) fuzz::Fail("no line with the reason", before);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init("json_bbs");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> piece;
  for (size_t start = 0; piece.size() < 6;) {
    size_t end = input.find(kSeparator, start);
    piece.emplace_back(input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + kSeparator.size();
  }
  const size_t separators = piece.size() - 1;
  piece.resize(6);
  auto present = [&](size_t k) { return k <= separators; };

  const uint8_t b0 = piece[0].size() > 0 ? static_cast<uint8_t>(piece[0][0]) : 0;
  const uint8_t b1 = piece[0].size() > 1 ? static_cast<uint8_t>(piece[0][1]) : 0;
  bbswriter::IniValues ini = fuzz::SettingsOfBits(b0, b1);
  std::vector<std::string> args;
  if (b1 & 0x08) args.push_back("/+");
  if (b1 & 0x10) args.push_back("/W");
  if (b1 & 0x20) args.push_back("/A");
  if (b1 & 0x40) args.push_back("/DAB");
  if (b1 & 0x80) args.push_back("/DS50");

  fuzz::InWorkFolder here;
  fuzz::Clear();
  fuzz::Put("VANTRIX.INI", bbswriter::IniText(ini));
  fuzz::WriteEditorStandIn();

  bool parsed = false;
  const std::string config = Confined(piece[1], false, &parsed);
  if (present(1)) fuzz::Put("config.json", config);
  ConfigRec syscfg;
  std::string config_why;
  const bool config_ok = DecodeConfigJson(config, &syscfg, &config_why);
  if (config_ok && !parsed) fuzz::Fail("config.json read though it is not JSON");

  const std::string dirs = Confined(piece[2], true, &parsed);
  DirsJson table;
  std::string dirs_why;
  const bool dirs_ok = DecodeDirsJson(dirs, &table, &dirs_why);
  if (dirs_ok && !parsed) fuzz::Fail("dirs.json read though it is not JSON");
  const std::string datadir = Host(syscfg.datadir);
  if (config_ok && present(2)) fuzz::Put(datadir + kDirsJsonName, dirs);
  // A data folder that names a file of the board (the editor stand-in) holds no table.
  const bool table_written = config_ok && present(2) && std::filesystem::is_regular_file(datadir + kDirsJsonName);
  std::vector<std::string> names;
  for (const DirectoryRec& d : table.dirs) names.push_back(d.filename);
  if (config_ok && dirs_ok && !table.dirs.empty()) {
    const DirectoryRec& first = table.dirs[0];
    if (present(3)) fuzz::Put(datadir + first.filename + ".dir", piece[3]);
    if (present(4)) fuzz::Put(datadir + first.filename + ".ext", piece[4]);
    const std::string folder = Host(first.path);
    if (!folder.empty() && folder.back() == '/') std::filesystem::create_directories(folder);
  }
  fuzz::Put("VANTRIX.INC", present(5) ? piece[5] : bbswriter::IncText(names));

  const int status = fuzz::RunLister(args);
  if (!fuzz::KnownStatus(status)) fuzz::Fail("unknown exit status", std::to_string(status));
  const std::string table_path = syscfg.datadir + kDirsJsonName;
  const std::string dirs_dat = syscfg.datadir + "DIRS.DAT";
  const bool make_inclusion = b1 & 0x20;
  if (!present(1)) {
    ExpectEnd(status, Reason::kConfigDatUnreadable, {"CONFIG.DAT"}, "Could not find CONFIG.DAT");
  } else if (!config_ok) {
    ExpectEnd(status, Reason::kConfigDatUnreadable, {kConfigJsonName},
              std::string("ERR: Could not read ") + kConfigJsonName + ": " + config_why + "\r\n");
  } else if (!table_written) {
    if (make_inclusion) {
      ExpectEnd(status, Reason::kInclusionFileNotMade, {"VANTRIX.INC"}, "ERROR: Could not find " + dirs_dat + "!\r\n");
    } else {
      ExpectEnd(status, Reason::kNoDirectoryTable, {dirs_dat}, "");
    }
  } else if (!dirs_ok && make_inclusion) {
    ExpectEnd(status, Reason::kInclusionFileNotMade, {"VANTRIX.INC"},
              "ERR: Could not read " + table_path + ": " + dirs_why + "\r\n");
  } else if (!dirs_ok) {
    ExpectEnd(status, Reason::kDirectoryTableUnopenable, {table_path},
              "ERR: Could not read " + table_path + ": " + dirs_why + "\r\n");
  } else if (status == 0) {
    if (!std::filesystem::is_regular_file("VANTRIX.LST")) fuzz::Fail("finished without a report");
    const size_t said = Count(fuzz::Get("VANTRIX.LOG"), AcsNotUnderstoodLine(table_path));
    if (said != (table.acs_not_understood ? 1u : 0u)) fuzz::Fail("access expressions logged", std::to_string(said));
  }
  std::string temp;
  if (fuzz::TempFileLeft(&temp)) fuzz::Fail("temporary file left", temp);
  return 0;
}
