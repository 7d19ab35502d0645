// A whole small BBS carved from the input and listed in-process. The input is up to seven pieces
// separated by "|VTX|": two bytes of settings and switches, CONFIG.DAT, DIRS.DAT, the .DIR and the
// .EXT file of the first directory, VANTRIX.INC (absent: every directory's name), and the file on
// disk that the .DIR file's first record names. Every run ends with a status of the reason table,
// a run that finished left a report, and no run leaves a temporary file.
//
// Paths that decide where the lister writes (the data folder, each directory's folder and data-file
// name) have "/", ":" and "." turned into "_", and cannot begin with a backslash, so that they stay
// inside the work folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/harness.h"

namespace {

constexpr std::string_view kSeparator = "|VTX|";

void Confine(std::string& bytes, size_t offset, size_t width, const char* bad) {
  for (size_t i = offset; i < offset + width && i < bytes.size(); ++i) {
    if (bytes[i] == '\0') break;
    if (std::string_view(bad).find(bytes[i]) != std::string_view::npos || (i == offset && bytes[i] == '\\'))
      bytes[i] = '_';
  }
}

std::string Host(std::string dos) {
  for (char& c : dos)
    if (c == '\\') c = '/';
  return dos;
}

std::string StripBlanks(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init("bbs");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> piece;
  for (size_t start = 0; piece.size() < 7;) {
    size_t end = input.find(kSeparator, start);
    piece.emplace_back(input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + kSeparator.size();
  }
  piece.resize(7);
  size_t separators = 0;
  for (size_t at = 0; (at = input.find(kSeparator, at)) != std::string_view::npos; at += kSeparator.size())
    ++separators;
  auto present = [&](size_t k) { return k <= separators; };

  const uint8_t b0 = piece[0].size() > 0 ? static_cast<uint8_t>(piece[0][0]) : 0;
  const uint8_t b1 = piece[0].size() > 1 ? static_cast<uint8_t>(piece[0][1]) : 0;
  bbswriter::IniValues ini = fuzz::SettingsOfBits(b0, b1);
  std::vector<std::string> args;
  if (b1 & 0x08) args.push_back("/+");
  if (b1 & 0x10) args.push_back("/W");
  if (b1 & 0x20) args.push_back("/N30");
  if (b1 & 0x40) args.push_back("/!");
  if (b1 & 0x80) args.push_back("/DS5");

  fuzz::InWorkFolder here;
  fuzz::Clear();
  fuzz::Put("VANTRIX.INI", bbswriter::IniText(ini));
  fuzz::WriteEditorStandIn();

  std::string config = piece[1];
  Confine(config, 204, 81, "/:.");
  if (present(1)) fuzz::Put("CONFIG.DAT", config);
  const std::string datadir = Host(fuzz::RefText(config, 204, 81));

  std::string dirs = piece[2];
  std::vector<std::string> names;
  for (size_t k = 0; k * 141 + 141 <= dirs.size(); ++k) {
    Confine(dirs, k * 141 + 41, 9, "/:.\\");
    Confine(dirs, k * 141 + 50, 81, "/:.");
    names.push_back(fuzz::RefText(std::string_view(dirs).substr(k * 141), 41, 9));
  }
  if (present(2)) fuzz::Put(datadir + "DIRS.DAT", dirs);

  std::string dir = piece[3];
  for (size_t k = 0; k * 144 + 144 <= dir.size(); ++k) Confine(dir, k * 144, 13, "/:\\");
  if (!names.empty()) {
    const std::string folder = Host(fuzz::RefText(dirs, 50, 81));
    if (present(3)) fuzz::Put(datadir + names[0] + ".DIR", dir);
    if (present(4)) fuzz::Put(datadir + names[0] + ".EXT", piece[4]);
    if (!folder.empty() && folder.back() == '/') std::filesystem::create_directories(folder);
    const std::string file = StripBlanks(fuzz::RefText(dir, 144, 13));
    if (present(6) && !file.empty() && file[0] != '.') fuzz::Put(folder + file, piece[6]);
  }
  if (present(5)) {
    fuzz::Put("VANTRIX.INC", piece[5]);
  } else {
    fuzz::Put("VANTRIX.INC", bbswriter::IncText(names));
  }

  int status = fuzz::RunLister(args);
  if (!fuzz::KnownStatus(status)) fuzz::Fail("unknown exit status", std::to_string(status));
  if (status == 0 && !std::filesystem::is_regular_file("VANTRIX.LST")) fuzz::Fail("finished without a report");
  std::string temp;
  if (fuzz::TempFileLeft(&temp)) fuzz::Fail("temporary file left", temp);
  return 0;
}
