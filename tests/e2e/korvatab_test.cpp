// End-to-end tests of KORVATAB: the bytes of VANTRIX.DAT, the screen text, the quiet marker, failed runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <system_error>

#include "tests/support/e2e.h"

namespace {

namespace fs = std::filesystem;

// The record layout, written out here independently of the program: seven text fields a record.
constexpr size_t kRecSize = 51;
constexpr size_t kRecs = 14;
constexpr size_t kOffsets[7] = {0, 4, 17, 23, 29, 42, 45};
constexpr size_t kWidths[7] = {4, 13, 6, 6, 13, 3, 6};

// Standard output when it is not a terminal: the sharp s arrives as UTF-8.
const std::string kBanner =
    "\nVantrix v17\xC3\x9F" "1 <> Cullmor v1.20 <> Renuvo v1.10 <> VANTRIX.DAT creator\n";
const std::string kSummary =
    "\r\n13 archivers are supported by this VANTRIX.DAT file.\r\n"
    "\n\rDone creating new VANTRIX.DAT file!\r\n";

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The expected table, made once by the program and checked field by field (tests/data/README.md).
std::string ExpectedTable() { return ReadFile(fs::path(TESTDATA_DIR) / "expected" / "VANTRIX.DAT"); }

void ExpectTableBytes(const std::string& actual) {
  const std::string expected = ExpectedTable();
  ASSERT_EQ(expected.size(), 714u);
  EXPECT_EQ(actual.size(), expected.size());
  size_t mismatches = 0;
  for (size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
    if (actual[i] == expected[i]) continue;
    if (mismatches++ < 5) {
      ADD_FAILURE() << "byte " << i << " (record " << i / kRecSize << ", offset " << i % kRecSize << "): got "
                    << static_cast<int>(static_cast<unsigned char>(actual[i])) << ", want "
                    << static_cast<int>(static_cast<unsigned char>(expected[i]));
    }
  }
  EXPECT_EQ(mismatches, 0u);
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

std::set<std::string> Entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Each field of each record of the expected table holds a text ended by a NUL within the field's
// width, and zeros after it; the header's last field counts the archivers between its signs.
TEST(KorvatabTable, EveryFieldOfTheExpectedTableIsATextEndedWithinItsWidth) {
  const std::string table = ExpectedTable();
  ASSERT_EQ(table.size(), kRecs * kRecSize);
  for (size_t r = 0; r < kRecs; ++r)
    for (size_t f = 0; f < 7; ++f) {
      SCOPED_TRACE(testing::Message() << "record " << r << ", field " << f);
      const std::string field = table.substr(r * kRecSize + kOffsets[f], kWidths[f]);
      const size_t end = field.find('\0');
      ASSERT_NE(end, std::string::npos);
      EXPECT_EQ(field.find_first_not_of('\0', end), std::string::npos);
    }
  EXPECT_EQ(table.substr(kOffsets[6], 5), ">" + std::to_string(kRecs - 1) + "<" + std::string(1, '\0'));
}

class KorvatabRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    for (;;) {
      std::ostringstream name;
      name << "korvatab_test_" << std::hex << rd() << rd();
      base_ = fs::temp_directory_path() / name.str();
      if (fs::create_directory(base_)) break;
    }
    fs::permissions(base_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    dir_ = base_ / "run";
    fs::create_directory(dir_);
  }

  void TearDown() override {
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(base_, ec))
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(base_, ec);
  }

  // Runs the program in dir_ after the shell commands in `setup` (or under a pseudo-terminal via
  // `script`, or as an ordinary user) and collects what it left.
  void Run(const std::string& setup = "", bool terminal = false, bool ordinary_user = false) {
    std::string program = Quoted(KORVATAB_BIN);
    if (terminal) program = "script -qec " + program + " /dev/null";
    if (ordinary_user) program = e2e::AsOrdinaryUser(program);
    std::string cmd = "cd " + Quoted(dir_) + " && (" + setup + "exec " + program + ") >" + Quoted(base_ / "out") +
                      " 2>" + Quoted(base_ / "err") + " </dev/null; echo $? >" + Quoted(base_ / "rc");
    ASSERT_NE(std::system(cmd.c_str()), -1);
    std::istringstream rc(ReadFile(base_ / "rc"));
    status_ = -1;
    rc >> status_;
    out_ = ReadFile(base_ / "out");
    err_ = ReadFile(base_ / "err");
  }

  fs::path base_, dir_;
  int status_ = -1;
  std::string out_, err_;
};

struct GoodCase {
  const char* name;
  bool quiet;       // "$.$" present
  const char* old;  // contents of an old writable VANTRIX.DAT, or null
};

void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }

class KorvatabWrites : public KorvatabRun, public ::testing::WithParamInterface<GoodCase> {};

TEST_P(KorvatabWrites, WholeTableAndScreenText) {
  const GoodCase& c = GetParam();
  std::set<std::string> want_entries = {"VANTRIX.DAT"};
  if (c.quiet) {
    WriteFile(dir_ / "$.$", "");
    want_entries.insert("$.$");
  }
  if (c.old) WriteFile(dir_ / "VANTRIX.DAT", c.old);

  ASSERT_NO_FATAL_FAILURE(Run());
  EXPECT_EQ(status_, 0);
  EXPECT_EQ(out_, c.quiet ? std::string() : kBanner + kSummary);
  EXPECT_EQ(err_, "");
  ExpectTableBytes(ReadFile(dir_ / "VANTRIX.DAT"));
  EXPECT_EQ(Entries(dir_), want_entries);
}

const std::string kLongOld(1000, 'x');

INSTANTIATE_TEST_SUITE_P(Cases, KorvatabWrites,
                         ::testing::Values(GoodCase{"Fresh", false, nullptr},
                                           GoodCase{"Quiet", true, nullptr},
                                           GoodCase{"ReplacesLongerOld", false, kLongOld.c_str()},
                                           GoodCase{"QuietReplacesShortOld", true, "old"}),
                         [](const auto& info) { return std::string(info.param.name); });

// WriteError: no byte may be written to any file (file size limit 0), so the table's write fails.
enum class Obstacle { ReadOnlyTable, TableIsDirectory, ReadOnlyFolder, WriteError };

struct BadCase {
  const char* name;
  Obstacle obstacle;
  bool quiet;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class KorvatabFails : public KorvatabRun, public ::testing::WithParamInterface<BadCase> {};

TEST_P(KorvatabFails, ExitsOneAndLeavesFolderAsItWas) {
  const BadCase& c = GetParam();
  const fs::path table = dir_ / "VANTRIX.DAT";
  const std::string old = "old table\r\n";
  std::string setup;
  if (c.quiet) WriteFile(dir_ / "$.$", "");
  switch (c.obstacle) {
    case Obstacle::WriteError:
      WriteFile(table, old);
      setup = "ulimit -f 0; trap '' XFSZ; ";
      break;
    case Obstacle::ReadOnlyTable:
      WriteFile(table, old);
      fs::permissions(table, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      break;
    case Obstacle::TableIsDirectory:
      fs::create_directory(table);
      WriteFile(table / "inside", old);
      break;
    case Obstacle::ReadOnlyFolder:
      // Root writes into any folder: the program runs as an ordinary user whose folder it is.
      ASSERT_NO_FATAL_FAILURE(e2e::GiveToOrdinaryUser(dir_));
      fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
      break;
  }
  const std::set<std::string> before = Entries(dir_);

  ASSERT_NO_FATAL_FAILURE(Run(setup, false, c.obstacle == Obstacle::ReadOnlyFolder));
  EXPECT_EQ(status_, 1);
  if (c.obstacle != Obstacle::WriteError) {  // there, standard output cannot be written either
    EXPECT_EQ(out_, c.quiet ? std::string() : kBanner);
    EXPECT_EQ(err_, "");
  }
  EXPECT_EQ(Entries(dir_), before);
  switch (c.obstacle) {
    case Obstacle::WriteError:
      EXPECT_EQ(ReadFile(table), old);
      break;
    case Obstacle::ReadOnlyTable:
      EXPECT_EQ(ReadFile(table), old);
      EXPECT_EQ(fs::status(table).permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      break;
    case Obstacle::TableIsDirectory:
      EXPECT_TRUE(fs::is_directory(table));
      EXPECT_EQ(Entries(table), std::set<std::string>{"inside"});
      EXPECT_EQ(ReadFile(table / "inside"), old);
      break;
    case Obstacle::ReadOnlyFolder:
      EXPECT_FALSE(fs::exists(table));
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, KorvatabFails,
                         ::testing::Values(BadCase{"ReadOnlyTable", Obstacle::ReadOnlyTable, false},
                                           BadCase{"QuietReadOnlyTable", Obstacle::ReadOnlyTable, true},
                                           BadCase{"TableIsDirectory", Obstacle::TableIsDirectory, false},
                                           BadCase{"ReadOnlyFolder", Obstacle::ReadOnlyFolder, false},
                                           BadCase{"WriteError", Obstacle::WriteError, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KorvatabRun, ClearsTheScreenOnlyOnATerminal) {
  ASSERT_EQ(std::system("command -v script >/dev/null 2>&1"), 0)
      << "no `script` for a pseudo-terminal: tools/install-deps.sh installs it";
  ASSERT_NO_FATAL_FAILURE(Run("", true));
  EXPECT_EQ(status_, 0);
  // The terminal turns each line feed into CR LF; the clear sequence comes first.
  EXPECT_EQ(out_.substr(0, 9), "\x1b[2J\x1b[H\r\n");
  EXPECT_NE(out_.find("Vantrix v17\xC3\x9F" "1 <> Cullmor"), std::string::npos);
  EXPECT_NE(out_.find("13 archivers are supported"), std::string::npos);
  ExpectTableBytes(ReadFile(dir_ / "VANTRIX.DAT"));

  ASSERT_NO_FATAL_FAILURE(Run());
  EXPECT_EQ(out_.find('\x1b'), std::string::npos);
}

}  // namespace
