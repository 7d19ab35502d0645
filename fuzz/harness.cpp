// Work folder, small BBS and in-process lister runs for the fuzz targets.
#include "fuzz/harness.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>

#include "common/reasons.h"
#include "lister/run.h"
#include "platform/console.h"
#include "platform/file_layer.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;
namespace bw = bbswriter;

// Init sets this, and the file helpers and InWorkFolder build on it, so a target that uses them
// must call Init first. Until then it is empty, which RemoveFolder tests for.
fs::path g_folder;

// Answers that no key is waiting, and -1 to a read, so a run gets no input from the keyboard.
class NoKeys : public platform::KeySource {
 public:
  bool KeyWaiting() override { return false; }
  int ReadKey() override { return -1; }
};

// Runs as an atexit handler, hence no parameters and the error_code form of remove_all, which
// reports a failed removal without a filesystem exception.
void RemoveFolder() {
  std::error_code ec;
  if (!g_folder.empty()) fs::remove_all(g_folder, ec);
}

bw::UploadsRec Upload(const std::string& name, const std::string& description, uint32_t bytes) {
  bw::UploadsRec u;
  u.filename = bw::AlignedName(name);
  u.description = description;
  u.date = "11/13/23";
  u.upby = "FUZZER";
  u.numdloads = 3;
  // One day before the clock value that Init sets: 1699913600, which falls on 11/13/23 in UTC and
  // so agrees with the date text above.
  u.daten = 1700000000u - 86400u;
  u.numbytes = bytes;
  return u;
}

}  // namespace

// Fixes the time zone, the clock and the other variables the host could set differently, so that
// the same input gives the same run.
void Init(const char* target) {
  setenv("TZ", "UTC", 1);
  setenv("COMSPEC", "/bin/true", 1);
  setenv("VANTRIX_NODELAY", "1", 1);
  setenv("VANTRIX_CLOCK", "1700000000", 1);
  unsetenv("VANTRIX_SCREEN_LOG");
  for (int n = 1; n <= 4; ++n)
    setenv(("VANTRIX_COM" + std::to_string(n)).c_str(), "/nonexistent/vantrix-fuzz-com", 1);
  for (char d = 'A'; d <= 'Z'; ++d) unsetenv((std::string("VANTRIX_DRIVE_") + d).c_str());

  // The random suffix keeps processes fuzzing the same target at the same time out of each other's
  // folder.
  g_folder = fs::temp_directory_path() / ("vtx-fuzz-" + std::string(target) + "-" + std::to_string(std::random_device{}()));
  RemoveFolder();
  fs::create_directories(g_folder);
  // VANTRIX_FUZZ_KEEP=1 keeps the folder of the last input, to look at what a reproduced run wrote.
  if (std::getenv("VANTRIX_FUZZ_KEEP"))
    std::fprintf(stderr, "work folder: %s\n", g_folder.c_str());
  else
    std::atexit(RemoveFolder);
}

InWorkFolder::InWorkFolder() : previous_(fs::current_path().string()) {
  fs::current_path(g_folder);
  console_ = std::make_unique<platform::Console>();
  console_->SetKeySource(std::make_unique<NoKeys>());
  // The workers must exist before the file layer, which is built on a reference to them; the
  // destructor resets the members in the opposite order.
  workers_ = std::make_unique<platform::Workers>();
  files_ = std::make_unique<dosfs::FileLayer>(*workers_);
}

InWorkFolder::~InWorkFolder() {
  files_.reset();
  workers_.reset();
  console_.reset();
  std::error_code ec;
  // The error_code form matters here: an exception leaving a destructor would end the process.
  fs::current_path(previous_, ec);
}

// Empties the folder but keeps the folder itself, because it is the current directory while an
// InWorkFolder lives.
void Clear() {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(g_folder, ec)) fs::remove_all(e.path(), ec);
}

// The path must be relative, since an absolute one would replace g_folder in the join. A failed
// write is not reported; a caller that depends on the file has to look for it.
void Put(const std::string& path, std::string_view bytes) {
  fs::path p = g_folder / path;
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string Get(const std::string& path) {
  std::ifstream in(g_folder / path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bw::IniValues BusySettings() {
  bw::IniValues ini;
  ini.FileBBS = 1;
  ini.Verbatum = 1;
  ini.Extended = 1;
  ini.LongForm = 1;
  ini.Xistance = 1;
  ini.GetRealSize = 1;
  ini.GIFresolution = 1;
  return ini;
}

// One bit per setting, lowest first: b0 = 0x41 turns on Quiet and Extended, b1 = 0x04
// GIFresolution. The upper five bits of b1 are ignored here, so a caller can use them for
// switches.
bw::IniValues SettingsOfBits(uint8_t b0, uint8_t b1) {
  bw::IniValues ini;
  ini.Quiet = b0 & 1;
  ini.Share = b0 >> 1 & 1;
  ini.FileBBS = b0 >> 2 & 1;
  ini.Verbatum = b0 >> 3 & 1;
  ini.HighASCII = b0 >> 4 & 1;
  ini.WWIV = b0 >> 5 & 1;
  ini.Extended = b0 >> 6 & 1;
  ini.LongForm = b0 >> 7 & 1;
  ini.Xistance = b1 & 1;
  ini.GetRealSize = b1 >> 1 & 1;
  ini.GIFresolution = b1 >> 2 & 1;
  return ini;
}

void WriteEditorStandIn() {
  Put("VTXCFG", "");
  fs::permissions(g_folder / "VTXCFG", fs::perms::owner_all);
}

// Targets call this after Clear and may then overwrite single files with the input.
void WriteSmallBbs(const bw::IniValues& ini) {
  bw::ConfigRec cfg;
  cfg.datadir = "DATA\\";
  cfg.systemname = "Fuzz BBS";
  cfg.systemphone = "555-0199";
  cfg.sysopname = "Sysop";
  Put("CONFIG.DAT", bw::EncodeConfig(cfg));

  struct Dir {
    const char* name;
    const char* filename;
    const char* path;
    uint16_t mask;
  };
  const Dir dirs[] = {{"Uploads", "UPLOADS", "FILES\\UP\\", 0},
                      {"Pictures", "PICS", "FILES\\PICS\\", 0},
                      {"Shareware CD", "CDROM", "E:\\SHARE\\", bw::directory::kMaskCdrom}};
  std::string table;
  for (const Dir& d : dirs) {
    bw::DirectoryRec r;
    r.name = d.name;
    r.filename = d.filename;
    r.path = d.path;
    r.dsl = 10;
    r.dar = 1;
    r.maxfiles = 100;
    r.mask = d.mask;
    table += bw::EncodeDirectory(r);
  }
  Put("DATA/DIRS.DAT", table);
  // The records differ from the disk on purpose of coverage: ABC.ZIP is recorded with 120000 bytes
  // but holds 1500, and GONE.ARJ has no file. The description literal is split because "5f" would
  // otherwise be read as part of the hex escape.
  Put("DATA/UPLOADS.DIR", bw::DirFile({Upload("ABC.ZIP", "Sample \x03" "5file", 120000),
                                       Upload("README.TXT", "Read me", 2048), Upload("GONE.ARJ", "Missing", 5000)}));
  Put("DATA/UPLOADS.EXT", bw::EncodeExt({bw::AlignedName("README.TXT"), bw::ExtText({"First line", "Second"}), {}}));
  Put("DATA/PICS.DIR", bw::DirFile({Upload("SUNSET.GIF", "A sunset", 4000)}));
  Put("DATA/CDROM.DIR", bw::DirFile({Upload("DOOM.ZIP", "Doom", 2400000)}));
  Put("FILES/UP/ABC.ZIP", std::string(1500, 'z'));
  Put("FILES/UP/README.TXT", "read me\r\n");
  Put("FILES/PICS/SUNSET.GIF", bw::GifHeader("GIF89a", 640, 480, 0xF7));
  Put("VANTRIX.INC", bw::IncText({"UPLOADS", "PICS", "CDROM"}));
  Put("VANTRIX.INI", bw::IniText(ini));
  WriteEditorStandIn();
}

int RunLister(const std::vector<std::string>& args) {
  std::vector<std::string> storage;
  storage.reserve(args.size() + 1);
  storage.push_back("VANTRIX");
  for (const std::string& a : args) storage.push_back(a);
  std::vector<char*> argv;
  // Pointers are taken only once storage is complete, as a growing vector would move its strings
  // and leave them dangling.
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  return VantrixMain(static_cast<int>(storage.size()), argv.data());
}

bool TempFileLeft(std::string* which) {
  // The whole name has to match, for example ".OUT.TXT.vtx-123-aB3xYz".
  static const std::regex temporary("\\..*\\.vtx-[0-9]+-[A-Za-z0-9]{6}");
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(g_folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (std::regex_match(it->path().filename().string(), temporary)) {
      *which = it->path().string();
      return true;
    }
  }
  return false;
}

// The direct exits (1: no log, 2: no editor) share their numbers with reasons of the table.
bool KnownStatus(int status) { return IsReasonNumber(status, Program::kLister); }

// Only CR LF ends a line, so a lone CR or LF stays inside its line for callers to detect. "a\r\n"
// gives one line, empty text none.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string RefText(std::string_view record, size_t offset, size_t width) {
  std::string out;
  for (size_t i = offset; i < offset + width && i < record.size() && record[i] != '\0'; ++i) out += record[i];
  return out;
}

// Low byte first, bytes past the end counting as 0. FF FF gives 65535, which PlainSearch casts to
// the length -1. At most 4 bytes fit.
uint32_t RefUnsigned(std::string_view record, size_t offset, size_t bytes) {
  uint32_t v = 0;
  for (size_t i = 0; i < bytes; ++i) {
    size_t at = offset + i;
    uint32_t b = at < record.size() ? static_cast<unsigned char>(record[at]) : 0u;
    v |= b << (8 * i);
  }
  return v;
}

// Text stops at 1Ah and CR LF becomes LF. The limit counts the LF too: with limit 3, "abc\r\n"
// gives "abc" and then "\n" as a line of its own.
std::vector<std::string> RefTextLines(std::string_view content, size_t limit) {
  std::string text;
  for (size_t i = 0; i < content.size() && content[i] != '\x1A'; ++i)
    if (!(content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n')) text += content[i];
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    line += c;
    if (c == '\n' || line.size() == limit) {
      lines.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

int32_t RefAtol(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\v' ||
                             text[i] == '\f' || text[i] == '\r'))
    ++i;
  int sign = 1;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) sign = text[i++] == '-' ? -1 : 1;
  // Unsigned arithmetic wraps modulo 2^32 where signed overflow would be undefined: "4294967297"
  // gives 1. Text without digits gives 0.
  uint32_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10 + static_cast<uint32_t>(text[i] - '0');
  return static_cast<int32_t>(sign < 0 ? ~v + 1 : v);
}

std::string RefCString(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

std::optional<std::string> RefAsciiField(std::string_view utf8, size_t width) {
  std::string out;
  for (char c : utf8) {
    // Tested before the width, so a non-ASCII byte beyond the width still refuses the text; one
    // after a NUL is not reached.
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    if (c == '\0') break;
    if (out.size() < width) out += c;
  }
  return out;
}

void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "\n*** FUZZ CHECK FAILED: %s\n%s\n", what, detail.c_str());
  std::fflush(stderr);
  // abort makes the fuzzer keep the input as a crash, and since it skips atexit handlers the work
  // folder stays.
  std::abort();
}

}  // namespace fuzz
