// Decoding of CONFIG.DAT, DIRS.DAT, .DIR and .EXT records at their offsets, and WWIV dates.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/wwiv.h"
#include "lister/ext_index.h"
#include "lister/time_stamps.h"
#include "tools/bbs_writer.h"

namespace {

namespace bw = bbswriter;

// A view, not a copy: the pointer is good only while the string lives and is unchanged. The record
// decoders called with it take no length, so the string must hold a whole record.
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(ConfigRecord, UsedFieldsAtTheirOffsets) {
  bw::ConfigRec c;
  c.datadir = "C:\\WWIV\\DATA\\";
  c.systemname = "The Alcove";
  c.systemphone = "555-123-4567";
  c.sysopname = "Orlath";
  // Neighbours of the used fields, so a shifted offset reads the wrong text.
  c.dloadsdir = "C:\\WWIV\\DLOADS\\";
  c.gfilesdir = "C:\\WWIV\\GFILES\\";
  c.terminal = "TERM";
  c.executestr = "EXEC";
  std::string rec = bw::EncodeConfig(c);
  // The size is asserted first, since wrong offsets would make the field comparisons below
  // meaningless.
  ASSERT_EQ(rec.size(), 5660u);

  ConfigRec got = DecodeConfigRec(rec);
  EXPECT_EQ(got.datadir, "C:\\WWIV\\DATA\\");
  EXPECT_EQ(got.systemname, "The Alcove");
  EXPECT_EQ(got.systemphone, "555-123-4567");
  EXPECT_EQ(got.sysopname, "Orlath");
}

// A field that fills its width has no room for a NUL. A decoder that read on to the next NUL would
// return more than the 13 or 51 characters expected here.
TEST(ConfigRecord, TextFieldsWithoutNulKeepTheirWholeWidth) {
  std::string rec = bw::EncodeConfig(bw::ConfigRec{});
  const std::string phone = "1234567890123";  // 13 characters, the whole field
  bw::PutFullText(rec, bw::config::kSystemphone, phone);
  bw::PutFullText(rec, bw::config::kSysopname, std::string(51, 'S'));
  bw::PutFullText(rec, bw::config::kExecutestr, "NEXT");
  ConfigRec got = DecodeConfigRec(rec);
  EXPECT_EQ(got.systemphone, phone);
  EXPECT_EQ(got.sysopname, std::string(51, 'S'));
}

// A file cut short must decode as if the rest were zero bytes: fields wholly past the end come out
// empty, and a field cut in the middle keeps the characters that are there.
TEST(ConfigRecord, ShortFileReadsZeroFilled) {
  bw::ConfigRec c;
  c.datadir = "DATA\\";
  c.systemname = "A Long System Name";
  c.systemphone = "555-0000";
  c.sysopname = "Sysop";
  std::string full = bw::EncodeConfig(c);

  struct Case {
    size_t length;
    const char* datadir;
    const char* systemname;
    const char* systemphone;
    const char* sysopname;
  };
  // The lengths follow from the offsets. datadir starts at 204, so 206 bytes leave "DA";
  // systemname starts at 772, so 780 bytes leave the eight characters "A Long S"; sysopname starts
  // at 836, so 841 bytes end right after "Sysop". The last row is one byte short of a whole
  // record.
  const Case cases[] = {
      {0, "", "", "", ""},
      {206, "DA", "", "", ""},
      {780, "DATA\\", "A Long S", "", ""},  // cut inside systemname
      {841, "DATA\\", "A Long System Name", "555-0000", "Sysop"},  // sysopname ends the file, no NUL
      {5659, "DATA\\", "A Long System Name", "555-0000", "Sysop"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.length);
    std::string part = full.substr(0, k.length);
    ConfigRec got = DecodeConfigRec(part);
    EXPECT_EQ(got.datadir, k.datadir);
    EXPECT_EQ(got.systemname, k.systemname);
    EXPECT_EQ(got.systemphone, k.systemphone);
    EXPECT_EQ(got.sysopname, k.sysopname);
  }
}

// The surplus is all 'X', so a decoder that measured from the end of the data or read past the
// record would put text into fields that must stay empty.
TEST(ConfigRecord, BytesBeyondTheRecordAreIgnored) {
  std::string rec = bw::EncodeConfig(bw::ConfigRec{});
  rec += std::string(100, 'X');
  ConfigRec got = DecodeConfigRec(rec);
  EXPECT_EQ(got.datadir, "");
  EXPECT_EQ(got.sysopname, "");
}

// The numbers are chosen to expose wrong decoding: 0x8001 with its bytes swapped would be 0x0180,
// and 65535 or 0xFFFE read as signed 16-bit values would turn negative. dsl 200 does the same for
// a signed byte.
TEST(DirectoryRecord, EveryFieldAtItsOffset) {
  bw::DirectoryRec d;
  d.name = "Uploads";
  d.filename = "UPLOADS";
  d.path = "C:\\FILES\\UP\\";
  d.dsl = 200;
  d.age = 18;
  d.dar = 0x8001;
  d.maxfiles = 65535;
  d.mask = 0x0040;
  d.type = 0xFFFE;
  std::string rec = bw::EncodeDirectory(d);
  ASSERT_EQ(rec.size(), 141u);

  DirectoryRec got = DecodeDirectoryRec(Bytes(rec));
  EXPECT_EQ(got.name, "Uploads");
  EXPECT_EQ(got.filename, "UPLOADS");
  EXPECT_EQ(got.path, "C:\\FILES\\UP\\");
  EXPECT_EQ(got.dsl, 200);
  EXPECT_EQ(got.age, 18);
  EXPECT_EQ(got.dar, 0x8001);
  EXPECT_EQ(got.maxfiles, 65535u);
  EXPECT_EQ(got.mask, 0x0040);
  EXPECT_EQ(got.type, 0xFFFE);
}

// Built without the encoder, so an offset wrong in both encoder and decoder cannot cancel out. The
// text fields lie end to end: 41 bytes of name, 9 of filename from 41, 81 of path from 50, which
// puts dsl at 131. Words are stored low byte first, so 0x34 at 133 and 0x12 at 134 make 0x1234.
TEST(DirectoryRecord, HandBuiltBytes) {
  std::string rec(141, '\0');
  rec.replace(0, 3, "Dir");
  rec.replace(41, 4, "DATA");
  rec.replace(50, 3, "D:\\");
  rec[131] = '\x0A';
  rec[132] = '\x15';
  rec[133] = '\x34';  // dar 0x1234
  rec[134] = '\x12';
  rec[135] = '\xFF';  // maxfiles 0x01FF
  rec[136] = '\x01';
  rec[137] = '\x04';  // mask 0x0004
  rec[138] = '\x00';
  rec[139] = '\xFF';  // type 0xFFFF
  rec[140] = '\xFF';
  DirectoryRec got = DecodeDirectoryRec(Bytes(rec));
  EXPECT_EQ(got.name, "Dir");
  EXPECT_EQ(got.filename, "DATA");
  EXPECT_EQ(got.path, "D:\\");
  EXPECT_EQ(got.dsl, 10);
  EXPECT_EQ(got.age, 21);
  EXPECT_EQ(got.dar, 0x1234);
  EXPECT_EQ(got.maxfiles, 0x01FF);
  EXPECT_EQ(got.mask, 0x0004);
  EXPECT_EQ(got.type, 65535u);
}

TEST(DirectoryRecord, FullWidthTextFields) {
  std::string rec = bw::EncodeDirectory(bw::DirectoryRec{});
  bw::PutFullText(rec, bw::directory::kName, std::string(41, 'N'));
  bw::PutFullText(rec, bw::directory::kFilename, "ABCDEFGHI");
  bw::PutFullText(rec, bw::directory::kPath, std::string(81, 'P'));
  // Without this, dsl would be the zero byte that follows the path, and a decoder running over the
  // width would stop there by luck.
  rec[131] = 'x';  // dsl right after the path: must not join it
  DirectoryRec got = DecodeDirectoryRec(Bytes(rec));
  EXPECT_EQ(got.name, std::string(41, 'N'));
  EXPECT_EQ(got.filename, "ABCDEFGHI");
  EXPECT_EQ(got.path, std::string(81, 'P'));
  EXPECT_EQ(got.dsl, 'x');
}

TEST(UploadsRecord, EveryFieldAtItsOffset) {
  bw::UploadsRec u;
  u.filename = "ABC     .ZIP";
  // The literals are split because a hex escape takes all the hex digits after it: unsplit,
  // "\x031c" would be one escape instead of byte 3 followed by "1c".
  u.description = "A \x03" "1coloured\x03" "0 description";
  u.date = "03/07/96";
  u.upby = "Orlath #1";
  u.filetype = 7;
  u.numdloads = 65535;
  u.ownersys = 0x1234;
  u.ownerusr = 0x4321;
  u.mask = 0xABCD;
  // Both 32-bit values have the top bit set, so a signed read would show up as a negative number.
  u.daten = 0x80000001u;
  u.numbytes = 0xFFFFFFFFu;
  std::string rec = bw::EncodeUploads(u);
  ASSERT_EQ(rec.size(), 144u);

  UploadsRec got = DecodeUploadsRec(Bytes(rec));
  EXPECT_EQ(got.filename, "ABC     .ZIP");
  EXPECT_EQ(got.description, "A \x03" "1coloured\x03" "0 description");
  EXPECT_EQ(got.date, "03/07/96");
  EXPECT_EQ(got.upby, "Orlath #1");
  EXPECT_EQ(got.filetype, 7);
  EXPECT_EQ(got.numdloads, 65535u);
  EXPECT_EQ(got.ownersys, 0x1234);
  EXPECT_EQ(got.ownerusr, 0x4321);
  EXPECT_EQ(got.mask, 0xABCD);
  EXPECT_EQ(got.daten, 2147483649u);
  EXPECT_EQ(got.numbytes, 4294967295u);
}

// The texts are exactly as wide as their fields, 13, 59, 9 and 46 characters, so no NUL separates
// one from the next.
TEST(UploadsRecord, FullWidthTextFields) {
  std::string rec = bw::EncodeUploads(bw::UploadsRec{});
  bw::PutFullText(rec, bw::uploads::kFilename, "ABCDEFGH.ZIPX");
  bw::PutFullText(rec, bw::uploads::kDescription, std::string(59, 'd'));
  bw::PutFullText(rec, bw::uploads::kDate, "12/31/199");
  bw::PutFullText(rec, bw::uploads::kUpby, std::string(46, 'u'));
  UploadsRec got = DecodeUploadsRec(Bytes(rec));
  EXPECT_EQ(got.filename, "ABCDEFGH.ZIPX");
  EXPECT_EQ(got.description, std::string(59, 'd'));
  EXPECT_EQ(got.date, "12/31/199");
  EXPECT_EQ(got.upby, std::string(46, 'u'));
}

// The header has the same layout as a file's record, with the count kept in numbytes and the name
// left empty. Code that walks the records has to treat it apart from them.
TEST(UploadsRecord, HeaderHoldsTheFileCount) {
  std::string rec = bw::DirHeader(3);
  UploadsRec got = DecodeUploadsRec(Bytes(rec));
  EXPECT_EQ(got.numbytes, 3u);
  EXPECT_EQ(got.filename, "");
}

TEST(ExtRecord, NameAndSignedLength) {
  // The braces give the list a single element type, int16_t; plain numbers would be deduced as
  // int.
  for (int16_t len : {int16_t{0}, int16_t{12}, int16_t{32767}, int16_t{-1}, int16_t{-32768}}) {
    SCOPED_TRACE(len);
    // The length is encoded as given, although the description is empty, so lengths that match no
    // text can be tested. The decoder is then handed just the header part of the bytes.
    std::string bytes = bw::EncodeExt({"GAMES   .ZIP", "", len});
    ExtHeader got = DecodeExtHeader(std::string_view(bytes).substr(0, kExtDescSize));
    EXPECT_EQ(got.name, "GAMES   .ZIP");
    EXPECT_EQ(got.len, len);
  }
}

// The 13 name bytes run straight into the length, low byte first: 0x10 and 0x80 make 0x8010, which
// is 32784 unsigned and 32784 - 65536 = -32752 as the signed value expected.
TEST(ExtRecord, HandBuiltIndexWithFullWidthName) {
  std::string bytes = "ABCDEFGH.ZIPQ";  // 13 characters, no NUL
  bytes += '\x10';
  bytes += '\x80';  // len 0x8010
  ExtHeader got = DecodeExtHeader(bytes);
  EXPECT_EQ(got.name, "ABCDEFGH.ZIPQ");
  EXPECT_EQ(got.len, -32752);
}

TEST(TextFieldRule, StopsAtNulOrWidth) {
  struct Case {
    std::string bytes;
    size_t width;
    std::string expected;
  };
  // Rows with an embedded NUL pass an explicit length, because a string built from the bare
  // literal would stop at that NUL. The last row shows that bytes such as 0xFF and 0x01 are kept
  // and do not end the text.
  const Case cases[] = {
      {std::string("AB\0CD", 5), 5, "AB"},
      {std::string("\0ABCD", 5), 5, ""},
      {"ABCDE", 5, "ABCDE"},
      {"ABCDEFG", 5, "ABCDE"},
      {std::string("A\xFF\x01\0", 4), 4, "A\xFF\x01"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(TextField(Bytes(k.bytes), k.width), k.expected);
  }
}

TEST(WwivDates, DatenToDate) {
  // TZ=UTC: these are the seconds of UTC calendar times.
  struct Case {
    uint32_t daten;
    const char* text;
  };
  // The year is printed as two digits, so 2000 gives "00" and 2106 gives "06". The last two values
  // need unsigned handling: as signed 32-bit numbers they would fall before 1970, with 4294967295
  // becoming -1 and printing 12/31/69.
  const Case cases[] = {
      {826200000u, "03/07/96"},    // 1996-03-07 12:00:00
      {979516800u, "01/15/01"},    // 2001-01-15 00:00:00
      {946684799u, "12/31/99"},    // 1999-12-31 23:59:59
      {946684800u, "01/01/00"},    // 2000-01-01 00:00:00
      {1699920000u, "11/14/23"},   // 2023-11-14 00:00:00
      {0u, "01/01/70"},
      {2147483648u, "01/19/38"},   // 2038-01-19 03:14:08, above 2^31 - 1
      {4294967295u, "02/07/06"},   // 2106-02-07 06:28:15
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.daten);
    EXPECT_EQ(daten_to_date(k.daten), k.text);
  }
}

TEST(RealWwivData, DecodesABoardsDirsDat) {
  const std::filesystem::path file = std::filesystem::path(TESTDATA_DIR) / "wwiv5-board-DIRS.DAT";
  ASSERT_TRUE(std::filesystem::exists(file)) << file;
  std::ifstream in(file, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Whole records are counted; a partial one at the end would be dropped by the division.
  size_t count = data.size() / kDirectoryRecSize;
  // This has to stop the test on a mismatch, because the checks below index up to dirs[41].
  ASSERT_EQ(count, 42u);
  std::vector<DirectoryRec> dirs;
  for (size_t k = 0; k < count; ++k) dirs.push_back(DecodeDirectoryRec(Bytes(data) + k * kDirectoryRecSize));

  EXPECT_EQ(dirs[0].name, "Inbound");
  EXPECT_EQ(dirs[0].filename, "inbound");
  EXPECT_EQ(dirs[4].name, "Sysop");
  EXPECT_EQ(dirs[4].filename, "SYSOP");
  EXPECT_EQ(dirs[4].path, "DLOADS/SYSOP/");
  EXPECT_EQ(dirs[4].dsl, 100);
  EXPECT_EQ(dirs[4].type, 65535u);
  EXPECT_EQ(dirs[6].name, "Miscellaneous");
  EXPECT_EQ(dirs[6].mask, 0x0004);
  // The mask of 0x0004 is not zero, yet the CD-ROM bit must still read as clear, so the two bits
  // must not be confused.
  EXPECT_EQ(dirs[6].mask & kDirMaskCdrom, 0);
  EXPECT_EQ(dirs[5].maxfiles, 1000u);
  EXPECT_EQ(dirs[41].filename, "xenos");
  // A wrong record size would make the offsets drift from record to record, which tends to show as
  // empty or overlong names somewhere in the list.
  for (const DirectoryRec& d : dirs) {
    EXPECT_FALSE(d.name.empty());
    EXPECT_LE(d.filename.size(), 8u);
  }
}

}  // namespace
