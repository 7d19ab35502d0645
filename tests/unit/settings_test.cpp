// VANTRIX.INI: number conversion, the reading rules, the defaults and the editor's reader and writer.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/settings.h"
#include "tests/support/e2e.h"
#include "tools/bbs_writer.h"

namespace {

namespace fs = std::filesystem;

// The default file's 20 lines.
std::vector<std::string> DefaultLines() {
  // Line n of the file sits at index n - 1: the revision at 0, the reserved number at 1, the two
  // names at 2 and 3, the log flag at 4, the ports at 5 to 8, ten more flags at 9 to 18 and the
  // GIF resolution at 19. The tests change single lines by these positions.
  return {"1030", "0", "VANTRIX.INC", "VANTRIX.LST", "1", "1016", "760", "1000", "744", "0",
          "0",    "0", "0",           "0",           "0", "0",    "0",   "0",    "0",   "0"};
}

// The last line gets an end too, so a test that wants a file without a final line end has to trim
// it afterwards.
std::string Join(const std::vector<std::string>& lines, const std::string& end) {
  std::string s;
  for (const std::string& l : lines) s += l + end;
  return s;
}

// Lines 1-20 read from a CR LF file built of `lines`.
IniRec ReadLines(const std::vector<std::string>& lines) {
  // The record does not pass through SetDefaults, so the values the tests check are not prepared
  // here.
  IniRec ini;
  ApplyIniLines(ini, ReadIniLines(Join(lines, "\r\n")));
  return ini;
}

// The ports are the hexadecimal forms of the decimal lines above: 0x3F8 is 1016, 0x2F8 is 760.
// RevisionDate is left out, and a caller that cares about it checks it itself.
void ExpectDefaults(const IniRec& ini) {
  EXPECT_EQ(ini.COM[0], 0x3F8);
  EXPECT_EQ(ini.COM[1], 0x2F8);
  EXPECT_EQ(ini.COM[2], 0x3E8);
  EXPECT_EQ(ini.COM[3], 0x2E8);
  EXPECT_EQ(ini.ReservedNumber, 0u);
  EXPECT_EQ(ini.IFile, "VANTRIX.INC");
  EXPECT_EQ(ini.OutFile, "VANTRIX.LST");
  EXPECT_TRUE(ini.OkLogEntry);
  for (bool flag : {ini.Quiet, ini.Share, ini.FileBBS, ini.Verbatum, ini.HighASCII, ini.WWIV, ini.Extended,
                    ini.LongForm, ini.Xistance, ini.GetRealSize})
    EXPECT_FALSE(flag);
  EXPECT_EQ(ini.GIFresolution, 0);
}

TEST(AtoL, ConvertsLikeCAtol) {
  struct Case {
    std::string text;
    int32_t value;
  };
  // Leading white space is skipped, one sign is taken, and digits count until the first other
  // character. So "0x3F8" stops at the x and gives 0, while "- 5" and "--5" find no digit right
  // after the sign and give 0 as well.
  const Case cases[] = {
      {"1030", 1030},
      {"1030\n", 1030},
      {"   1030", 1030},
      {"\t\v\f\r 1030", 1030},
      {"1030 and more", 1030},
      {"1030abc", 1030},
      {"-1", -1},
      {"+17", 17},
      {"-0", 0},
      {"", 0},
      {"\n", 0},
      {"abc", 0},
      {"- 5", 0},
      {"--5", 0},
      {"+-5", 0},
      {"0x3F8", 0},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"1 2", 1},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(AtoL(k.text), k.value) << "text \"" << k.text << "\"";
  }
}

TEST(IniReadingRules, FlagsTakeTheLowestBit) {
  struct Case {
    const char* line;
    bool on;
  };
  // The text is converted first and then only bit 0 counts: 2 is binary 10 and so off, 3 is 11 and
  // on. In two's complement -1 has every bit set and is on, -2 ends in 0 and is off. Text without
  // a number converts to 0, which is off.
  const Case cases[] = {{"0", false}, {"1", true}, {"2", false}, {"3", true},  {"-1", true},
                        {"4", false}, {"", false}, {"x", false}, {" 1 ", true}, {"-2", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    // Every flag line (5 and 10 to 19) holds the value; the neighbours stay at their defaults.
    for (int n : {5, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}) {
      SCOPED_TRACE(n);
      std::vector<std::string> lines = DefaultLines();
      lines[static_cast<size_t>(n - 1)] = k.line;
      IniRec ini = ReadLines(lines);
      const bool flags[] = {ini.OkLogEntry, ini.Quiet,    ini.Share,    ini.FileBBS,
                            ini.Verbatum,   ini.HighASCII, ini.WWIV,     ini.Extended,
                            ini.LongForm,   ini.Xistance,  ini.GetRealSize};
      const int line_of_flag[] = {5, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
      for (size_t f = 0; f < 11; ++f) {
        bool expected = line_of_flag[f] == n ? k.on : line_of_flag[f] == 5;
        EXPECT_EQ(flags[f], expected) << "flag of line " << line_of_flag[f];
      }
    }
  }
}

TEST(IniReadingRules, GifResolutionKeepsFiveBits) {
  struct Case {
    const char* line;
    int value;
  };
  // The value is taken modulo 32: 32 leaves 0, 33 leaves 1, and -1, with all bits set, leaves 31.
  const Case cases[] = {{"0", 0}, {"1", 1}, {"7", 7}, {"31", 31}, {"32", 0}, {"33", 1}, {"-1", 31}, {"", 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    std::vector<std::string> lines = DefaultLines();
    lines[19] = k.line;
    IniRec ini = ReadLines(lines);
    EXPECT_EQ(ini.GIFresolution, k.value);
    EXPECT_FALSE(ini.GetRealSize);
  }
}

TEST(IniReadingRules, PortsAreDecimalAndSixteenBits) {
  struct Case {
    const char* line;
    int16_t value;
  };
  // The low 16 bits are kept and read as signed: 40000 becomes 40000 - 65536 = -25536, and 65536
  // becomes 0. Hexadecimal is not understood, so "3F8" stops at the F and gives 3.
  const Case cases[] = {{"1016", 1016}, {"0x3F8", 0},      {"3F8", 3},    {"-1", -1},
                        {"65536", 0},   {"40000", -25536}, {" 760 ", 760}, {"", 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    for (int port = 0; port < 4; ++port) {
      std::vector<std::string> lines = DefaultLines();
      lines[static_cast<size_t>(5 + port)] = k.line;
      IniRec ini = ReadLines(lines);
      const int16_t defaults[] = {1016, 760, 1000, 744};
      // The three ports that were not changed must keep their defaults, so a value stored in the
      // wrong slot shows up.
      for (int p = 0; p < 4; ++p) EXPECT_EQ(ini.COM[p], p == port ? k.value : defaults[p]) << "COM" << p + 1;
    }
  }
}

TEST(IniReadingRules, ReservedNumberKeepsAllThirtyTwoBits) {
  struct Case {
    const char* line;
    uint32_t value;
  };
  // The text is signed but the field is unsigned, so negative numbers wrap by 4294967296: -1 is
  // held as 4294967295. The same bits come out as -1 again when the file text is made.
  const Case cases[] = {{"0", 0u}, {"123456789", 123456789u}, {"-1", 4294967295u}, {"-2147483648", 2147483648u}};
  for (const Case& k : cases) {
    std::vector<std::string> lines = DefaultLines();
    lines[1] = k.line;
    EXPECT_EQ(ReadLines(lines).ReservedNumber, k.value) << k.line;
  }
}

TEST(IniReadingRules, NameLinesKeepEverythingBeforeTheLineEnd) {
  struct Case {
    std::string line;
    std::string name;
  };
  // Unlike the number lines, names are not trimmed: blanks at either end belong to the name. The
  // longest name here is 78 characters, which still fits one read together with its line feed.
  const Case cases[] = {
      {"MY.INC   ", "MY.INC   "},
      {"  LEAD.INC", "  LEAD.INC"},
      {"C:\\BBS\\LISTS\\ALL.LST", "C:\\BBS\\LISTS\\ALL.LST"},
      {"", ""},
      {"A\rB", "A"},  // a lone CR ends the name too
      {std::string(78, 'N'), std::string(78, 'N')},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    std::vector<std::string> lines = DefaultLines();
    // Both name lines get the same text, so one pass covers IFile and OutFile.
    lines[2] = k.line;
    lines[3] = k.line;
    std::vector<std::string> read = ReadIniLines(Join(lines, "\r\n"));
    // The count has to be checked first, because a name split over two reads would move all later
    // lines down by one.
    ASSERT_EQ(read.size(), 20u);
    IniRec ini;
    ApplyIniLines(ini, read);
    EXPECT_EQ(ini.IFile, k.name);
    EXPECT_EQ(ini.OutFile, k.name);
    EXPECT_TRUE(ini.OkLogEntry);  // line 5 is still line 5
  }
}

TEST(IniReadingRules, ReadsTakeAtMostSeventyNineCharacters) {
  struct Case {
    size_t name_length;
    size_t line_count;
  };
  // The line feed counts towards the 79. A name of 78 fits with it in one read; 79 fills a read
  // and leaves the line feed as a line of its own, making 21. With 157 the second read takes 78
  // and the line feed, still 21, but 158 fills two reads and the line feed becomes the 22nd.
  const Case cases[] = {{77, 20}, {78, 20}, {79, 21}, {157, 21}, {158, 22}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name_length);
    std::vector<std::string> lines = DefaultLines();
    lines[2] = std::string(k.name_length, 'X');
    std::vector<std::string> read = ReadIniLines(Join(lines, "\r\n"));
    EXPECT_EQ(read.size(), k.line_count);
  }
  std::vector<std::string> lines = DefaultLines();
  lines[2] = std::string(79, 'X');
  std::vector<std::string> read = ReadIniLines(Join(lines, "\r\n"));
  // Stops the test before the indexing below could run past the end.
  ASSERT_GE(read.size(), 5u);
  EXPECT_EQ(read[1], "0\n");
  EXPECT_EQ(read[2], std::string(79, 'X'));
  EXPECT_EQ(read[3], "\n");
  // The second name has moved from index 3 to index 4, pushed down by the leftover line feed.
  EXPECT_EQ(read[4], "VANTRIX.LST\n");
}

TEST(IniReadingRules, LineEnds) {
  // CR LF is one line end; a last line without one still counts; a Ctrl-Z ends the text.
  EXPECT_EQ(ReadIniLines("1\r\n2\r\n3"), (std::vector<std::string>{"1\n", "2\n", "3"}));
  // The bare line feed ends the first line, so the CR LF after it is an empty second line and not
  // part of the same end.
  EXPECT_EQ(ReadIniLines("1\n\r\n"), (std::vector<std::string>{"1\n", "\n"}));
  // The literal is in two pieces because a hex escape takes every hex digit that follows, and the
  // 2 would otherwise become part of it.
  EXPECT_EQ(ReadIniLines("1\r\n\x1A" "2\r\n"), (std::vector<std::string>{"1\n"}));
  // Empty text gives no lines at all, not one empty line.
  EXPECT_EQ(ReadIniLines(""), std::vector<std::string>{});
}

TEST(IniDefaults, SetDefaultsResetsEveryField) {
  IniRec ini;
  // Each field first gets a value other than its default, so a field that SetDefaults passes over
  // is found. A new field in the record needs a line here too.
  ini.RevisionDate = 1;
  ini.COM[2] = 5;
  ini.ReservedNumber = 99;
  ini.IFile = "X";
  ini.OutFile = "Y";
  ini.OkLogEntry = false;
  ini.Quiet = ini.Share = ini.FileBBS = ini.Verbatum = ini.HighASCII = ini.WWIV = true;
  ini.Extended = ini.LongForm = ini.Xistance = ini.GetRealSize = true;
  ini.GIFresolution = 31;
  SetDefaults(ini);
  EXPECT_EQ(ini.RevisionDate, 1030);
  ExpectDefaults(ini);
}

TEST(IniDefaults, FileTextByteForByte) {
  IniRec ini;
  SetDefaults(ini);
  // The text has bare line feeds; the CR LF pairs appear only in the file that
  // EditorWriteConfigFile leaves on disk.
  EXPECT_EQ(IniFileText(ini),
            "1030\n0\nVANTRIX.INC\nVANTRIX.LST\n1\n1016\n760\n1000\n744\n"
            "0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n");
}

TEST(IniDefaults, FileTextOfOtherValues) {
  IniRec ini;
  SetDefaults(ini);
  ini.RevisionDate = 1029;  // line 1 is always 1030
  ini.ReservedNumber = 4294967295u;
  ini.IFile = "IN FILE ";
  ini.OutFile = "C:\\OUT.LST";
  ini.OkLogEntry = false;
  ini.COM[0] = -1;
  ini.COM[3] = 0;
  ini.Share = true;
  ini.WWIV = true;
  ini.GetRealSize = true;
  ini.GIFresolution = 7;
  EXPECT_EQ(IniFileText(ini),
            "1030\n-1\nIN FILE \nC:\\OUT.LST\n0\n-1\n760\n1000\n0\n"
            "0\n1\n0\n0\n0\n1\n0\n0\n0\n1\n7\n");
}

// Runs each test in a fresh folder made the current one, and goes back afterwards.
class EditorSettingsFile : public ::testing::Test {
 protected:
  // The editor's reader and writer are given no path and work on VANTRIX.INI in the current
  // folder, so each test has to stand in its own.
  void SetUp() override {
    saved_ = fs::current_path();
    fs::current_path(dir_.path());
  }
  // Fixture members are destroyed only after TearDown, so the process has left the folder before
  // dir_ goes.
  void TearDown() override { fs::current_path(saved_); }

  void Write(const std::string& bytes) { bbswriter::WriteFile(dir_ / "VANTRIX.INI", bytes); }
  std::string OnDisk() { return e2e::ReadFile(dir_ / "VANTRIX.INI"); }
  bool Exists() { return e2e::Exists(dir_ / "VANTRIX.INI"); }

  // Reads into a record that holds non-default marks, so an untouched record can be told.
  IniRec ReadMarked() {
    IniRec ini;
    SetDefaults(ini);
    ini.ReservedNumber = 4242;
    ini.Quiet = true;
    ini.IFile = "MARK.INC";
    // Logged lines are added to log_, which is not emptied here; a test that reads several files
    // clears it before each.
    EditorReadConfigFile(ini, [this](const std::string& line) { log_.push_back(line); });
    return ini;
  }
  void ExpectMarked(const IniRec& ini) {
    EXPECT_EQ(ini.ReservedNumber, 4242u);
    EXPECT_TRUE(ini.Quiet);
    EXPECT_EQ(ini.IFile, "MARK.INC");
  }

  e2e::TempDir dir_;
  fs::path saved_;
  std::vector<std::string> log_;
};

TEST_F(EditorSettingsFile, DefaultsRoundTrip) {
  IniRec ini;
  SetDefaults(ini);
  ASSERT_TRUE(EditorWriteConfigFile(ini));
  EXPECT_EQ(OnDisk(),
            "1030\r\n0\r\nVANTRIX.INC\r\nVANTRIX.LST\r\n1\r\n1016\r\n760\r\n1000\r\n744\r\n"
            "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");

  // This record skips SetDefaults and is filled from the file just written.
  IniRec back;
  back.RevisionDate = 1030;
  EditorReadConfigFile(back, [this](const std::string& line) { log_.push_back(line); });
  EXPECT_TRUE(log_.empty());
  ExpectDefaults(back);
  EXPECT_TRUE(Exists());
}

TEST_F(EditorSettingsFile, AcceptedFiles) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::vector<std::string> lead = DefaultLines(), trail = DefaultLines(), wrap = DefaultLines(),
                           long_name = DefaultLines();
  lead[0] = "  1030";
  trail[0] = "1030 rev";
  wrap[0] = "66566";  // 1030 + 65536: the same 16 bits
  // With its line feed this is exactly 79 characters, the longest line that still counts as one.
  long_name[2] = std::string(78, 'L');
  std::string no_last_end = Join(DefaultLines(), "\r\n");
  no_last_end.resize(no_last_end.size() - 2);
  const Case cases[] = {
      {"leading blanks", Join(lead, "\r\n")},
      {"text after the number", Join(trail, "\r\n")},
      {"16-bit revision", Join(wrap, "\r\n")},
      {"78-character name", Join(long_name, "\r\n")},
      {"no line end on line 20", no_last_end},
      {"bare line feeds", Join(DefaultLines(), "\n")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    log_.clear();
    Write(k.bytes);
    IniRec ini = ReadMarked();
    EXPECT_TRUE(log_.empty());
    // The marks 4242, Quiet and MARK.INC must be gone, which shows that the file's values were
    // applied.
    EXPECT_EQ(ini.ReservedNumber, 0u);
    EXPECT_FALSE(ini.Quiet);
    EXPECT_EQ(ini.IFile, k.what == std::string("78-character name") ? std::string(78, 'L') : "VANTRIX.INC");
    EXPECT_TRUE(Exists());
  }
}

// The length is checked before the revision: a file that is both old and too long logs only the
// length message. A rejected file changes none of the marks in the record.
TEST_F(EditorSettingsFile, RejectedFilesAreDeleted) {
  const std::string kLength = "VANTRIX.INI is of an incorrect length - recreating now.";
  const std::string kOld = "VANTRIX.INI is out of date... resetting.";
  struct Case {
    const char* what;
    std::string bytes;
    std::string log;
  };
  std::vector<std::string> old = DefaultLines(), empty_first = DefaultLines(), long_name = DefaultLines();
  old[0] = "1029";
  // An empty line converts to 0, which is not 1030, so it counts as an old revision.
  empty_first[0] = "";
  // One character too many for a single read, so the file of 20 lines is read as 21 and fails on
  // its length.
  long_name[3] = std::string(79, 'L');
  std::vector<std::string> nineteen = DefaultLines();
  nineteen.pop_back();
  std::vector<std::string> old_and_long = old;
  old_and_long.push_back("");
  const Case cases[] = {
      {"21 lines", Join(DefaultLines(), "\r\n") + "\r\n", kLength},
      {"19 lines", Join(nineteen, "\r\n"), kLength},
      {"empty file", "", kLength},
      {"79-character name", Join(long_name, "\r\n"), kLength},
      {"revision 1029", Join(old, "\r\n"), kOld},
      {"empty line 1", Join(empty_first, "\r\n"), kOld},
      {"old and too long", Join(old_and_long, "\r\n"), kLength},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    log_.clear();
    Write(k.bytes);
    IniRec ini = ReadMarked();
    EXPECT_EQ(log_, std::vector<std::string>{k.log});
    ExpectMarked(ini);
    // The reader only deletes; a new file appears when the editor writes one.
    EXPECT_FALSE(Exists());
  }
}

TEST_F(EditorSettingsFile, UnreadableFile) {
  // A folder under the file's name exists but cannot be read as a file, which leads to the third
  // message.
  fs::create_directory(dir_ / "VANTRIX.INI");
  IniRec ini = ReadMarked();
  EXPECT_EQ(log_, std::vector<std::string>{"VANTRIX.INI found -- but it is corrupted, recreating now!"});
  ExpectMarked(ini);
}

TEST_F(EditorSettingsFile, ValuesSurviveAReadAndAWrite) {
  bbswriter::IniValues v;
  v.ReservedNumber = -123456;
  v.IFile = "SOME.INC  ";
  v.OutFile = "D:\\LISTS\\ALL.LST";
  v.OkLogEntry = 0;
  v.COM = {1016, 0, -5, 744};
  v.Quiet = 1;
  v.Extended = 1;
  v.GIFresolution = 7;
  const std::string file = bbswriter::IniText(v);
  Write(file);
  IniRec ini;
  SetDefaults(ini);
  EditorReadConfigFile(ini, [this](const std::string& line) { log_.push_back(line); });
  EXPECT_TRUE(log_.empty());
  // Held as 4294967296 - 123456 = 4294843840, and written back below as -123456.
  EXPECT_EQ(ini.ReservedNumber, static_cast<uint32_t>(-123456));
  EXPECT_EQ(ini.GIFresolution, 7);
  EXPECT_EQ(ini.IFile, "SOME.INC  ");
  EXPECT_EQ(ini.COM[2], -5);

  // With the first file gone, the bytes compared next can only come from the editor's writer.
  fs::remove(dir_ / "VANTRIX.INI");
  ASSERT_TRUE(EditorWriteConfigFile(ini));
  EXPECT_EQ(OnDisk(),
            "1030\r\n-123456\r\nSOME.INC  \r\nD:\\LISTS\\ALL.LST\r\n0\r\n1016\r\n0\r\n-5\r\n744\r\n"
            "1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n7\r\n");

  // "Load defaults" clears the reserved number.
  SetDefaults(ini);
  ASSERT_TRUE(EditorWriteConfigFile(ini));
  // Nine bytes cover the first two lines: six for 1030 and three for 0, line ends included.
  EXPECT_EQ(OnDisk().substr(0, 9), "1030\r\n0\r\n");
}

TEST_F(EditorSettingsFile, WriteReplacesAnOldFile) {
  // The new file is 93 bytes, shorter than this text, so an overwrite that did not cut the file
  // would leave a tail behind.
  Write("old contents that are longer than the new file ................................"
        "................................................................................");
  IniRec ini;
  SetDefaults(ini);
  ini.Verbatum = true;
  ASSERT_TRUE(EditorWriteConfigFile(ini));
  EXPECT_EQ(OnDisk(),
            "1030\r\n0\r\nVANTRIX.INC\r\nVANTRIX.LST\r\n1\r\n1016\r\n760\r\n1000\r\n744\r\n"
            "0\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
}

TEST_F(EditorSettingsFile, WriteFailureIsReported) {
  // A folder in the file's place cannot be replaced.
  fs::create_directories(dir_ / "VANTRIX.INI" / "inside");
  IniRec ini;
  SetDefaults(ini);
  EXPECT_FALSE(EditorWriteConfigFile(ini));
  EXPECT_TRUE(fs::is_directory(dir_ / "VANTRIX.INI"));
  // The iterator does not go into subfolders, so the folder VANTRIX.INI is the one entry expected
  // and "inside" is not counted.
  size_t entries = 0;
  for (const auto& e : fs::directory_iterator(dir_.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1u) << "a temporary file was left behind";
}

}  // namespace
