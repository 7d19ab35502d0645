// Keys typed on a terminal without a known type, as the plain ANSI backend decodes them to DOS form.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/ansi_terminal.h"

namespace {

struct KeyCase {
  const char* name;
  std::vector<std::string> pieces;  // bytes as they arrive, read by read by read
  std::vector<int> keys;            // DOS keys: a byte, or 0 and a scan code
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// Keys after each piece, then what is left once no more bytes come.
std::vector<int> Decode(const std::vector<std::string>& pieces) {
  platform::AnsiKeys decoder;
  std::vector<int> keys;
  int key;
  for (const std::string& piece : pieces) {
    decoder.Feed(piece);
    while (decoder.Next(&key)) keys.push_back(key);
  }
  while (decoder.Next(&key, true)) keys.push_back(key);
  EXPECT_FALSE(decoder.Waiting());
  return keys;
}

class AnsiKeyDecoding : public ::testing::TestWithParam<KeyCase> {};

TEST_P(AnsiKeyDecoding, GivesTheDosKeys) { EXPECT_EQ(Decode(GetParam().pieces), GetParam().keys); }

const KeyCase kCases[] = {
    {"Letter", {"a"}, {'a'}},
    {"Enter", {"\r"}, {13}},
    {"CtrlC", {"\x03"}, {3}},
    {"Delete127IsBackspace", {"\x7f"}, {8}},
    {"CtrlAtIsExtended", {std::string(1, '\0')}, {0, 3}},
    {"Up", {"\x1b[A"}, {0, 72}},
    {"DownApplicationMode", {"\x1bOB"}, {0, 80}},
    {"RightWithControl", {"\x1b[1;5C"}, {0, 77}},
    {"Left", {"\x1b[D"}, {0, 75}},
    {"HomeXterm", {"\x1b[H"}, {0, 71}},
    {"HomeVt220", {"\x1b[1~"}, {0, 71}},
    {"EndXterm", {"\x1b[F"}, {0, 79}},
    {"EndVt220", {"\x1b[4~"}, {0, 79}},
    {"Insert", {"\x1b[2~"}, {0, 82}},
    {"DeleteKey", {"\x1b[3~"}, {0, 83}},
    {"PageUp", {"\x1b[5~"}, {0, 73}},
    {"PageDown", {"\x1b[6~"}, {0, 81}},
    {"F1Xterm", {"\x1bOP"}, {0, 59}},
    {"F1Vt220", {"\x1b[11~"}, {0, 59}},
    {"F1LinuxConsole", {"\x1b[[A"}, {0, 59}},
    {"F4", {"\x1bOS"}, {0, 62}},
    {"F5", {"\x1b[15~"}, {0, 63}},
    {"F10", {"\x1b[21~"}, {0, 68}},
    {"F12", {"\x1b[24~"}, {0, 134}},
    {"ShiftTab", {"\x1b[Z"}, {0, 15}},
    {"KeypadEnter", {"\x1bOM"}, {13}},
    {"LoneEsc", {"\x1b"}, {27}},
    {"EscThenLetter", {"\x1bx"}, {27, 'x'}},
    {"SequenceSplitAcrossReads", {"\x1b", "[", "A"}, {0, 72}},
    {"SequenceCutShort", {"\x1b["}, {27, '['}},
    {"UnknownSequenceDropped", {"\x1b[99~x"}, {'x'}},
    {"TwoKeysInOneRead", {"\x1b[Aq"}, {0, 72, 'q'}},
    {"Utf8Letter", {"\xC3\xA9"}, {0x82}},
    {"Utf8BlockSplit", {"\xE2\x96", "\x88"}, {0xDB}},
    {"Utf8WithoutGlyphDropped", {"\xE2\x82\xAC" "b"}, {'b'}},
    {"StrayContinuationByteDropped", {"\x80" "c"}, {'c'}},
};

INSTANTIATE_TEST_SUITE_P(Keys, AnsiKeyDecoding, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An Esc waits for the rest of its sequence as long as more bytes may come.
TEST(AnsiKeys, AnEscapeWaitsForMoreBytesUntilNoneAreComing) {
  platform::AnsiKeys decoder;
  int key = -1;
  decoder.Feed("\x1b");
  EXPECT_FALSE(decoder.Next(&key));
  EXPECT_TRUE(decoder.Waiting());
  EXPECT_TRUE(decoder.Next(&key, true));
  EXPECT_EQ(key, 27);
  EXPECT_FALSE(decoder.Waiting());
}

}  // namespace
