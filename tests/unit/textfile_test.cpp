// Text files read line by line as a DOS text-mode stream gives them: read whole or block by block
// from a file, the pieces are the same, and a file is read only as far as its lines are asked for.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/textfile.h"
#include "tests/support/e2e.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> AllPieces(TextLineReader& reader) {
  std::vector<std::string> pieces;
  std::string piece;
  while (reader.Next(&piece)) pieces.push_back(piece);
  return pieces;
}

struct TextCase {
  const char* name;
  std::string text;
  size_t limit;
  std::vector<std::string> pieces;  // empty: only compared between the two ways of reading
};

TEST(TextLineReader, AFileReadByBlocksGivesThePiecesOfTheTextInMemory) {
  const size_t block = 1 << 16;
  const std::string a(block - 1, 'a');
  const std::vector<TextCase> cases = {
      {"crlf and lone cr", "one\r\ntwo\rthree\n\r\nfour", 79, {"one\n", "two\rthree\n", "\n", "four"}},
      {"ctrl-z ends the text", "one\r\n\x1A" "two\r\n", 79, {"one\n"}},
      {"cr before ctrl-z", "one\r\x1A", 79, {"one\r"}},
      {"long line in pieces", std::string(85, 'x') + "\r\n", 79, {std::string(79, 'x'), std::string(6, 'x') + "\n"}},
      {"limit 10", "0123456789ABC\r\n", 10, {"0123456789", "ABC\n"}},
      {"nul bytes kept", std::string("a\0b\r\n", 5), 79, {std::string("a\0b\n", 4)}},
      // A CR LF split between two blocks is still one line end; a CR last in a block, alone.
      {"cr lf across blocks", a + "\r\nnext", 79, {}},
      {"lone cr at a block's end", a + "\rnext", 79, {}},
      {"lf first in a block", std::string(block, 'b') + "\nnext", 79, {}},
      {"ctrl-z in the second block", std::string(block + 5, 'c') + "\x1A" "after", 79, {}},
      {"empty", "", 79, {}},
  };
  e2e::TempDir dir;
  for (const TextCase& c : cases) {
    const fs::path p = dir / "TEXT.TXT";
    std::ofstream(p, std::ios::binary) << c.text;
    TextLineReader memory(c.text, c.limit);
    std::unique_ptr<TextLineReader> file = TextLineReader::Open(p.string(), c.limit);
    ASSERT_TRUE(file) << c.name;
    const std::vector<std::string> want = AllPieces(memory);
    if (!c.pieces.empty()) {
      EXPECT_EQ(want, c.pieces) << c.name;
    }
    EXPECT_EQ(AllPieces(*file), want) << c.name;
    // Read again from the start.
    file->Rewind();
    memory.Rewind();
    EXPECT_EQ(AllPieces(*file), AllPieces(memory)) << c.name;
  }
}

// Only a regular file is a text file to read: a folder, a FIFO and a device cannot be opened.
TEST(TextLineReader, OpensOnlyRegularFiles) {
  e2e::TempDir dir;
  fs::create_directory(dir / "FOLDER.TXT");
  fs::create_symlink("/dev/zero", dir / "ZERO.TXT");
  std::ofstream(dir / "REAL.TXT") << "text\r\n";
  EXPECT_FALSE(TextLineReader::Open((dir / "FOLDER.TXT").string()));
  EXPECT_FALSE(TextLineReader::Open((dir / "ZERO.TXT").string()));
  EXPECT_FALSE(TextLineReader::Open((dir / "MISSING.TXT").string()));
  EXPECT_TRUE(TextLineReader::Open((dir / "REAL.TXT").string()));
}

// Text kept in memory: line ends as in a file, its size as it grows past the buffer, and all of it
// taken out at once, the text then empty.
TEST(TextFileInMemory, KeepsWhatAFileWouldHold) {
  std::unique_ptr<TextFile> text = TextFile::InMemory();
  EXPECT_EQ(text->Size(), 0u);
  text->Put("one\ntwo");
  EXPECT_EQ(text->Size(), 8u);
  std::string want = "one\r\ntwo";
  const std::string line(999, 'x');
  for (int i = 0; i < 600; ++i) {  // 600,600 bytes: more than the buffer holds
    text->PutPlain(line);
    text->EndLine();
    want += line + "\r\n";
  }
  {
    LineMaker made(*text, 5);
    made.Put("ab");
    made.PutPadded("c", 3);
    made.End();
  }
  want += "abc  \r\n";
  EXPECT_EQ(text->Size(), want.size());
  EXPECT_EQ(text->TakeText(), want);
  EXPECT_EQ(text->Size(), 0u);
  text->Put("again");
  EXPECT_EQ(text->TakeText(), "again");
}

}  // namespace
