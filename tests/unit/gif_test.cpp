// The GIF resolution note from a file's header and logical screen descriptor.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/run_log.h"
#include "lister/gif.h"
#include "lister/log.h"
#include "tests/support/e2e.h"
#include "tools/bbs_writer.h"

namespace {

namespace fs = std::filesystem;

// Small files are written to a scratch folder and given to GetGIFres, and both of its results are
// compared: the returned note and the bytes it left in the log. ReadBytes writes the picture and
// goes on to Read, which opens a fresh log, makes the call and reads the log back. A usable header
// gives a note and an empty log; a failure gives "!!!" and one ERR line. The last test sets up its
// own log because it needs entries turned off.
struct Outcome {
  std::string note;
  std::string log;  // the log file's bytes
};

class GifRes : public ::testing::Test {
 protected:
  // GetGIFres on `path` with a log file in the scratch folder.
  Outcome Read(const fs::path& path) {
    const fs::path log = dir_ / "VANTRIX.LOG";
    // Cases in one test share the folder, so the log of the case before must go or its lines would
    // be compared again. Removing a file that does not exist is no error.
    fs::remove(log);
    RunLog run_log(kListerLog);
    EXPECT_TRUE(run_log.Open(log.string()));
    Outcome o;
    o.note = GetGIFres(run_log, path.string());
    EXPECT_TRUE(run_log.ok());
    // Closed before reading back, so the comparison does not depend on when the log writes out its
    // lines.
    run_log.Close();
    o.log = e2e::ReadFile(log);
    return o;
  }
  Outcome ReadBytes(const std::string& bytes) {
    const fs::path file = dir_ / "PICTURE.GIF";
    bbswriter::WriteFile(file, bytes);
    return Read(file);
  }

  e2e::TempDir dir_;
};

TEST_F(GifRes, NoteFromTheHeader) {
  struct Case {
    std::string bytes;
    const char* note;
  };
  // The low three bits of the last argument give the colours as 2 to the power of bits + 1: 0xF7
  // has 7, so 256; 0x03 has 3, so 16. 0x80 and 0x00 both give 2, as the top bit plays no part.
  const Case cases[] = {
      {bbswriter::GifHeader("GIF87a", 640, 480, 0xF7), "(640x480 -- 256 colors)"},
      {bbswriter::GifHeader("GIF89a", 640, 480, 0xF7), "(640x480 -- 256 colors)"},
      {bbswriter::GifHeader("GIF89a", 320, 200, 0x80), "(320x200 -- 2 colors)"},
      {bbswriter::GifHeader("GIF89a", 320, 200, 0x00), "(320x200 -- 2 colors)"},
      {bbswriter::GifHeader("GIF87a", 320, 200, 0x03), "(320x200 -- 16 colors)"},
      {bbswriter::GifHeader("GIF87a", 1, 1, 0x7E), "(1x1 -- 128 colors)"},
      {bbswriter::GifHeader("GIF87a", 0, 0, 0x01), "(0x0 -- 4 colors)"},
      {bbswriter::GifHeader("GIF87a", 32768, 40000, 0xF7), "(32768x40000 -- 256 colors)"},
      {bbswriter::GifHeader("GIF87a", 65535, 65534, 0x00), "(65535x65534 -- 2 colors)"},
      // Bytes after the descriptor are not read.
      {bbswriter::GifHeader("GIF87a", 800, 600, 0x05) + "\x2Crest of the picture", "(800x600 -- 64 colors)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.note);
    Outcome o = ReadBytes(k.bytes);
    EXPECT_EQ(o.note, k.note);
    EXPECT_EQ(o.log, "");
  }
}

TEST_F(GifRes, BytesPastTheEndReadAsFF) {
  struct Case {
    std::string bytes;
    const char* note;
  };
  // Numbers are low byte first: 80 02 is 0x0280, 640. With only E0 of the height present it reads
  // as 0xFFE0, 65504. The explicit length 11 keeps the final zero byte, which a plain literal
  // would lose, giving 256 colors.
  const Case cases[] = {
      {"GIF89a", "(65535x65535 -- 256 colors)"},
      {"GIF87a\x80\x02", "(640x65535 -- 256 colors)"},
      {"GIF87a\x80\x02\xE0", "(640x65504 -- 256 colors)"},  // height's high byte missing
      {std::string("GIF87a\x80\x02\xE0\x01", 10), "(640x480 -- 256 colors)"},
      {std::string("GIF87a\x80\x02\xE0\x01\x00", 11), "(640x480 -- 2 colors)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.note);
    Outcome o = ReadBytes(k.bytes);
    EXPECT_EQ(o.note, k.note);
    EXPECT_EQ(o.log, "");
  }
}

TEST_F(GifRes, NotAGifFile) {
  // The signature must match exactly, case included, and a file too short to hold it, even an
  // empty one, counts as not a GIF.
  const std::string cases[] = {
      bbswriter::GifHeader("gif89a", 640, 480, 0xF7),
      bbswriter::GifHeader("GIF88a", 640, 480, 0xF7),
      bbswriter::GifHeader("GIF87A", 640, 480, 0xF7),
      "GIF87",
      "",
      "\x89PNG\r\n\x1A\n",
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes);
    Outcome o = ReadBytes(bytes);
    EXPECT_EQ(o.note, "!!!");
    EXPECT_EQ(o.log, "ERR: " + (dir_ / "PICTURE.GIF").string() + " is not a GIF file!\r\n");
  }
}

TEST_F(GifRes, FileThatCannotBeOpened) {
  const fs::path missing = dir_ / "MISSING.GIF";
  Outcome o = Read(missing);
  EXPECT_EQ(o.note, "!!!");
  EXPECT_EQ(o.log, "ERR: Could not open " + missing.string() + " to get GIF resolution\r\n");

  // A folder exists but must be reported like a missing file, not as a bad signature.
  const fs::path folder = dir_ / "FOLDER.GIF";
  fs::create_directory(folder);
  o = Read(folder);
  EXPECT_EQ(o.note, "!!!");
  EXPECT_EQ(o.log, "ERR: Could not open " + folder.string() + " to get GIF resolution\r\n");
}

TEST_F(GifRes, NoLogLineWhenLoggingIsOff) {
  bbswriter::WriteFile(dir_ / "BAD.GIF", "gif89a");
  RunLog log(kListerLog);
  log.SetEntries(false);
  ASSERT_TRUE(log.Open((dir_ / "VANTRIX.LOG").string()));
  EXPECT_EQ(GetGIFres(log, (dir_ / "BAD.GIF").string()), "!!!");
  ASSERT_TRUE(log.ok());
  log.Close();
  EXPECT_EQ(e2e::ReadFile(dir_ / "VANTRIX.LOG"), "");
}

}  // namespace
