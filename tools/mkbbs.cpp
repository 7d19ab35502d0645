// mkbbs.cpp: writes a generated WWIV BBS (CONFIG.DAT, DIRS.DAT, .DIR, .EXT, files, VANTRIX.INI/.INC), or a
// WWIV 5 one (config.json, dirs.json beside a DIRS.DAT without access fields).
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/bbs_writer.h"

namespace {

namespace fs = std::filesystem;
using bbswriter::UploadsRec;

// Printed to stdout by --help and to stderr after a UsageError. The defaults quoted here repeat
// the initial values in Options, and the --time minimum repeats the check in Parse, so a change to
// one needs the other.
constexpr const char* kUsage =
    "usage: mkbbs OUTDIR [options]\n"
    "  --seed N          generator seed (default 1)\n"
    "  --dirs N          number of directories (default 12)\n"
    "  --files N         file records per directory (default 20)\n"
    "  --ext PCT         percent of files with an extended description (default 50)\n"
    "  --ext-lines A-B   lines per extended description (default 3-6)\n"
    "  --drive X         store paths as X:\\...; map the drive with VANTRIX_DRIVE_X=OUTDIR\n"
    "  --time EPOCH      base time that file ages count back from (default 1700000000,\n"
    "                    at least 259286400)\n"
    "  --no-files        write nothing under FILES\n"
    "  --bench           no damaged or special directories, no CD-ROM directories\n"
    "  --lower-case-disk folder and file names under DATA and FILES in lower case\n"
    "  --include-half    VANTRIX.INC names every second directory only\n"
    "  --wwiv5           a WWIV 5 board: config.json instead of CONFIG.DAT, data/dirs.json with access\n"
    "                    expressions beside a data/dirs.dat without them, data-file names in lower case\n"
    "  --force           reuse a non-empty OUTDIR (DATA, FILES, CONFIG.DAT and config.json are removed\n"
    "                    first)\n";

// Parse fills this and nothing changes it later. It keeps ext_min <= ext_max, which Rng::Range
// relies on, and base_time at 3001 days or more, so that subtracting a file's age cannot wrap
// below zero. drive is 0 for none, otherwise an upper-case letter.
struct Options {
  fs::path out;
  std::uint64_t seed = 1;
  std::uint32_t dirs = 12;
  std::uint32_t files = 20;
  std::uint32_t ext_pct = 50;
  std::uint32_t ext_min = 3, ext_max = 6;
  char drive = 0;
  std::uint32_t base_time = 1700000000;
  bool no_files = false, bench = false, lower_disk = false, include_half = false, force = false, wwiv5 = false;
};

// A bad command line, kept apart from other failures so that main can print the usage text and
// return 2 instead of 1.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// splitmix64: small, fast and the same on every platform.
class Rng {
 public:
  explicit Rng(std::uint64_t s) : state_(s) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // A value from 0 to n - 1. For n == 0 it returns 0 without drawing, so the stream does not
  // advance.
  std::uint32_t Below(std::uint32_t n) { return n == 0 ? 0 : static_cast<std::uint32_t>(Next() % n); }
  // Both ends are included: Range(3, 6) is 3 + Below(4), so 3 to 6. lo must not exceed hi, or the
  // unsigned subtraction wraps.
  std::uint32_t Range(std::uint32_t lo, std::uint32_t hi) { return lo + Below(hi - lo + 1); }
  template <typename T, std::size_t N>
  const T& Pick(const T (&a)[N]) {
    // N comes from the array's type, so adding or removing a table entry changes the modulus and
    // with it what an existing seed generates. An entry listed twice is picked twice as often.
    return a[Below(N)];
  }

 private:
  std::uint64_t state_;
};

// Independent stream per (purpose, directory), so one option never shifts another's values.
Rng Stream(std::uint64_t seed, char purpose, std::uint64_t index) {
  // The seed goes through one generator step first, so that neighbouring seeds give unrelated
  // starting values. The purpose letter is mixed into the top byte. The index is multiplied by an
  // odd constant, which maps different indexes to different 64-bit values, so two directories
  // never share a start for the same seed and purpose.
  Rng mix(seed);
  std::uint64_t s = mix.Next() ^ (static_cast<std::uint64_t>(static_cast<unsigned char>(purpose)) << 56) ^
                    (index * 0xD1B54A32D192ED03ULL);
  Rng r(s);
  r.Next();
  return r;
}

// Upper-case words without digits: FileRecords appends the record number, and because no word ends
// in a digit that number alone keeps the names in a directory distinct.
const char* const kBaseWords[] = {
    "DOOM",  "MODEM",  "TERM",   "PKZIP", "ANSI",   "UTIL",  "FONT",   "SOUND", "MUSIC",  "PIX",   "DOOR",
    "NEWS",  "CHESS",  "TETRIS", "QMODEM", "TELIX", "ARCHIE", "FRACT", "STAR",  "SPACE",  "EDIT",  "BASIC",
    "PASCAL", "LIST",  "VIEW",   "SCAN",   "VIRUS", "DISK",  "TOOLS",  "GAME",  "MAZE",   "ROBOT", "CARD",
    "POKER", "TREK",   "WORD",   "CALC",   "CLOCK", "MENU",  "SHELL",  "PAINT", "DRAW",   "ZAP",   "BLAST",
    "QUEST", "MAGIC",  "WIZARD", "DRAGON", "KNIGHT", "CASTLE", "HACK", "LOGO",  "ART",    "JOKES", "RECIPE",
    "ATLAS", "STOCK",  "TAX",    "BUDGET", "DIARY"};

// ZIP is listed three times to give it 3 chances in 12. GIF is absent because FileRecords decides
// on it separately.
const char* const kExtensions[] = {"ZIP", "ZIP", "ZIP", "ARJ", "LZH", "ZOO", "ARC", "TXT", "EXE", "COM", "DOC", "PAK"};

const char* const kDescWords[] = {
    "the",     "best",    "new",      "version", "of",      "a",        "classic",  "game",    "for",
    "DOS",     "with",    "sound",    "and",     "colour",  "graphics", "utility",  "that",    "lists",
    "files",   "on",      "your",     "BBS",     "fast",    "small",    "shareware", "freeware", "update",
    "fixes",   "bugs",    "in",       "release", "modem",   "terminal", "program",  "supports", "ZMODEM",
    "VGA",     "EGA",     "CGA",      "mouse",   "joystick", "archive",  "viewer",   "editor",  "text",
    "picture", "music",   "player",   "registered", "demo", "adventure", "space",   "trading", "door",
    "WWIV",    "sysop",   "tools",    "manager", "library", "source",   "code",     "Pascal",  "C",
    "assembler", "tiny",  "huge",     "complete", "collection", "daily", "weekly", "news",   "letter"};

const char* const kTopicWords[] = {
    "Games",     "Utilities", "Pictures",  "Modem Programs", "Sound & Music", "Text Files",  "Programming",
    "Uploads",   "Windows",   "Business",  "Education",      "Graphics",      "BBS Doors",   "Sysop Tools",
    "Archivers", "Fonts",     "Science",   "Home & Hobby",   "Shareware",     "Demos",       "Adventure",
    "Virus Scanners", "Desktop Publishing", "Old Classics", "New Arrivals", "Amiga", "OS/2", "Network Mail"};

const char* const kUploaders[] = {"THE SYSOP",  "JOHN DOE",    "MARY SMITH",   "NIGHT OWL",   "BYTE BANDIT",
                                  "DR. MODEM",  "ZMODEM KING", "LOST PACKET",  "RANDOM USER", "CO-SYSOP",
                                  "ACID BURN",  "CAPTAIN ZAP", "DISK JOCKEY",  "OLD TIMER",   "NEWBIE"};

// Single-byte characters above 7Fh, not UTF-8. Two literals are split because a hex escape takes
// in every hex digit that follows: without the split, the "5" and the "e" would become part of the
// escape.
const char* const kHighWords[] = {"Caf\x82", "\xB0\xB1\xB2", "\xC4\xC4\xC4", "na\x8Fve", "\x9B" "5", "Stra\xE1" "e",
                                  "\xDB\xDB"};

constexpr std::uint32_t kDay = 86400;

// The special directories (not with --bench); directory 1 stays a normal one.
enum class Kind { kNormal, kNoDirFile, kShortDirFile, kZeroCount, kCountTooLarge, kLowerName };
// Number 8 lies outside the special kinds 2 to 6 and is not a CD-ROM directory, so its .DIR file
// is a complete one and the feature records can be found in it.
constexpr std::uint32_t kFeatureDir = 8;  // directory holding the one-of-a-kind file records

// Directory numbers are 1-based. A special kind appears only when --dirs reaches its number; with
// --dirs 3 there are just the missing and the short .DIR file.
Kind KindOf(const Options& o, std::uint32_t n) {
  if (o.bench) return Kind::kNormal;
  switch (n) {
    case 2: return Kind::kNoDirFile;
    case 3: return Kind::kShortDirFile;
    case 4: return Kind::kZeroCount;
    case 5: return Kind::kCountTooLarge;
    case 6: return Kind::kLowerName;
    default: return Kind::kNormal;
  }
}

// Picks 7, 11, 15 and so on. The lower bound keeps out directory 3, which also leaves remainder 3
// but already has a special kind.
bool IsCdrom(const Options& o, std::uint32_t n) { return !o.bench && n >= 7 && n % 4 == 3; }

// Records of the feature directory (1-based); the first group is left out with --bench.
enum Feature : std::uint32_t {
  kExtCaseOnly = 2,    // no entry of its own; an entry with the name in lower case
  kExtDuplicate = 3,   // its entry, and a second one later that must not be used
  kExtLongLine = 4,    // its entry holds a line of more than 80 characters
  kGoodGif = 5,        // GIF89a 640x480, packed F7h
  kDupNameFirst = 6,   // record 7 repeats this name
  kBrokenGif = 8,      // .GIF with a wrong signature
  kMaxDownloads = 9,   // numdloads 65535
  kSize120000 = 10,    // numbytes 120000
};

// The enumerator's value is the record number itself, so record 5 of directory 8 is the good GIF.
// With --bench only the three features that are ordinary valid records remain. The repeated name
// is not asked for here; FileRecords and ExtFile test its position themselves.
bool HasFeature(const Options& o, std::uint32_t dir, std::uint32_t rec, Feature f) {
  if (dir != kFeatureDir || rec != f) return false;
  if (o.bench) return f == kGoodGif || f == kMaxDownloads || f == kSize120000;
  return true;
}

// Changes ASCII letters only and ignores the locale, so bytes above 7Fh pass through unchanged.
std::string Lower(std::string s) {
  for (char& ch : s) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return s;
}

std::string DirFileName(std::uint32_t n) {
  char buf[16];
  // Directory 12 becomes DIR00012. Parse limits --dirs to 99999, which keeps the name at the 8
  // characters a DOS base name and the 9-byte record field can hold.
  std::snprintf(buf, sizeof buf, "DIR%05u", static_cast<unsigned>(n));
  return buf;
}

// "MM/DD/YY" of a daten, in UTC (civil-from-days).
std::string DateText(std::uint32_t daten) {
  // Counts days from 1 March of year 0 instead of 1 January 1970. Years that start in March have
  // the leap day at their end, so month lengths need no leap-year case. For 1700000000 the day is
  // 19675 and z is 739143.
  const std::int64_t z = daten / kDay + 719468;
  // An era is 400 years, or 146097 days, after which the calendar repeats. In the example era is 5
  // and doe, the day within it, is 8658.
  const std::int64_t era = z / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365, so the last day of a leap year does not spill
  // into the next one. The example gives (8658 - 5) / 365 = 23.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  // Day of the March-based year, from 0. The example gives 8658 - (8395 + 5) = 258.
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month counted from March as 0. Five months from March span 153 days, so this integer formula
  // reproduces the 31 and 30 day pattern. The example gives 1292 / 153 = 8, which is November, and
  // day 258 - 245 + 1 = 14.
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the March-based year before, so they need one added. The
  // example ends as 11/14/23.
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", static_cast<int>(month), static_cast<int>(day),
                static_cast<int>(year % 100));
  return buf;
}

// Two bytes: 03h and then a digit from '0' to '9'.
std::string ColourCode(Rng& r) { return std::string("\x03") + static_cast<char>('0' + r.Below(10)); }

std::string Description(Rng& r, bool gif) {
  // One roll chooses the style: 0-9 fills the field to its limit, 10-24 has colour codes, 25-34
  // ends in a tab and a word or in high characters, and the rest is plain words. No style returns
  // more than 58 characters, so PutText, which keeps width - 1 of the 59-byte field, has nothing
  // to cut.
  const std::uint32_t kind = r.Below(100);
  std::string s = gif ? "Picture:" : "";
  if (kind < 10) {  // exactly 58 characters
    while (s.size() < 58) {
      if (!s.empty()) s += ' ';
      s += r.Pick(kDescWords);
    }
    s.resize(58);
    // The cut can fall just after a separating blank. A visible last character keeps the text at
    // 58 even for a reader that trims blanks.
    if (s.back() == ' ') s.back() = '!';
    return s;
  }
  const bool colour = kind < 25;
  const bool odd = kind >= 25 && kind < 35;
  const std::size_t target = r.Range(12, 50);
  // Makes the first word of a coloured description carry a code, so the style shows at least once;
  // later words get one with a chance of 1 in 3.
  bool need_code = colour;
  while (s.size() < target) {
    if (!s.empty()) s += ' ';
    if (need_code || (colour && r.Below(3) == 0)) s += ColourCode(r);
    need_code = false;
    s += r.Pick(kDescWords);
  }
  if (odd) {
    if (r.Below(2) == 0) {
      s += '\t';
      s += r.Pick(kDescWords);
    } else {
      s += ' ';
      s += r.Pick(kHighWords);
    }
  }
  // The last word can overshoot: from 49 characters, a blank, a code and a 10-letter word reach
  // 62. The code then sits well before position 58, so the cut shortens a word and never splits a
  // code from its digit.
  if (s.size() > 58) s.resize(58);
  return s;
}

// Adds whole words until target is reached, so the line is at least target bytes long and can pass
// it by up to 12: a blank, a colour code and a 10-letter word. A coloured line draws its codes
// word by word and may end up with none.
std::string TextLine(Rng& r, std::size_t target) {
  std::string s;
  const bool colour = r.Below(5) == 0;
  while (s.size() < target) {
    if (!s.empty()) s += ' ';
    if (colour && r.Below(4) == 0) s += ColourCode(r);
    s += r.Pick(kDescWords);
  }
  return s;
}

std::vector<std::string> ExtLines(Rng& r, const Options& o) {
  const std::uint32_t n = r.Range(o.ext_min, o.ext_max);
  std::vector<std::string> lines;
  for (std::uint32_t i = 0; i < n; ++i) {
    lines.push_back(i > 0 && r.Below(15) == 0 ? std::string() : TextLine(r, r.Range(15, 70)));
  }
  return lines;
}

std::string DirectoryName(Rng& r, std::uint32_t n) {
  // The number at the front keeps names distinct however the rest is cut. The limit of 40 leaves
  // room for the NUL in the 41-byte name field.
  std::string s = "Directory " + std::to_string(n) + ": ";
  if (r.Below(4) == 0) {  // runs up to the 40-character limit
    while (s.size() < 40) {
      s += r.Pick(kTopicWords);
      s += ' ';
    }
    s.resize(40);
    // Replaces a blank left by the cut, so that the name really shows 40 characters.
    if (s.back() == ' ') s.back() = '+';
    return s;
  }
  const std::uint32_t words = r.Range(1, 2);
  for (std::uint32_t i = 0; i < words; ++i) {
    if (i > 0) s += " and ";
    s += r.Pick(kTopicWords);
  }
  // Two topics can run over: "Directory 12: " is 14 characters, and twice "Desktop Publishing"
  // with " and " between adds 41.
  if (s.size() > 40) s.resize(40);
  return s;
}

std::uint32_t FileSize(Rng& r) {
  // 4 in 100 files are empty, 26 small, 50 medium and 20 large, up to 4.5 million bytes.
  const std::uint32_t roll = r.Below(100);
  if (roll < 4) return 0;
  if (roll < 30) return r.Range(100, 20000);
  if (roll < 80) return r.Range(20000, 600000);
  return r.Range(600000, 4500000);
}

std::vector<UploadsRec> FileRecords(const Options& o, std::uint32_t dir) {
  Rng r = Stream(o.seed, 'R', dir);
  std::vector<UploadsRec> recs;
  recs.reserve(o.files);
  for (std::uint32_t i = 1; i <= o.files; ++i) {
    const std::string digits = std::to_string(i);
    // Shortens the word so that word and number fit in 8 characters: PASCAL with record 12 gives
    // PASCAL12, with record 123 PASCA123. --files stops at 99999, so at least 3 letters remain.
    std::string base = std::string(r.Pick(kBaseWords)).substr(0, 8 - digits.size()) + digits;
    bool gif = r.Below(100) < 12;
    const char* extn = r.Pick(kExtensions);
    if (HasFeature(o, dir, i, kGoodGif) || HasFeature(o, dir, i, kBrokenGif)) gif = true;
    UploadsRec u;
    u.filename = bbswriter::AlignedName(base + "." + (gif ? "GIF" : extn));
    u.description = Description(r, gif);
    // 30 in 100 files are 1 to 10 days old and the others 60 to 3000 days, which gives a search
    // for new files something on both sides. With the smallest base time Parse accepts, the oldest
    // file still has a daten of one day.
    const std::uint32_t age = r.Below(100) < 30 ? r.Range(kDay, 10 * kDay) : r.Range(60 * kDay, 3000 * kDay);
    u.daten = o.base_time - age;
    // Derived from daten, so the text date and the binary one in a record agree.
    u.date = DateText(u.daten);
    u.upby = std::string(r.Pick(kUploaders)) + " #" + std::to_string(r.Range(1, 500));
    u.numdloads = static_cast<std::uint16_t>(r.Below(100) < 20 ? 0 : r.Range(1, 300));
    u.ownerusr = static_cast<std::uint16_t>(r.Range(1, 500));
    u.numbytes = FileSize(r);
    // Leaves room for the 13-byte GIF header, which WriteSizedFile would otherwise have to cut for
    // an empty or tiny file.
    if (gif && u.numbytes < 2000) u.numbytes = r.Range(2000, 300000);
    // The fixed feature values come after the random ones, so they overwrite the drawn value
    // without removing a draw from the stream.
    if (HasFeature(o, dir, i, kMaxDownloads)) u.numdloads = 65535;
    if (HasFeature(o, dir, i, kSize120000)) u.numbytes = 120000;
    recs.push_back(std::move(u));
  }
  // Vector indexes are one below record numbers: index 6 is record 7, index 5 is record 6. Only
  // the name is copied; size, date and description stay record 7's own. With fewer than 7 records
  // the step is left out.
  if (!o.bench && dir == kFeatureDir && recs.size() >= kDupNameFirst + 1) {
    recs[kDupNameFirst].filename = recs[kDupNameFirst - 1].filename;
  }
  return recs;
}

// The content of one .EXT file. When entries is 0, WriteDirectoryFiles writes no file at all.
struct ExtResult {
  std::string bytes;
  std::uint32_t entries = 0;
};

ExtResult ExtFile(const Options& o, std::uint32_t dir, const std::vector<UploadsRec>& recs) {
  Rng r = Stream(o.seed, 'E', dir);
  ExtResult res;
  // len stays unset, so EncodeExt stores the real text length. Entries are placed one after
  // another with no table, so the order of calls is the order in the file.
  auto add = [&res](const std::string& name, const std::vector<std::string>& lines) {
    res.bytes += bbswriter::EncodeExt({name, bbswriter::ExtText(lines), std::nullopt});
    ++res.entries;
  };
  std::string duplicate_of;
  for (std::uint32_t i = 1; i <= recs.size(); ++i) {
    const std::string& name = recs[i - 1].filename;
    // Record 7 shares its name with record 6, and a second entry under that name would be a
    // duplicate nobody planned.
    const bool repeated_name = !o.bench && dir == kFeatureDir && i == kDupNameFirst + 1;
    // The roll comes before the test for the repeated name, so it is drawn for every record.
    const bool wanted = r.Below(100) < o.ext_pct && !repeated_name;
    // Generated even when the entry is not wanted. Every record then uses the same draws whatever
    // --ext says, and raising the percentage adds entries without changing the text of those
    // already there.
    std::vector<std::string> lines = ExtLines(r, o);
    // The feature branches come before the percentage test, so their entries exist even with --ext
    // 0.
    if (HasFeature(o, dir, i, kExtCaseOnly)) {
      add(Lower(name), {"This entry's name differs from the file's only in case."});
    } else if (HasFeature(o, dir, i, kExtDuplicate)) {
      add(name, {"First entry for this file.", "It is the one to show."});
      duplicate_of = name;
    } else if (HasFeature(o, dir, i, kExtLongLine)) {
      std::string longline = TextLine(r, 100);
      // Puts the long line second, after an ordinary one, or first when --ext-lines produced no
      // lines.
      lines.insert(lines.begin() + (lines.empty() ? 0 : 1), longline);
      add(name, lines);
    } else if (wanted) {
      add(name, lines);
    }
  }
  // Added after the loop, so the duplicate follows the other entries and a reader that stops at
  // the first match meets the right one first.
  if (!duplicate_of.empty()) add(duplicate_of, {"Second entry for this file: never shown."});
  return res;
}

// Counters for the summary. data_bytes grows in Write only; file_bytes adds up the nominal sizes
// of the files under FILES, which are sparse and take up less on disk.
struct Totals {
  std::uint64_t records = 0, ext_entries = 0, data_bytes = 0, file_bytes = 0;
  std::uint64_t files_on_disk = 0, missing = 0, other_size = 0, gifs = 0;
};

void Write(const fs::path& p, const std::string& bytes, Totals& t) {
  bbswriter::WriteFile(p, bytes);
  t.data_bytes += bytes.size();
}

void WriteDiskFiles(const Options& o, std::uint32_t dir, const std::vector<UploadsRec>& recs,
                    const fs::path& folder, Totals& t) {
  Rng r = Stream(o.seed, 'F', dir);
  fs::create_directories(folder);
  std::string previous;
  for (std::uint32_t i = 1; i <= recs.size(); ++i) {
    const UploadsRec& u = recs[i - 1];
    std::string name;
    // Drops the padding of the aligned form: "DOOM1   .ZIP" is stored on disk as DOOM1.ZIP.
    for (char ch : u.filename) {
      if (ch != ' ') name += ch;
    }
    // roll and extra are drawn before any continue, so a skipped or missing file does not shift
    // the values of those after it.
    const std::uint32_t roll = r.Below(100);
    const std::uint32_t extra = r.Range(1, 5000);
    const bool gif = u.filename.ends_with(".GIF");
    std::string head;
    if (gif) {
      static const std::uint16_t kWidths[] = {320, 640, 800, 1024, 1280, 40000};
      static const std::uint16_t kHeights[] = {200, 350, 480, 600, 768, 1024};
      static const std::uint8_t kPacked[] = {0xF7, 0x80, 0x00, 0x03, 0xF0, 0xE5, 0x91};
      const char* sig = r.Below(2) == 0 ? "GIF89a" : "GIF87a";
      head = bbswriter::GifHeader(sig, r.Pick(kWidths), r.Pick(kHeights), r.Pick(kPacked));
      // The feature headers replace a random one that has already been drawn, which keeps the
      // stream in step.
      if (HasFeature(o, dir, i, kGoodGif)) head = bbswriter::GifHeader("GIF89a", 640, 480, 0xF7);
      if (HasFeature(o, dir, i, kBrokenGif)) head = bbswriter::GifHeader("GIF88a", 640, 480, 0xF7);
    }
    // Comparing with the previous name is enough, because the one repeated pair, records 6 and 7,
    // is adjacent and other names differ by their number.
    if (name == previous) continue;  // a repeated record names the same file
    // Set before the test for missing files, so when record 6 is left out record 7 does not create
    // the file in its place.
    previous = name;
    // These records are looked up for their exact content or size, so they are neither left out
    // nor resized.
    const bool exact = HasFeature(o, dir, i, kGoodGif) || HasFeature(o, dir, i, kBrokenGif) ||
                       HasFeature(o, dir, i, kSize120000);
    // Rolls 0-4 leave the file out and rolls 5-9 make it 1 to 5000 bytes longer than its record
    // says, about 5 in 100 each.
    if (!exact && roll < 5) {
      ++t.missing;
      continue;
    }
    std::uint64_t size = u.numbytes;
    if (!exact && roll < 10) {
      size += extra;
      ++t.other_size;
    }
    bbswriter::WriteSizedFile(folder / (o.lower_disk ? Lower(name) : name), size, head);
    ++t.files_on_disk;
    t.gifs += gif ? 1 : 0;
    t.file_bytes += size;
  }
}

std::uint64_t Number(std::string_view opt, std::string_view text, std::uint64_t lo, std::uint64_t hi) {
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be digits. "12x" stops before the end, "-1" and "+5" do not parse as
  // unsigned, and a value over 64 bits sets ec. lo and hi are inclusive, and callers rely on hi
  // when they cast to 32 bits.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) {
    throw UsageError(std::string(opt) + ": expected a number from " + std::to_string(lo) + " to " +
                     std::to_string(hi) + ", got \"" + std::string(text) + "\"");
  }
  return v;
}

Options Parse(int argc, char** argv) {
  Options o;
  bool have_out = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool inline_value = false;
    // Only arguments that start with "--" are split at "=", so an OUTDIR containing that character
    // stays whole.
    if (arg.starts_with("--")) {
      const std::size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg.resize(eq);
        inline_value = true;
      }
    }
    // Takes the text after "=" if there was one, otherwise the next argument, and moves i past it
    // so that the loop does not read it again. Call it once per option.
    auto take = [&]() -> std::string {
      if (inline_value) return value;
      if (i + 1 >= argc) throw UsageError(arg + ": missing value");
      return argv[++i];
    };
    auto flag = [&](bool& f) {
      if (inline_value) throw UsageError(arg + ": takes no value");
      f = true;
    };
    if (arg == "--seed") {
      o.seed = Number(arg, take(), 0, UINT64_MAX);
    } else if (arg == "--dirs") {
      o.dirs = static_cast<std::uint32_t>(Number(arg, take(), 0, 99999));
    } else if (arg == "--files") {
      o.files = static_cast<std::uint32_t>(Number(arg, take(), 0, 99999));
    } else if (arg == "--ext") {
      o.ext_pct = static_cast<std::uint32_t>(Number(arg, take(), 0, 100));
    } else if (arg == "--ext-lines") {
      const std::string v = take();
      const std::size_t dash = v.find('-');
      o.ext_min = static_cast<std::uint32_t>(Number(arg, v.substr(0, dash), 0, 100));
      // A single number stands for both ends: "4" means 4-4. In that case substr(0, dash) with
      // npos has already returned the whole text.
      o.ext_max = dash == std::string::npos ? o.ext_min
                                            : static_cast<std::uint32_t>(Number(arg, v.substr(dash + 1), 0, 100));
      if (o.ext_min > o.ext_max) throw UsageError(arg + ": A must not exceed B in A-B");
    } else if (arg == "--drive") {
      const std::string v = take();
      const char ch = v.empty() ? 0 : v[0];
      const bool letter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
      if (!letter || !(v.size() == 1 || (v.size() == 2 && v[1] == ':'))) {
        throw UsageError(arg + ": expected a drive letter, got \"" + v + "\"");
      }
      o.drive = static_cast<char>(ch >= 'a' ? ch - 'a' + 'A' : ch);
    } else if (arg == "--time") {
      // The minimum is the greatest file age of 3000 days plus one. Lower values would make
      // base_time - age wrap in FileRecords.
      o.base_time = static_cast<std::uint32_t>(Number(arg, take(), 3001ULL * kDay, UINT32_MAX));
    } else if (arg == "--no-files") {
      flag(o.no_files);
    } else if (arg == "--bench") {
      flag(o.bench);
    } else if (arg == "--lower-case-disk") {
      flag(o.lower_disk);
    } else if (arg == "--wwiv5") {
      flag(o.wwiv5);
    } else if (arg == "--include-half") {
      flag(o.include_half);
    } else if (arg == "--force") {
      flag(o.force);
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      // Ends the program as soon as the option is reached, before OUTDIR is required or anything
      // is written.
      std::exit(0);
    } else if (arg.starts_with("-") && arg != "-") {
      // A lone "-" is let through and taken as OUTDIR.
      throw UsageError("unknown option " + arg);
    } else if (have_out) {
      throw UsageError("more than one OUTDIR given: " + arg);
    } else {
      o.out = arg;
      have_out = true;
    }
  }
  if (!have_out) throw UsageError("OUTDIR missing");
  return o;
}

void PrepareOut(const Options& o) {
  if (fs::exists(o.out)) {
    if (!fs::is_directory(o.out)) throw std::runtime_error(o.out.string() + " exists and is not a folder");
    if (!fs::is_empty(o.out)) {
      // Stops before anything is removed, so a folder with content is changed only with --force.
      if (!o.force) throw std::runtime_error(o.out.string() + " is not empty (use --force to reuse it)");
      // Both spellings are listed because an earlier run may have used other --lower-case-disk or
      // --wwiv5 settings. Names that do not exist are no error for remove_all, and anything else
      // in the folder stays.
      for (const char* sub : {"DATA", "data", "FILES", "files", "CONFIG.DAT", "config.json"}) fs::remove_all(o.out / sub);
    }
  }
  fs::create_directories(o.out);
}

// What the run wrote, for the summary it prints.
struct Summary {
  std::size_t dirs_dat_bytes = 0;
  std::size_t included = 0;
  std::uint64_t ext_files = 0;
  std::vector<std::string> notes, cdrom, extra_conditions;
};

bbswriter::ConfigRec DemoConfig(const Options& o, const std::string& drive) {
  bbswriter::ConfigRec cfg;
  cfg.systemname = "Vantrix Demo BBS";
  cfg.systemphone = "555-555-0100";
  cfg.sysopname = "The SysOp";
  // drive is empty or "X:\", so paths come out relative or absolute. Of the folders named here the
  // program creates only those for data and files.
  cfg.datadir = drive + "DATA\\";
  cfg.msgsdir = drive + "MSGS\\";
  cfg.gfilesdir = drive + "GFILES\\";
  cfg.dloadsdir = drive + "FILES\\";
  cfg.tempdir = drive + "TEMP\\";
  cfg.batchdir = drive + "BATCH\\";
  cfg.systemnumber = 1;
  cfg.maxusers = 500;
  cfg.max_subs = 64;
  // At least 64, and capped because the field has 16 bits: 12 directories give 64, 99999 give
  // 65535.
  cfg.max_dirs = static_cast<std::uint16_t>(std::max<std::uint32_t>(64, std::min<std::uint32_t>(o.dirs, 65535)));
  cfg.newusersl = 10;
  cfg.newuserdsl = 10;
  return cfg;
}

// Directory n's DIRS.DAT record: its name, data file, folder and access fields from its own stream.
bbswriter::DirectoryRec DirectoryRecord(const Options& o, std::uint32_t n, const std::string& drive) {
  Rng r = Stream(o.seed, 'D', n);
  const std::string upper = DirFileName(n);
  bbswriter::DirectoryRec d;
  d.name = DirectoryName(r, n);
  // Only the stored data-file name changes case. The path and the .DIR file itself keep the usual
  // spelling, so a reader has to match the name regardless of case.
  d.filename = KindOf(o, n) == Kind::kLowerName ? Lower(upper) : upper;
  d.path = drive + "FILES\\" + upper + "\\";
  static const std::uint8_t kDsl[] = {0, 0, 10, 10, 20, 30, 50, 80, 100, 200, 255};
  static const std::uint8_t kAge[] = {0, 0, 0, 0, 13, 16, 18, 21};
  static const std::uint16_t kMaxfiles[] = {50, 100, 200, 250, 500, 999, 1000, 2000, 65535};
  d.dsl = r.Pick(kDsl);
  d.age = r.Pick(kAge);
  // One directory in four gets DAR letters: one bit, and half the time a second, which may fall on
  // the same bit.
  d.dar = r.Below(4) == 0 ? static_cast<std::uint16_t>((1u << r.Below(16)) | (r.Below(2) ? 1u << r.Below(16) : 0u))
                          : 0;
  d.maxfiles = r.Pick(kMaxfiles);
  // Fixed values for directory 1, set after the draws, so there is one directory whose access
  // fields are the same for every seed.
  if (n == 1) {
    d.dsl = 10;
    d.age = 0;
    d.dar = 0;
    d.maxfiles = 500;
  }
  d.mask = IsCdrom(o, n) ? bbswriter::directory::kMaskCdrom : 0;
  return d;
}

// Directories whose access expression on a WWIV 5 board holds a condition more than the 4.x record had
// (not with --bench).
bool HasExtraCondition(const Options& o, std::uint32_t n) { return !o.bench && (n == 9 || n == 11); }

// Directory n as WWIV 5 keeps it in dirs.json after converting its 4.x record `d` (whose data-file name
// is already in lower case): the DSL, age and DAR letters as an access expression, to which two
// directories add a condition the 4.x record had no field for.
bbswriter::Wwiv5Dir Wwiv5Directory(const Options& o, std::uint32_t n, const bbswriter::DirectoryRec& d) {
  bbswriter::Wwiv5Dir w;
  w.name = d.name;
  w.filename = d.filename;
  w.path = d.path;
  // Needs the original access fields, so Run calls this before it sets them to 0.
  std::string acs = bbswriter::ConvertedAcs(d.dsl, d.age, d.dar);
  // The extra condition is joined to whatever is there: a DSL of 20 in directory 9 gives "user.dsl
  // >= 20 && user.sl >= 20". With an empty expression it stands alone, without a leading " && ".
  if (HasExtraCondition(o, n)) acs += (acs.empty() ? "" : " && ") + std::string(n == 9 ? "user.sl >= 20" : "user.regnum == 'true'");
  w.acs = acs;
  w.maxfiles = d.maxfiles;
  w.mask = d.mask;
  // Every third directory gets a network tag, built from the digits after the first three letters:
  // dir00009 gives VTX00009.
  if (n % 3 == 0) w.area_tag = "VTX" + d.filename.substr(3);
  return w;
}

// The bytes of directory n's .DIR file as its kind has it (none for kNoDirFile), with a note for
// the special kinds.
std::string DirBytes(Kind kind, const std::string& upper, const std::vector<UploadsRec>& recs,
                     std::vector<std::string>& notes) {
  std::string bytes;
  switch (kind) {
    case Kind::kNoDirFile:
      notes.push_back(upper + ": no .DIR file");
      break;
    case Kind::kShortDirFile:
      // Cuts the 144-byte header to 100 bytes, so the file does not hold even one whole record.
      bytes = bbswriter::DirHeader(static_cast<std::uint32_t>(recs.size())).substr(0, 100);
      notes.push_back(upper + ": .DIR file of 100 bytes");
      break;
    case Kind::kZeroCount:
      bytes = bbswriter::DirFile(recs);
      // The new header has the same length as the old one, so the records behind it keep their
      // offsets.
      bytes.replace(0, bbswriter::kUploadsRecSize, bbswriter::DirHeader(0));
      notes.push_back(upper + ": header count 0, " + std::to_string(recs.size()) + " records present");
      break;
    case Kind::kCountTooLarge:
      bytes = bbswriter::DirFile(recs);
      // Promises three records more than there are: with 20 files the header says 23, and a reader
      // that trusts it runs past the end of the file.
      bytes.replace(0, bbswriter::kUploadsRecSize, bbswriter::DirHeader(static_cast<std::uint32_t>(recs.size() + 3)));
      notes.push_back(upper + ": header count " + std::to_string(recs.size() + 3) + ", " +
                      std::to_string(recs.size()) + " records present");
      break;
    case Kind::kLowerName:
      bytes = bbswriter::DirFile(recs);
      notes.push_back(upper + ": data-file name stored in lower case");
      break;
    case Kind::kNormal:
      bytes = bbswriter::DirFile(recs);
      break;
  }
  return bytes;
}

// Directory n's .DIR and .EXT files under `data` and its files under `files`.
void WriteDirectoryFiles(const Options& o, std::uint32_t n, const fs::path& data, const fs::path& files,
                         Totals& t, Summary& summary) {
  auto disk = [&o](const std::string& s) { return o.lower_disk ? Lower(s) : s; };
  // A WWIV 5 board has its data files in lower case in any event, while the folders under FILES
  // follow --lower-case-disk alone.
  auto data_disk = [&o](const std::string& s) { return o.lower_disk || o.wwiv5 ? Lower(s) : s; };
  const Kind kind = KindOf(o, n);
  const std::string upper = DirFileName(n);
  // Generated for every kind, even without a usable .DIR file, because the short header still
  // carries the count.
  const std::vector<UploadsRec> recs = FileRecords(o, n);
  const std::string dir_bytes = DirBytes(kind, upper, recs, summary.notes);
  // False for the two kinds whose .DIR file holds no record. They get no .EXT file, do not count
  // in the totals, and have an empty folder under FILES.
  const bool has_records = kind != Kind::kNoDirFile && kind != Kind::kShortDirFile;
  if (kind != Kind::kNoDirFile) Write(data / data_disk(upper + ".DIR"), dir_bytes, t);
  if (has_records) {
    t.records += recs.size();
    const ExtResult e = ExtFile(o, n, recs);
    if (e.entries > 0) {
      Write(data / data_disk(upper + ".EXT"), e.bytes, t);
      t.ext_entries += e.entries;
      ++summary.ext_files;
    }
  }
  if (!o.no_files) {
    const fs::path folder = files / disk(upper);
    if (has_records) {
      WriteDiskFiles(o, n, recs, folder, t);
    } else {
      fs::create_directories(folder);
    }
  }
}

void PrintSummary(const Options& o, const Totals& t, const Summary& s) {
  // The casts are needed because std::uint64_t is unsigned long on some platforms, while %llu
  // expects unsigned long long.
  std::printf("mkbbs: wrote %s (seed %llu)\n", o.out.string().c_str(), static_cast<unsigned long long>(o.seed));
  std::printf("  directories:   %u (DIRS.DAT %zu bytes)\n", static_cast<unsigned>(o.dirs), s.dirs_dat_bytes);
  std::printf("  file records:  %llu\n", static_cast<unsigned long long>(t.records));
  std::printf("  ext entries:   %llu in %llu .EXT files\n", static_cast<unsigned long long>(t.ext_entries),
              static_cast<unsigned long long>(s.ext_files));
  std::printf("  bytes written: %llu in data files\n", static_cast<unsigned long long>(t.data_bytes));
  if (o.no_files) {
    std::printf("  files:         none (--no-files)\n");
  } else {
    std::printf("  files:         %llu on disk (%llu GIF), %llu missing, %llu with another size, %llu bytes (sparse)\n",
                static_cast<unsigned long long>(t.files_on_disk), static_cast<unsigned long long>(t.gifs),
                static_cast<unsigned long long>(t.missing), static_cast<unsigned long long>(t.other_size),
                static_cast<unsigned long long>(t.file_bytes));
  }
  std::printf("  VANTRIX.INC:   %zu of %u directories\n", s.included, static_cast<unsigned>(o.dirs));
  for (const std::string& note : s.notes) std::printf("  special:       %s\n", note.c_str());
  if (!s.cdrom.empty()) {
    std::string list;
    for (const std::string& name : s.cdrom) list += " " + name;
    std::printf("  CD-ROM:       %s\n", list.c_str());
  }
  if (o.dirs >= kFeatureDir && o.files > 0) {
    std::printf("  %s records: %s%s%s, 9 numdloads 65535, 10 numbytes 120000\n", DirFileName(kFeatureDir).c_str(),
                o.bench ? "" : "2 .EXT name in lower case only, 3 duplicate .EXT entry, 4 .EXT line over 80, ",
                "5 GIF89a 640x480 F7h", o.bench ? "" : ", 6+7 same name, 8 broken GIF");
  }
  if (o.wwiv5) {
    std::string extra;
    // The first name opens the bracket and later ones are joined by commas. With no such directory
    // the text stays empty and the sentence reads on without it.
    for (const std::string& name : s.extra_conditions) extra += (extra.empty() ? " (more than DSL, age and DAR in " : ", ") + name;
    if (!extra.empty()) extra += ")";
    std::printf("  WWIV 5:        config.json, no CONFIG.DAT; data/dirs.json with access expressions%s; data/dirs.dat "
                "with DSL, age and DAR 0\n",
                extra.c_str());
  }
  // The path is made absolute so that the setting works from any current folder.
  if (o.drive) std::printf("  drive:         set VANTRIX_DRIVE_%c=%s\n", o.drive, fs::absolute(o.out).string().c_str());
}

// Prepares the folder, writes the configuration, then handles each directory in turn: build its
// record, add it to the directory list, write its own files. The directory list and the VANTRIX
// files come last because they need all directories. A failure part way leaves a partly filled
// folder, and the next run then needs --force.
int Run(const Options& o) {
  PrepareOut(o);
  const std::string drive = o.drive ? std::string(1, o.drive) + ":\\" : std::string();
  auto disk = [&o](const std::string& s) { return o.lower_disk ? Lower(s) : s; };
  const fs::path data = o.out / (o.wwiv5 ? "data" : disk("DATA"));
  const fs::path files = o.out / disk("FILES");
  Totals t;
  Summary summary;
  const bbswriter::ConfigRec cfg = DemoConfig(o, drive);
  if (o.wwiv5) {
    bbswriter::Wwiv5Config json;
    json.datadir = drive.empty() ? "data/" : drive + "data\\";
    json.systemname = cfg.systemname;
    json.systemphone = cfg.systemphone;
    json.sysopname = cfg.sysopname;
    json.max_dirs = cfg.max_dirs;
    Write(o.out / "config.json", bbswriter::ConfigJson(json), t);
  } else {
    Write(o.out / "CONFIG.DAT", bbswriter::EncodeConfig(cfg), t);
  }

  fs::create_directories(data);
  std::string dirs_dat;
  dirs_dat.reserve(static_cast<std::size_t>(o.dirs) * bbswriter::kDirectoryRecSize);
  std::vector<bbswriter::Wwiv5Dir> dirs_json;
  std::vector<std::string> inc;
  for (std::uint32_t n = 1; n <= o.dirs; ++n) {
    bbswriter::DirectoryRec d = DirectoryRecord(o, n, drive);
    // mask is set only for CD-ROM directories, so it serves as the test here.
    if (d.mask) summary.cdrom.push_back(DirFileName(n));
    if (o.wwiv5) {
      // WWIV 5 names data files in lower case and keeps the access fields of DIRS.DAT at 0.
      d.filename = Lower(d.filename);
      // Must come before the three fields are cleared, because the access expression is built from
      // them.
      dirs_json.push_back(Wwiv5Directory(o, n, d));
      if (HasExtraCondition(o, n)) summary.extra_conditions.push_back(DirFileName(n));
      d.dsl = 0;
      d.age = 0;
      d.dar = 0;
    }
    dirs_dat += bbswriter::EncodeDirectory(d);
    // --include-half keeps the odd numbers. The name goes in as the record stores it, so directory
    // 6, or every directory on a WWIV 5 board, is listed in lower case.
    if (!o.include_half || n % 2 == 1) inc.push_back(d.filename);
    WriteDirectoryFiles(o, n, data, files, t, summary);
  }
  if (o.wwiv5) {
    Write(data / "dirs.json", bbswriter::DirsJson(dirs_json), t);
    Write(data / "dirs.dat", dirs_dat, t);
  } else {
    Write(data / disk("DIRS.DAT"), dirs_dat, t);
  }
  Write(o.out / "VANTRIX.INI", bbswriter::IniText(), t);
  Write(o.out / "VANTRIX.INC", bbswriter::IncText(inc), t);
  summary.dirs_dat_bytes = dirs_dat.size();
  summary.included = inc.size();
  PrintSummary(o, t, summary);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // Parse runs inside the try block too, so a bad command line ends here before anything is
    // written.
    return Run(Parse(argc, argv));
  } catch (const UsageError& e) {
    // UsageError derives from std::runtime_error, so this handler has to stand before the general
    // one or it would never be reached.
    std::fprintf(stderr, "mkbbs: %s\n%s", e.what(), kUsage);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkbbs: error: %s\n", e.what());
    return 1;
  }
}
