// Runs of the mkbbs generator: the BBS folders it makes, file by file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/record_bytes.h"
#include "tools/bbs_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace recordbytes;

// Generates folders with the mkbbs binary through the shell and compares what lands on disk with
// fixed byte offsets. Each test owns a temporary folder, calls RunMkbbs, loads files with
// e2e::ReadFile and decodes fields with TextAt, U16At and U32At. The offsets rest on three
// layouts: 141-byte records in DIRS.DAT, 144-byte records in .DIR files with a header as record 0,
// and .EXT entries of 15 bytes plus text. RunMkbbs returns the raw std::system status, so callers
// compare it only with zero, and each call overwrites the log it is given.
int RunMkbbs(const std::string& args, const fs::path& log) {
  const std::string cmd = "'" MKBBS_BIN "' " + args + " >'" + log.string() + "' 2>&1";
  return std::system(cmd.c_str());
}

// The shell splits the argument string, so a folder name with blanks has to arrive in single
// quotes; the path must not hold such a quote itself.
std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Record names are padded to a fixed dot column, so "ABC     .ZIP" becomes "ABC.ZIP", the name to
// open on disk.
std::string StoredToDisk(const std::string& stored) {
  std::string s;
  for (char ch : stored) {
    if (ch != ' ') s += ch;
  }
  return s;
}

// Folders a and b are made with the same options and must agree; c differs only in its seed and
// must not. That way a generator that ignored the seed would fail as surely as one that was not
// repeatable.
TEST(Mkbbs, SizesSpecialDirectoriesAndDeterminism) {
  e2e::TempDir tmp;
  const fs::path a = tmp.path() / "a", b = tmp.path() / "b", c = tmp.path() / "c";
  const std::string opts = " --seed 7 --dirs 9 --files 11";
  ASSERT_EQ(RunMkbbs(Quoted(a) + opts, tmp.path() / "a.log"), 0) << e2e::ReadFile(tmp.path() / "a.log");
  ASSERT_EQ(RunMkbbs(Quoted(b) + opts, tmp.path() / "b.log"), 0) << e2e::ReadFile(tmp.path() / "b.log");
  ASSERT_EQ(RunMkbbs(Quoted(c) + " --seed 8 --dirs 9 --files 11", tmp.path() / "c.log"), 0);

  const std::string dirs = e2e::ReadFile(a / "DATA" / "DIRS.DAT");
  // There is no header here: nine directories give exactly nine records, and directory n starts at
  // (n - 1) * 141.
  ASSERT_EQ(dirs.size(), 9u * 141);
  EXPECT_EQ(e2e::ReadFile(b / "DATA" / "DIRS.DAT"), dirs);
  EXPECT_NE(e2e::ReadFile(c / "DATA" / "DIRS.DAT"), dirs);
  EXPECT_EQ(TextAt(dirs, 41, 9), "DIR00001");
  EXPECT_EQ(TextAt(dirs, 50, 81), "FILES\\DIR00001\\");
  // The sixth directory is spelled in lower case in its record, at byte 5 * 141 + 41 = 746, and in
  // the inclusion file checked below.
  EXPECT_EQ(TextAt(dirs, 5 * 141 + 41, 9), "dir00006");
  EXPECT_EQ(U16At(dirs, 6 * 141 + 137), 0x0040);  // DIR00007 on CD-ROM
  EXPECT_EQ(U16At(dirs, 0 * 141 + 137), 0);
  for (std::size_t k = 0; k < 9; ++k) {
    EXPECT_EQ(TextAt(dirs, k * 141, 41).substr(0, 10), "Directory ") << k;
    EXPECT_EQ(U16At(dirs, k * 141 + 139), 0) << k;
  }

  // The second directory has no .DIR file, and the third has one of 100 bytes, too short for even
  // a single 144-byte record. Both are therefore left out of the loop that follows.
  EXPECT_FALSE(fs::exists(a / "DATA" / "DIR00002.DIR"));
  EXPECT_EQ(fs::file_size(a / "DATA" / "DIR00003.DIR"), 100u);
  for (const char* name : {"DIR00001", "DIR00004", "DIR00005", "DIR00006", "DIR00007", "DIR00008", "DIR00009"}) {
    const std::string d = e2e::ReadFile(a / "DATA" / (std::string(name) + ".DIR"));
    // Twelve records are the header and 11 files. The size holds even for the two directories
    // whose header count disagrees with it.
    EXPECT_EQ(d.size(), 12u * 144) << name;
    EXPECT_EQ(e2e::ReadFile(b / "DATA" / (std::string(name) + ".DIR")), d) << name;
    EXPECT_EQ(e2e::ReadFile(b / "DATA" / (std::string(name) + ".EXT")), e2e::ReadFile(a / "DATA" / (std::string(name) + ".EXT")))
        << name;
    EXPECT_NE(e2e::ReadFile(c / "DATA" / (std::string(name) + ".DIR")), d) << name;
    // In record 0 the field at 140 is the number of files; in the records after it the same offset
    // holds a file's size.
    const std::uint32_t count = U32At(d, 140);
    if (std::string(name) == "DIR00004") {
      // The header claims no files although 11 records follow; DIR00005 errs the other way and
      // claims more than there are.
      EXPECT_EQ(count, 0u);
    } else if (std::string(name) == "DIR00005") {
      EXPECT_GT(count, 11u);
    } else {
      EXPECT_EQ(count, 11u) << name;
    }
  }

  EXPECT_EQ(e2e::ReadFile(a / "VANTRIX.INI"), bbswriter::IniText());  // the defaults, byte by byte
  EXPECT_EQ(e2e::ReadFile(a / "VANTRIX.INC"),
            "DIR00001\r\nDIR00002\r\nDIR00003\r\nDIR00004\r\nDIR00005\r\ndir00006\r\nDIR00007\r\n"
            "DIR00008\r\nDIR00009\r\n");
  const std::string cfg = e2e::ReadFile(a / "CONFIG.DAT");
  ASSERT_EQ(cfg.size(), 5660u);
  // The s suffix keeps the embedded NUL, so the six bytes compared include the terminator; a plain
  // literal would end at it.
  EXPECT_EQ(cfg.substr(204, 6), "DATA\\\0"s);
  EXPECT_EQ(cfg.substr(772, 17), "Vantrix Demo BBS\0"s);
  EXPECT_EQ(cfg.substr(823, 13), "555-555-0100\0"s);
  EXPECT_EQ(cfg.substr(836, 10), "The SysOp\0"s);
}

TEST(Mkbbs, FileRecordsStayAwayFromAgeCutoffs) {
  e2e::TempDir tmp;
  const fs::path out = tmp.path() / "bbs";
  // The fixed --time makes ages exact: they are measured from 1500000000, not from the clock of
  // the machine.
  ASSERT_EQ(RunMkbbs(Quoted(out) + " --seed 3 --dirs 10 --files 60 --time 1500000000 --no-files",
                     tmp.path() / "log"),
            0);
  EXPECT_FALSE(fs::exists(out / "FILES"));
  std::size_t seen = 0;
  for (const auto& entry : fs::directory_iterator(out / "DATA")) {
    // Passes over the .EXT files and the 100-byte DIR00003.DIR, which has no header to step over.
    if (entry.path().extension() != ".DIR" || fs::file_size(entry.path()) < 144) continue;
    const std::string d = e2e::ReadFile(entry.path());
    for (std::size_t off = 144; off + 144 <= d.size(); off += 144) {
      // The subtraction is done in 64 signed bits, so a record dated after the base time gives a
      // negative age and fails instead of wrapping to a large one.
      const std::int64_t age = 1500000000LL - U32At(d, off + 136);
      const std::int64_t day = 86400;
      // Ages fall between 1 and 10 days or between 60 and 3000 days. A cutoff of, say, 30 days
      // then splits the records the same way even if it is moved by some days.
      EXPECT_TRUE((age >= day && age <= 10 * day) || (age >= 60 * day && age <= 3000 * day))
          << entry.path() << " record " << off / 144 << " age " << age;
      const std::string date = TextAt(d, off + 72, 9);
      EXPECT_EQ(date.size(), 8u);
      EXPECT_EQ(date[2], '/');
      EXPECT_EQ(date[5], '/');
      // The dot sits at index 8 however short the name is, because the part before it is padded to
      // eight characters.
      EXPECT_EQ(d[off + 8], '.');
      ++seen;
    }
  }
  EXPECT_EQ(seen, 8u * 60);  // DIR00002 and DIR00003 hold no records
}

TEST(Mkbbs, FeatureDirectoryRecordsAndFiles) {
  e2e::TempDir tmp;
  const fs::path out = tmp.path() / "bbs";
  ASSERT_EQ(RunMkbbs(Quoted(out) + " --dirs 8 --files 10", tmp.path() / "log"), 0);
  const std::string d = e2e::ReadFile(out / "DATA" / "DIR00008.DIR");
  ASSERT_EQ(d.size(), 11u * 144);
  // Counts records from the start of the file, so 0 is the header and the ten files are 1 to 10.
  auto name = [&d](std::size_t rec) { return TextAt(d, rec * 144, 13); };
  EXPECT_EQ(name(5).substr(8), ".GIF");
  EXPECT_EQ(name(8).substr(8), ".GIF");
  EXPECT_EQ(name(6), name(7));
  // The largest value the 16-bit field can hold; the size checked next, 120000, doesn't fit in 16
  // bits at all.
  EXPECT_EQ(U16At(d, 9 * 144 + 128), 65535);
  EXPECT_EQ(U32At(d, 10 * 144 + 140), 120000u);

  const fs::path files = out / "FILES" / "DIR00008";
  // After the signature come width and height, low byte first: 80 02 is 0x0280 = 640 and E0 01 is
  // 0x01E0 = 480. The low three bits of F7 are 7, which means 2^(7+1) = 256 colours.
  EXPECT_EQ(e2e::ReadFile(files / StoredToDisk(name(5))).substr(0, 11), "GIF89a\x80\x02\xE0\x01\xF7"s);
  const std::string broken = e2e::ReadFile(files / StoredToDisk(name(8))).substr(0, 6);
  EXPECT_NE(broken, "GIF87a");
  EXPECT_NE(broken, "GIF89a");
  // Only the signature is spoiled: the file still has the size its record states.
  EXPECT_EQ(fs::file_size(files / StoredToDisk(name(8))), U32At(d, 8 * 144 + 140));
  EXPECT_EQ(fs::file_size(files / StoredToDisk(name(10))), 120000u);

  // .EXT: index of 15 bytes, text of lines ended by CR LF and a final NUL.
  const std::string e = e2e::ReadFile(out / "DATA" / "DIR00008.EXT");
  std::vector<std::pair<std::string, std::string>> entries;
  for (std::size_t at = 0; at + 15 <= e.size();) {
    const std::size_t len = U16At(e, at + 13);
    // A length that runs past the end stops the test here, before a shortened text could be taken
    // for a full entry. With a length of 40 at offset 0, the next entry starts at 55.
    ASSERT_LE(at + 15 + len, e.size());
    entries.emplace_back(TextAt(e, at, 13), e.substr(at + 15, len));
    at += 15 + len;
  }
  // Compares case exactly, which lets the checks below tell an entry in lower case from one
  // spelled like its record.
  auto count = [&entries](const std::string& n) {
    std::size_t k = 0;
    for (const auto& en : entries) k += en.first == n ? 1 : 0;
    return k;
  };
  std::string lower2 = name(2);
  for (char& ch : lower2) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // File 2 has its entry only under the lower-case name, file 3 has two entries, and file 4 has
  // one with an overlong line.
  EXPECT_EQ(count(name(2)), 0u);
  EXPECT_EQ(count(lower2), 1u);
  EXPECT_EQ(count(name(3)), 2u);
  ASSERT_EQ(count(name(4)), 1u);
  for (const auto& [n, text] : entries) {
    ASSERT_FALSE(text.empty()) << n;
    EXPECT_EQ(text.back(), '\0') << n;
    EXPECT_EQ(text.substr(text.size() - 3), "\r\n\0"s) << n;
    if (n == name(4)) {
      std::size_t longest = 0, start = 0;
      for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", start)) {
        // The length leaves out CR LF, and start then skips both: in "ab", CR LF, "cde", CR LF the
        // breaks are at 2 and 7, giving lengths 2 and 3.
        longest = std::max(longest, p - start);
        start = p + 2;
      }
      EXPECT_GT(longest, 80u);
    }
  }
}

TEST(Mkbbs, DriveLowerCaseDiskAndHalfInclusion) {
  e2e::TempDir tmp;
  const fs::path out = tmp.path() / "bbs";
  ASSERT_EQ(RunMkbbs(Quoted(out) + " --dirs 5 --files 4 --drive q --lower-case-disk --include-half",
                     tmp.path() / "log"),
            0)
      << e2e::ReadFile(tmp.path() / "log");
  const std::string cfg = e2e::ReadFile(out / "CONFIG.DAT");
  EXPECT_EQ(TextAt(cfg, 204, 81), "Q:\\DATA\\");
  const std::string dirs = e2e::ReadFile(out / "data" / "dirs.dat");
  ASSERT_EQ(dirs.size(), 5u * 141);
  EXPECT_EQ(TextAt(dirs, 41, 9), "DIR00001");
  // The letter given as q is stored in upper case, and the DOS paths stay in upper case too
  // although the folders on disk are in lower case.
  EXPECT_EQ(TextAt(dirs, 50, 81), "Q:\\FILES\\DIR00001\\");
  EXPECT_EQ(fs::file_size(out / "data" / "dir00001.dir"), 5u * 144);
  const std::string d = e2e::ReadFile(out / "data" / "dir00001.dir");
  std::vector<std::string> expected;  // record names as they should be on disk
  for (std::size_t rec = 1; rec <= 4; ++rec) {
    const std::string stored = TextAt(d, rec * 144, 13);
    EXPECT_EQ(stored, bbswriter::AlignedName(stored)) << "records keep upper case";
    std::string lower = StoredToDisk(stored);
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    expected.push_back(lower);
  }
  std::size_t on_disk = 0;
  for (const auto& entry : fs::directory_iterator(out / "files" / "dir00001")) {
    const std::string n = entry.path().filename().string();
    // Checked in one direction only: a file on disk must belong to a record, but a record may have
    // no file, so the count below asks for just one.
    EXPECT_NE(std::find(expected.begin(), expected.end(), n), expected.end()) << n;
    ++on_disk;
  }
  EXPECT_GE(on_disk, 1u);
  // Relies on a file system that tells case apart, where FILES and files are two different names.
  EXPECT_FALSE(fs::exists(out / "FILES"));
  // Half means each second directory starting with the first, so five directories give three
  // lines.
  EXPECT_EQ(e2e::ReadFile(out / "VANTRIX.INC"), "DIR00001\r\nDIR00003\r\nDIR00005\r\n");
}

TEST(Mkbbs, RefusesBadArgumentsAndUsedFolders) {
  e2e::TempDir tmp;
  const fs::path out = tmp.path() / "bbs";
  const char* bad[] = {"--bogus",         "--dirs x",  "--dirs",     "--ext 101",
                       "--ext-lines 6-3", "--drive 12", "--time 5", "--seed 1 --no-files=1"};
  for (const char* args : bad) {
    EXPECT_NE(RunMkbbs(Quoted(out) + " " + args, tmp.path() / "log"), 0) << args;
    // Arguments have to be rejected before anything is written; a leftover folder would also spoil
    // the next round, which uses the same path.
    EXPECT_FALSE(fs::exists(out)) << args;
  }
  EXPECT_NE(RunMkbbs("--dirs 2", tmp.path() / "log"), 0);

  ASSERT_EQ(RunMkbbs(Quoted(out) + " --dirs 3 --files 2", tmp.path() / "log"), 0);
  // A file the generator didn't make: it shows below whether --force clears the old tree or merely
  // writes over it.
  bbswriter::WriteFile(out / "FILES" / "STALE" / "OLD.TXT", "old");
  EXPECT_NE(RunMkbbs(Quoted(out) + " --dirs 2 --files 2", tmp.path() / "log"), 0);
  // Still three records, not two: the refused run must leave the existing folder as it was.
  EXPECT_EQ(fs::file_size(out / "DATA" / "DIRS.DAT"), 3u * 141);
  ASSERT_EQ(RunMkbbs(Quoted(out) + " --dirs 2 --files 2 --force", tmp.path() / "log"), 0);
  EXPECT_EQ(fs::file_size(out / "DATA" / "DIRS.DAT"), 2u * 141);
  EXPECT_FALSE(fs::exists(out / "FILES" / "STALE"));
}

TEST(Mkbbs, BenchHasNoSpecialDirectories) {
  e2e::TempDir tmp;
  const fs::path out = tmp.path() / "bbs";
  // Without --bench, directories 2 to 8 would include the odd ones tested above; here all twelve
  // must be alike, with a plain attribute, a full set of records and a true count.
  ASSERT_EQ(RunMkbbs(Quoted(out) + " --bench --dirs 12 --files 3 --no-files", tmp.path() / "log"), 0);
  const std::string dirs = e2e::ReadFile(out / "DATA" / "DIRS.DAT");
  ASSERT_EQ(dirs.size(), 12u * 141);
  for (std::size_t k = 0; k < 12; ++k) {
    const std::string fn = TextAt(dirs, k * 141 + 41, 9);
    EXPECT_EQ(U16At(dirs, k * 141 + 137), 0) << fn;
    // Pads the number to five digits: k = 8 gives DIR00009 and k = 9 gives DIR00010.
    EXPECT_EQ(fn, "DIR000" + std::string(k < 9 ? "0" : "") + std::to_string(k + 1));
    const std::string d = e2e::ReadFile(out / "DATA" / (fn + ".DIR"));
    ASSERT_EQ(d.size(), 4u * 144) << fn;
    EXPECT_EQ(U32At(d, 140), 3u) << fn;
  }
}

}  // namespace
