// The record encodings of the BBS writer that mkbbs and the tests share, byte by byte.
#include <gtest/gtest.h>

#include <cstdint>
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

// Compares the bytes and texts that the bbswriter encoders return with literals written out by
// hand, so a field that moves, changes width or changes byte order fails here. The record tests
// fill a struct, encode it, check the total size with ASSERT because substr throws past the end,
// and then compare slices at fixed offsets. The other tests cover padding and cutting, bounds,
// names, the .INI and JSON texts, and files written to a temporary folder. Expected strings with
// zero bytes need the s suffix, since a plain literal would end at its first NUL.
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
  // The name takes 41 bytes, the filename 9, the path 81 and the numbers 10, which makes 141.
  ASSERT_EQ(b.size(), 141u);
  EXPECT_EQ(b.substr(0, 6), "Games\0"s);
  // The unused rest of a text field must be zero: "Games" and its NUL fill 6 of the 41 bytes, so
  // 35 remain.
  EXPECT_EQ(b.substr(6, 35), std::string(35, '\0'));
  EXPECT_EQ(b.substr(41, 9), "GAMES\0\0\0\0"s);
  EXPECT_EQ(b.substr(50, 16), "C:\\FILES\\GAMES\\\0"s);
  EXPECT_EQ(b.substr(66, 65), std::string(65, '\0'));
  // One byte each for dsl and age, then four 16-bit numbers with the low byte first: dar 0x1234 is
  // stored as 34 12.
  EXPECT_EQ(b.substr(131, 10), "\x2A\x15\x34\x12\xFE\xFF\x40\x00\xEF\xBE"s);
}

TEST(BbsWriterUploads, FieldsAtTheirOffsets) {
  bbswriter::UploadsRec u;
  u.filename = "ABC     .ZIP";
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, the 3
  // and the c of "3colour" would become part of the escape.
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
  // One byte of filetype, four 16-bit numbers and two 32-bit ones make 17 bytes, which end the
  // record at 144. The last four are numbytes, 0x0001D4C0 as C0 D4 01 00.
  EXPECT_EQ(b.substr(127, 17), "\x07\xFF\xFF\x02\x01\x04\x03\x06\x05\x44\x33\x22\x11\xC0\xD4\x01\x00"s);
}

TEST(BbsWriterUploads, HeaderAndWholeFile) {
  // The header is as long as one record and keeps the count in its last four bytes, at offset 140,
  // where a record has numbytes.
  EXPECT_EQ(bbswriter::DirHeader(0x01020304), std::string(140, '\0') + "\x04\x03\x02\x01"s);
  std::vector<bbswriter::UploadsRec> recs(3);
  recs[2].filename = "LAST    .TXT";
  const std::string f = bbswriter::DirFile(recs);
  ASSERT_EQ(f.size(), 4u * 144);
  EXPECT_EQ(f.substr(140, 4), "\x03\x00\x00\x00"s);
  // The header takes the first 144 bytes, so recs[2] starts at 3 * 144 = 432.
  EXPECT_EQ(f.substr(3 * 144, 13), "LAST    .TXT\0"s);
}

TEST(BbsWriterText, CutAndFullWidth) {
  struct Case {
    bool full;
    std::size_t width;
    std::string in;
    std::string expected;
  };
  // PutText keeps the last byte of the width for a NUL and fills with zeros, so width 9 holds 8
  // characters and width 1 none. PutFullText uses the whole width and fills with spaces.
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
    // Two marker bytes on each side of the field show a write that goes past either end.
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
  // Offset 41 is the first byte of the filename field; the cut "XYZ" must not run into it.
  EXPECT_EQ(b[41], '\0');
}

TEST(BbsWriterBytes, OutsideTheBufferThrows) {
  std::string buf(4, '\0');
  // Four bytes from offset 1 would need a buffer of five.
  EXPECT_THROW(bbswriter::PutU32(buf, 1, 0), std::out_of_range);
  // The whole field is checked, not just the text: "A" and its NUL would fit, but bytes 2 to 4 do
  // not.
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
  // 1.0f is 0x3F800000 as an IEEE single, stored low byte first.
  EXPECT_EQ(b.substr(988, 4), "\x00\x00\x80\x3F"s);
  // The sl entries start at 996 and are 14 bytes long, with ability 10 bytes into each, so that of
  // sl[1] is at 1020.
  EXPECT_EQ(b.substr(996 + 14 + 10, 4), "\xBE\xBA\xFE\xCA"s);
  EXPECT_EQ(b.substr(4811 + 4, 9), "PKZIP -a\0"s);
  // A negative number is stored in two's complement: -2 is 0xFFFE, written FE FF.
  EXPECT_EQ(b.substr(5313, 2), "\xFE\xFF"s);
  EXPECT_EQ(b.substr(5632, 2), "\x00\x02"s);
  EXPECT_EQ(b.substr(5637, 4), "\x04\x03\x02\x01"s);
  EXPECT_EQ(b.substr(5641), std::string(19, '\0'));
}

TEST(BbsWriterExt, EntryIndexAndText) {
  const std::string text = bbswriter::ExtText({"First line", "Second line"});
  EXPECT_EQ(text, "First line\r\nSecond line\r\n\0"s);
  const std::string e = bbswriter::EncodeExt({"ABC     .ZIP", text, std::nullopt});
  // 13 bytes of name and 2 of length come before the text. The text is 12 + 13 bytes of lines with
  // their CR LF and one NUL, 26 or 0x1A.
  ASSERT_EQ(e.size(), 15u + 26);
  EXPECT_EQ(e.substr(0, 15), "ABC     .ZIP\0\x1A\x00"s);
  EXPECT_EQ(e.substr(15), text);
  EXPECT_EQ(bbswriter::ExtText({}), "\0"s);
}

TEST(BbsWriterExt, ExplicitAndOversizedLength) {
  // A length that is given is written as it stands, here -1 as FF FF before a text of two bytes;
  // without one, the text's own size is used.
  const std::string e = bbswriter::EncodeExt({"X       .   ", "ab", std::int16_t{-1}});
  EXPECT_EQ(e, "X       .   \0\xFF\xFF" "ab"s);
  // The length is a signed 16-bit number, so 32767 (FF 7F) is the largest text whose size can be
  // stored.
  EXPECT_THROW(bbswriter::EncodeExt({"X", std::string(32768, 'a'), std::nullopt}), std::length_error);
  EXPECT_EQ(bbswriter::EncodeExt({"X", std::string(32767, 'a'), std::nullopt}).substr(13, 2), "\xFF\x7F"s);
}

TEST(BbsWriterNames, AlignedName) {
  // The name is split at its first dot, put in capitals, and cut or padded to 8 and 3 characters.
  // "A.B.C" therefore has the extension "B.C", and a name already aligned comes back unchanged.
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
  // A signature shorter than six bytes is filled with NULs, so the width stays at offset 6.
  EXPECT_EQ(bbswriter::GifHeader("GIF", 0x8001, 1, 0), "GIF\0\0\0\x01\x80\x01\x00\x00\x00\x00"s);
  e2e::TempDir tmp;
  const fs::path p = tmp.path() / "A" / "B" / "PIC.GIF";
  // The folders A and B do not exist yet; the writer has to create them.
  bbswriter::WriteSizedFile(p, 120000, "GIF87a");
  EXPECT_EQ(fs::file_size(p), 120000u);
  EXPECT_EQ(e2e::ReadFile(p).substr(0, 8), "GIF87a\0\0"s);
  bbswriter::WriteFile(p, "xy");
  EXPECT_EQ(e2e::ReadFile(p), "xy");
  // "A" is a folder by now, so it cannot be opened as a file.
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
  // A zero value adds no condition. Each set bit of dar adds its own letter, counted from 'A' at
  // bit 0, so 0x8001 gives 'A' and 'P'.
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
  // If the text were missing, find would return npos, the largest size_t, and the comparison would
  // fail as well.
  EXPECT_LT(dirs.find("\"acs\": \"user.dsl >= 5\","), second);
  EXPECT_LT(dirs.find("\"area_tag\": \"NEW\""), second);
  // The search starts at the second entry's name, so the acs of the first entry is not found
  // again.
  EXPECT_EQ(dirs.find("\"acs\"", second), std::string::npos) << "the older form has numbers instead";
  EXPECT_NE(dirs.find("\"dsl\": 7,\n            \"age\": 8,\n            \"dar\": 9,", second), std::string::npos);
  EXPECT_NE(dirs.find("\"maxfiles\": 65535,", second), std::string::npos);
  EXPECT_TRUE(dirs.ends_with("        }\n    ]\n}\n")) << dirs;
}

}  // namespace
