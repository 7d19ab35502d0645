// bbs_writer_test.cpp: record encodings of the BBS writer, and runs of the mkbbs generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tools/bbs_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t U32At(const std::string& b, std::size_t off) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b.at(off))) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b.at(off + 1))) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b.at(off + 2))) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b.at(off + 3))) << 24;
}

std::uint16_t U16At(const std::string& b, std::size_t off) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b.at(off)) |
                                    static_cast<unsigned char>(b.at(off + 1)) << 8);
}

// Text of a field up to its NUL.
std::string TextAt(const std::string& b, std::size_t off, std::size_t width) {
  std::string s = b.substr(off, width);
  return s.substr(0, s.find('\0'));
}

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("bbswriter_test_" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const std::string kDefaultIni =
    "1030\r\n0\r\nVANTRIX.INC\r\nVANTRIX.LST\r\n1\r\n1016\r\n760\r\n1000\r\n744\r\n"
    "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n";

TEST(BbsWriterDirectory, FieldsAtTheirOffsets) {
  bbswriter::DirectoryRec d;
  d.name = "Games";
  d.filename = "GAMES";
  d.path = "C:\\FILES\\GAMES\\";
  d.dsl = 0x2A;
  d.age = 0x15;
  d.dar = 0x1234;
  d.maxfiles = 0xFFFE;
  d.mask = 0x0040;
  d.type = 0xBEEF;
  const std::string b = bbswriter::EncodeDirectory(d);
  ASSERT_EQ(b.size(), 141u);
  EXPECT_EQ(b.substr(0, 6), "Games\0"s);
  EXPECT_EQ(b.substr(6, 35), std::string(35, '\0'));
  EXPECT_EQ(b.substr(41, 9), "GAMES\0\0\0\0"s);
  EXPECT_EQ(b.substr(50, 16), "C:\\FILES\\GAMES\\\0"s);
  EXPECT_EQ(b.substr(66, 65), std::string(65, '\0'));
  EXPECT_EQ(b.substr(131, 10), "\x2A\x15\x34\x12\xFE\xFF\x40\x00\xEF\xBE"s);
}

TEST(BbsWriterUploads, FieldsAtTheirOffsets) {
  bbswriter::UploadsRec u;
  u.filename = "ABC     .ZIP";
  u.description = "A \x03" "3colour description";
  u.date = "03/07/96";
  u.upby = "THE SYSOP #1";
  u.filetype = 0x07;
  u.numdloads = 0xFFFF;
  u.ownersys = 0x0102;
  u.ownerusr = 0x0304;
  u.mask = 0x0506;
  u.daten = 0x11223344;
  u.numbytes = 120000;  // 0x0001D4C0
  const std::string b = bbswriter::EncodeUploads(u);
  ASSERT_EQ(b.size(), 144u);
  EXPECT_EQ(b.substr(0, 13), "ABC     .ZIP\0"s);
  EXPECT_EQ(b.substr(13, 23), "A \x03" "3colour description\0"s);
  EXPECT_EQ(b.substr(72, 9), "03/07/96\0"s);
  EXPECT_EQ(b.substr(81, 13), "THE SYSOP #1\0"s);
  EXPECT_EQ(b.substr(127, 17), "\x07\xFF\xFF\x02\x01\x04\x03\x06\x05\x44\x33\x22\x11\xC0\xD4\x01\x00"s);
}

TEST(BbsWriterUploads, HeaderAndWholeFile) {
  EXPECT_EQ(bbswriter::DirHeader(0x01020304), std::string(140, '\0') + "\x04\x03\x02\x01"s);
  std::vector<bbswriter::UploadsRec> recs(3);
  recs[2].filename = "LAST    .TXT";
  const std::string f = bbswriter::DirFile(recs);
  ASSERT_EQ(f.size(), 4u * 144);
  EXPECT_EQ(f.substr(140, 4), "\x03\x00\x00\x00"s);
  EXPECT_EQ(f.substr(3 * 144, 13), "LAST    .TXT\0"s);
}

TEST(BbsWriterText, CutAndFullWidth) {
  struct Case {
    bool full;
    std::size_t width;
    std::string in;
    std::string expected;
  };
  const Case cases[] = {
      {false, 9, "ABCDEFGHIJ", "ABCDEFGH\0"s},
      {false, 9, "ABCDEFGH", "ABCDEFGH\0"s},
      {false, 9, "AB", "AB\0\0\0\0\0\0\0"s},
      {false, 1, "X", "\0"s},
      {true, 9, "ABCDEFGHIJ", "ABCDEFGHI"},
      {true, 9, "AB", "AB       "},
      {true, 13, "ABC     .ZIP", "ABC     .ZIP "},
  };
  for (const Case& c : cases) {
    std::string buf(c.width + 4, '#');
    const bbswriter::Field f{2, c.width};
    if (c.full) {
      bbswriter::PutFullText(buf, f, c.in);
    } else {
      bbswriter::PutText(buf, f, c.in);
    }
    EXPECT_EQ(buf, "##" + c.expected + "##") << c.in << " width " << c.width;
  }
}

TEST(BbsWriterText, LongDirectoryNameKeepsFortyCharacters) {
  bbswriter::DirectoryRec d;
  d.name = std::string(40, 'N') + "XYZ";
  const std::string b = bbswriter::EncodeDirectory(d);
  EXPECT_EQ(b.substr(0, 41), std::string(40, 'N') + '\0');
  EXPECT_EQ(b[41], '\0');
}

TEST(BbsWriterBytes, OutsideTheBufferThrows) {
  std::string buf(4, '\0');
  EXPECT_THROW(bbswriter::PutU32(buf, 1, 0), std::out_of_range);
  EXPECT_THROW(bbswriter::PutText(buf, bbswriter::Field{2, 3}, "A"), std::out_of_range);
  EXPECT_NO_THROW(bbswriter::PutU32(buf, 0, 0xA1B2C3D4));
  EXPECT_EQ(buf, "\xD4\xC3\xB2\xA1"s);
}

TEST(BbsWriterConfig, FieldsAtTheirOffsets) {
  bbswriter::ConfigRec c;
  c.datadir = "D:\\BBS\\DATA\\";
  c.systemname = "Vantrix Demo BBS";
  c.systemphone = "555-555-0100";
  c.sysopname = "The SysOp";
  c.systemnumber = 0x0A0B;
  c.req_ratio = 1.0f;
  c.sl[1].ability = 0xCAFEBABE;
  c.arcs[0].arca = "PKZIP -a";
  c.userreclen = -2;
  c.max_dirs = 0x0200;
  c.sysconfig1 = 0x01020304;
  const std::string b = bbswriter::EncodeConfig(c);
  ASSERT_EQ(b.size(), 5660u);
  EXPECT_EQ(b.substr(0, 204), std::string(204, '\0'));
  EXPECT_EQ(b.substr(204, 13), "D:\\BBS\\DATA\\\0"s);
  EXPECT_EQ(b.substr(772, 17), "Vantrix Demo BBS\0"s);
  EXPECT_EQ(b.substr(823, 13), "555-555-0100\0"s);
  EXPECT_EQ(b.substr(836, 10), "The SysOp\0"s);
  EXPECT_EQ(b.substr(954, 2), "\x0B\x0A"s);
  EXPECT_EQ(b.substr(988, 4), "\x00\x00\x80\x3F"s);
  EXPECT_EQ(b.substr(996 + 14 + 10, 4), "\xBE\xBA\xFE\xCA"s);
  EXPECT_EQ(b.substr(4811 + 4, 9), "PKZIP -a\0"s);
  EXPECT_EQ(b.substr(5313, 2), "\xFE\xFF"s);
  EXPECT_EQ(b.substr(5632, 2), "\x00\x02"s);
  EXPECT_EQ(b.substr(5637, 4), "\x04\x03\x02\x01"s);
  EXPECT_EQ(b.substr(5641), std::string(19, '\0'));
}

TEST(BbsWriterExt, EntryIndexAndText) {
  const std::string text = bbswriter::ExtText({"First line", "Second line"});
  EXPECT_EQ(text, "First line\r\nSecond line\r\n\0"s);
  const std::string e = bbswriter::EncodeExt({"ABC     .ZIP", text, std::nullopt});
  ASSERT_EQ(e.size(), 15u + 26);
  EXPECT_EQ(e.substr(0, 15), "ABC     .ZIP\0\x1A\x00"s);
  EXPECT_EQ(e.substr(15), text);
  EXPECT_EQ(bbswriter::ExtText({}), "\0"s);
}

TEST(BbsWriterExt, ExplicitAndOversizedLength) {
  const std::string e = bbswriter::EncodeExt({"X       .   ", "ab", std::int16_t{-1}});
  EXPECT_EQ(e, "X       .   \0\xFF\xFF" "ab"s);
  EXPECT_THROW(bbswriter::EncodeExt({"X", std::string(32768, 'a'), std::nullopt}), std::length_error);
  EXPECT_EQ(bbswriter::EncodeExt({"X", std::string(32767, 'a'), std::nullopt}).substr(13, 2), "\xFF\x7F"s);
}

TEST(BbsWriterNames, AlignedName) {
  const std::pair<std::string, std::string> cases[] = {
      {"ABC.ZIP", "ABC     .ZIP"},  {"abc.zip", "ABC     .ZIP"},  {"README", "README  .   "},
      {"ABCDEFGHIJ.Z", "ABCDEFGH.Z  "}, {"A.B.C", "A       .B.C"}, {"ABC     .ZIP", "ABC     .ZIP"},
      {"GAMES123.LZHX", "GAMES123.LZH"}, {"", "        .   "},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(bbswriter::AlignedName(in), out) << in;
}

TEST(BbsWriterIni, DefaultsAndChangedLines) {
  EXPECT_EQ(bbswriter::IniText(), kDefaultIni);
  bbswriter::IniValues v;
  v.RevisionDate = 1029;
  v.IFile = "SOME.INC ";
  v.COM[3] = -1;
  v.Extended = 1;
  v.GIFresolution = 7;
  EXPECT_EQ(bbswriter::IniText(v),
            "1029\r\n0\r\nSOME.INC \r\nVANTRIX.LST\r\n1\r\n1016\r\n760\r\n1000\r\n-1\r\n"
            "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n7\r\n");
}

TEST(BbsWriterFiles, IncGifAndSizedFiles) {
  EXPECT_EQ(bbswriter::IncText({"DIR00001", "sysop"}), "DIR00001\r\nsysop\r\n");
  EXPECT_EQ(bbswriter::GifHeader("GIF89a", 640, 480, 0xF7), "GIF89a\x80\x02\xE0\x01\xF7\x00\x00"s);
  EXPECT_EQ(bbswriter::GifHeader("GIF", 0x8001, 1, 0), "GIF\0\0\0\x01\x80\x01\x00\x00\x00\x00"s);
  TempDir tmp;
  const fs::path p = tmp.path() / "A" / "B" / "PIC.GIF";
  bbswriter::WriteSizedFile(p, 120000, "GIF87a");
  EXPECT_EQ(fs::file_size(p), 120000u);
  EXPECT_EQ(Slurp(p).substr(0, 8), "GIF87a\0\0"s);
  bbswriter::WriteFile(p, "xy");
  EXPECT_EQ(Slurp(p), "xy");
  EXPECT_THROW(bbswriter::WriteFile(tmp.path() / "A", "folder"), std::runtime_error);
}

TEST(BbsWriterTestdata, RealDirsDatHoldsWholeRecords) {
  const fs::path p = fs::path(TESTDATA_DIR) / "wwiv5-board-DIRS.DAT";
  ASSERT_TRUE(fs::exists(p)) << p;
  EXPECT_EQ(fs::file_size(p), 42u * 141);
}

TEST(BbsWriterWwiv5, JsonStringsAndConvertedAccess) {
  EXPECT_EQ(bbswriter::JsonString("plain"), "\"plain\"");
  EXPECT_EQ(bbswriter::JsonString("C:\\WWIV \"x\"\x03" "1\n"), "\"C:\\\\WWIV \\\"x\\\"\\u00031\\u000a\"");
  EXPECT_EQ(bbswriter::JsonString("Caf\u00e9"), "\"Caf\u00e9\"");
  struct Case {
    std::uint8_t dsl, age;
    std::uint16_t dar;
    const char* acs;
  };
  const Case cases[] = {
      {0, 0, 0, ""},
      {50, 0, 0, "user.dsl >= 50"},
      {0, 18, 0, "user.age >= 18"},
      {0, 0, 0x0002, "user.dar == 'B'"},
      {255, 21, 0x8001, "user.dsl >= 255 && user.age >= 21 && user.dar == 'A' && user.dar == 'P'"},
  };
  for (const Case& c : cases) EXPECT_EQ(bbswriter::ConvertedAcs(c.dsl, c.age, c.dar), c.acs) << c.acs;
}

TEST(BbsWriterWwiv5, ConfigAndDirsJsonText) {
  bbswriter::Wwiv5Config c;
  c.systemname = "Name";
  c.sysopname = "Op";
  c.systemphone = "555";
  const std::string config = bbswriter::ConfigJson(c);
  EXPECT_TRUE(config.starts_with("{\n    \"version\": 1,\n    \"config\": {\n")) << config;
  for (const char* member : {"\"datadir\": \"data/\",", "\"systemname\": \"Name\",", "\"sysopname\": \"Op\",",
                             "\"systemphone\": \"555\",", "\"max_dirs\": 64,", "\"autoval\": ["})
    EXPECT_NE(config.find(member), std::string::npos) << member;

  EXPECT_EQ(bbswriter::DirsJson({}), "{\n    \"dirs\": []\n}\n");
  bbswriter::Wwiv5Dir a;
  a.name = "New";
  a.filename = "new";
  a.path = "files/new/";
  a.acs = "user.dsl >= 5";
  a.area_tag = "NEW";
  bbswriter::Wwiv5Dir b;
  b.name = "Old";
  b.dsl = 7;
  b.age = 8;
  b.dar = 9;
  b.maxfiles = 65535;
  const std::string dirs = bbswriter::DirsJson({a, b});
  const std::size_t second = dirs.find("\"name\": \"Old\"");
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(dirs.find("\"acs\": \"user.dsl >= 5\","), second);
  EXPECT_LT(dirs.find("\"area_tag\": \"NEW\""), second);
  EXPECT_EQ(dirs.find("\"acs\"", second), std::string::npos) << "the older form has numbers instead";
  EXPECT_NE(dirs.find("\"dsl\": 7,\n            \"age\": 8,\n            \"dar\": 9,", second), std::string::npos);
  EXPECT_NE(dirs.find("\"maxfiles\": 65535,", second), std::string::npos);
  EXPECT_TRUE(dirs.ends_with("        }\n    ]\n}\n")) << dirs;
}

// ---- The generator.

int RunMkbbs(const std::string& args, const fs::path& log) {
  const std::string cmd = "'" MKBBS_BIN "' " + args + " >'" + log.string() + "' 2>&1";
  return std::system(cmd.c_str());
}

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::string StoredToDisk(const std::string& stored) {
  std::string s;
  for (char ch : stored) {
    if (ch != ' ') s += ch;
  }
  return s;
}

TEST(Mkbbs, SizesSpecialDirectoriesAndDeterminism) {
  TempDir tmp;
  const fs::path a = tmp.path() / "a", b = tmp.path() / "b", c = tmp.path() / "c";
  const std::string opts = " --seed 7 --dirs 9 --files 11";
  ASSERT_EQ(RunMkbbs(Quoted(a) + opts, tmp.path() / "a.log"), 0) << Slurp(tmp.path() / "a.log");
  ASSERT_EQ(RunMkbbs(Quoted(b) + opts, tmp.path() / "b.log"), 0) << Slurp(tmp.path() / "b.log");
  ASSERT_EQ(RunMkbbs(Quoted(c) + " --seed 8 --dirs 9 --files 11", tmp.path() / "c.log"), 0);

  const std::string dirs = Slurp(a / "DATA" / "DIRS.DAT");
  ASSERT_EQ(dirs.size(), 9u * 141);
  EXPECT_EQ(Slurp(b / "DATA" / "DIRS.DAT"), dirs);
  EXPECT_NE(Slurp(c / "DATA" / "DIRS.DAT"), dirs);
  EXPECT_EQ(TextAt(dirs, 41, 9), "DIR00001");
  EXPECT_EQ(TextAt(dirs, 50, 81), "FILES\\DIR00001\\");
  EXPECT_EQ(TextAt(dirs, 5 * 141 + 41, 9), "dir00006");
  EXPECT_EQ(U16At(dirs, 6 * 141 + 137), 0x0040);  // DIR00007 on CD-ROM
  EXPECT_EQ(U16At(dirs, 0 * 141 + 137), 0);
  for (std::size_t k = 0; k < 9; ++k) {
    EXPECT_EQ(TextAt(dirs, k * 141, 41).substr(0, 10), "Directory ") << k;
    EXPECT_EQ(U16At(dirs, k * 141 + 139), 0) << k;
  }

  EXPECT_FALSE(fs::exists(a / "DATA" / "DIR00002.DIR"));
  EXPECT_EQ(fs::file_size(a / "DATA" / "DIR00003.DIR"), 100u);
  for (const char* name : {"DIR00001", "DIR00004", "DIR00005", "DIR00006", "DIR00007", "DIR00008", "DIR00009"}) {
    const std::string d = Slurp(a / "DATA" / (std::string(name) + ".DIR"));
    EXPECT_EQ(d.size(), 12u * 144) << name;
    EXPECT_EQ(Slurp(b / "DATA" / (std::string(name) + ".DIR")), d) << name;
    EXPECT_EQ(Slurp(b / "DATA" / (std::string(name) + ".EXT")), Slurp(a / "DATA" / (std::string(name) + ".EXT")))
        << name;
    EXPECT_NE(Slurp(c / "DATA" / (std::string(name) + ".DIR")), d) << name;
    const std::uint32_t count = U32At(d, 140);
    if (std::string(name) == "DIR00004") {
      EXPECT_EQ(count, 0u);
    } else if (std::string(name) == "DIR00005") {
      EXPECT_GT(count, 11u);
    } else {
      EXPECT_EQ(count, 11u) << name;
    }
  }

  EXPECT_EQ(Slurp(a / "VANTRIX.INI"), kDefaultIni);
  EXPECT_EQ(Slurp(a / "VANTRIX.INC"),
            "DIR00001\r\nDIR00002\r\nDIR00003\r\nDIR00004\r\nDIR00005\r\ndir00006\r\nDIR00007\r\n"
            "DIR00008\r\nDIR00009\r\n");
  const std::string cfg = Slurp(a / "CONFIG.DAT");
  ASSERT_EQ(cfg.size(), 5660u);
  EXPECT_EQ(cfg.substr(204, 6), "DATA\\\0"s);
  EXPECT_EQ(cfg.substr(772, 17), "Vantrix Demo BBS\0"s);
  EXPECT_EQ(cfg.substr(823, 13), "555-555-0100\0"s);
  EXPECT_EQ(cfg.substr(836, 10), "The SysOp\0"s);
}

TEST(Mkbbs, FileRecordsStayAwayFromAgeCutoffs) {
  TempDir tmp;
  const fs::path out = tmp.path() / "bbs";
  ASSERT_EQ(RunMkbbs(Quoted(out) + " --seed 3 --dirs 10 --files 60 --time 1500000000 --no-files",
                     tmp.path() / "log"),
            0);
  EXPECT_FALSE(fs::exists(out / "FILES"));
  std::size_t seen = 0;
  for (const auto& entry : fs::directory_iterator(out / "DATA")) {
    if (entry.path().extension() != ".DIR" || fs::file_size(entry.path()) < 144) continue;
    const std::string d = Slurp(entry.path());
    for (std::size_t off = 144; off + 144 <= d.size(); off += 144) {
      const std::int64_t age = 1500000000LL - U32At(d, off + 136);
      const std::int64_t day = 86400;
      EXPECT_TRUE((age >= day && age <= 10 * day) || (age >= 60 * day && age <= 3000 * day))
          << entry.path() << " record " << off / 144 << " age " << age;
      const std::string date = TextAt(d, off + 72, 9);
      EXPECT_EQ(date.size(), 8u);
      EXPECT_EQ(date[2], '/');
      EXPECT_EQ(date[5], '/');
      EXPECT_EQ(d[off + 8], '.');
      ++seen;
    }
  }
  EXPECT_EQ(seen, 8u * 60);  // DIR00002 and DIR00003 hold no records
}

TEST(Mkbbs, FeatureDirectoryRecordsAndFiles) {
  TempDir tmp;
  const fs::path out = tmp.path() / "bbs";
  ASSERT_EQ(RunMkbbs(Quoted(out) + " --dirs 8 --files 10", tmp.path() / "log"), 0);
  const std::string d = Slurp(out / "DATA" / "DIR00008.DIR");
  ASSERT_EQ(d.size(), 11u * 144);
  auto name = [&d](std::size_t rec) { return TextAt(d, rec * 144, 13); };
  EXPECT_EQ(name(5).substr(8), ".GIF");
  EXPECT_EQ(name(8).substr(8), ".GIF");
  EXPECT_EQ(name(6), name(7));
  EXPECT_EQ(U16At(d, 9 * 144 + 128), 65535);
  EXPECT_EQ(U32At(d, 10 * 144 + 140), 120000u);

  const fs::path files = out / "FILES" / "DIR00008";
  EXPECT_EQ(Slurp(files / StoredToDisk(name(5))).substr(0, 11), "GIF89a\x80\x02\xE0\x01\xF7"s);
  const std::string broken = Slurp(files / StoredToDisk(name(8))).substr(0, 6);
  EXPECT_NE(broken, "GIF87a");
  EXPECT_NE(broken, "GIF89a");
  EXPECT_EQ(fs::file_size(files / StoredToDisk(name(8))), U32At(d, 8 * 144 + 140));
  EXPECT_EQ(fs::file_size(files / StoredToDisk(name(10))), 120000u);

  // .EXT: index of 15 bytes, text of lines ended by CR LF and a final NUL.
  const std::string e = Slurp(out / "DATA" / "DIR00008.EXT");
  std::vector<std::pair<std::string, std::string>> entries;
  for (std::size_t at = 0; at + 15 <= e.size();) {
    const std::size_t len = U16At(e, at + 13);
    ASSERT_LE(at + 15 + len, e.size());
    entries.emplace_back(TextAt(e, at, 13), e.substr(at + 15, len));
    at += 15 + len;
  }
  auto count = [&entries](const std::string& n) {
    std::size_t k = 0;
    for (const auto& en : entries) k += en.first == n ? 1 : 0;
    return k;
  };
  std::string lower2 = name(2);
  for (char& ch : lower2) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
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
        longest = std::max(longest, p - start);
        start = p + 2;
      }
      EXPECT_GT(longest, 80u);
    }
  }
}

TEST(Mkbbs, DriveLowerCaseDiskAndHalfInclusion) {
  TempDir tmp;
  const fs::path out = tmp.path() / "bbs";
  ASSERT_EQ(RunMkbbs(Quoted(out) + " --dirs 5 --files 4 --drive q --lower-case-disk --include-half",
                     tmp.path() / "log"),
            0)
      << Slurp(tmp.path() / "log");
  const std::string cfg = Slurp(out / "CONFIG.DAT");
  EXPECT_EQ(TextAt(cfg, 204, 81), "Q:\\DATA\\");
  const std::string dirs = Slurp(out / "data" / "dirs.dat");
  ASSERT_EQ(dirs.size(), 5u * 141);
  EXPECT_EQ(TextAt(dirs, 41, 9), "DIR00001");
  EXPECT_EQ(TextAt(dirs, 50, 81), "Q:\\FILES\\DIR00001\\");
  EXPECT_EQ(fs::file_size(out / "data" / "dir00001.dir"), 5u * 144);
  const std::string d = Slurp(out / "data" / "dir00001.dir");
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
    EXPECT_NE(std::find(expected.begin(), expected.end(), n), expected.end()) << n;
    ++on_disk;
  }
  EXPECT_GE(on_disk, 1u);
  EXPECT_FALSE(fs::exists(out / "FILES"));
  EXPECT_EQ(Slurp(out / "VANTRIX.INC"), "DIR00001\r\nDIR00003\r\nDIR00005\r\n");
}

TEST(Mkbbs, RefusesBadArgumentsAndUsedFolders) {
  TempDir tmp;
  const fs::path out = tmp.path() / "bbs";
  const char* bad[] = {"--bogus",         "--dirs x",  "--dirs",     "--ext 101",
                       "--ext-lines 6-3", "--drive 12", "--time 5", "--seed 1 --no-files=1"};
  for (const char* args : bad) {
    EXPECT_NE(RunMkbbs(Quoted(out) + " " + args, tmp.path() / "log"), 0) << args;
    EXPECT_FALSE(fs::exists(out)) << args;
  }
  EXPECT_NE(RunMkbbs("--dirs 2", tmp.path() / "log"), 0);

  ASSERT_EQ(RunMkbbs(Quoted(out) + " --dirs 3 --files 2", tmp.path() / "log"), 0);
  bbswriter::WriteFile(out / "FILES" / "STALE" / "OLD.TXT", "old");
  EXPECT_NE(RunMkbbs(Quoted(out) + " --dirs 2 --files 2", tmp.path() / "log"), 0);
  EXPECT_EQ(fs::file_size(out / "DATA" / "DIRS.DAT"), 3u * 141);
  ASSERT_EQ(RunMkbbs(Quoted(out) + " --dirs 2 --files 2 --force", tmp.path() / "log"), 0);
  EXPECT_EQ(fs::file_size(out / "DATA" / "DIRS.DAT"), 2u * 141);
  EXPECT_FALSE(fs::exists(out / "FILES" / "STALE"));
}

TEST(Mkbbs, BenchHasNoSpecialDirectories) {
  TempDir tmp;
  const fs::path out = tmp.path() / "bbs";
  ASSERT_EQ(RunMkbbs(Quoted(out) + " --bench --dirs 12 --files 3 --no-files", tmp.path() / "log"), 0);
  const std::string dirs = Slurp(out / "DATA" / "DIRS.DAT");
  ASSERT_EQ(dirs.size(), 12u * 141);
  for (std::size_t k = 0; k < 12; ++k) {
    const std::string fn = TextAt(dirs, k * 141 + 41, 9);
    EXPECT_EQ(U16At(dirs, k * 141 + 137), 0) << fn;
    EXPECT_EQ(fn, "DIR000" + std::string(k < 9 ? "0" : "") + std::to_string(k + 1));
    const std::string d = Slurp(out / "DATA" / (fn + ".DIR"));
    ASSERT_EQ(d.size(), 4u * 144) << fn;
    EXPECT_EQ(U32At(d, 140), 3u) << fn;
  }
}

}  // namespace
