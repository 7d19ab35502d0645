// The string helpers that clean BBS text: centring, shortening and the strip family.
#include <gtest/gtest.h>

#include <string>

#include "common/strings.h"

namespace {

using namespace std::string_literals;

// Both members are std::string, so lengths are exact and an embedded NUL in an input reaches the
// helper instead of ending it early.
struct Case {
  std::string in;
  std::string out;
};

// The padding is 40 minus half the visible length, with the half rounded down: 10 characters give
// 35 spaces, 3 give 39, 79 give 1 and 80 give none. A 05h pair adds 2 to the count, so 12 gives
// 34.
TEST(CenterText, PadsToTheMiddleCountingOnlyVisibleText) {
  const std::string ten = "0123456789";
  // The colour literals are split after \x03 because a hex escape takes in every hex digit that
  // follows; "\x031" would be read as one escape.
  const Case cases[] = {
      {ten, std::string(35, ' ') + ten},
      {"", std::string(40, ' ')},
      {"A", std::string(40, ' ') + "A"},
      {"AB", std::string(39, ' ') + "AB"},
      {"ABC", std::string(39, ' ') + "ABC"},  // 40 - 3/2
      // 03h pairs are not counted and stay in the text.
      {"\x03" "1" + ten, std::string(35, ' ') + "\x03" "1" + ten},
      {"\x03" "1" + ten + "\x03" "2", std::string(35, ' ') + "\x03" "1" + ten + "\x03" "2"},
      // 05h pairs are counted.
      {"\x05" "1" + ten, std::string(34, ' ') + "\x05" "1" + ten},
      {std::string(79, 'W'), std::string(1, ' ') + std::string(79, 'W')},
      {std::string(80, 'W'), std::string(80, 'W')},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(CenterText(k.in), k.out) << "input of " << k.in.size() << " bytes";
  }
}

TEST(CenterText, LongColouredTextStaysWhole) {
  // 78 visible characters, each with its own colour code: 234 bytes in all.
  std::string in;
  // Half of the 78 visible characters leaves one space of padding. Counting all 234 bytes would
  // give a half of 117, more than the 40 columns available.
  for (int i = 0; i < 78; ++i) in += "\x03" "3X";
  std::string out = CenterText(in);
  EXPECT_EQ(out, std::string(1, ' ') + in);
}

// With a limit of 24 the threshold is 21. Shorter text comes back unchanged; the rest keeps its
// first 21 characters and gains a two-byte mark. Text of exactly 21 is therefore marked too and
// grows to 23.
TEST(ShortenString, CutsWhenNotShorterThanMaxLengthLessThree) {
  const std::string abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const Case cases[] = {
      {abc.substr(0, 20), abc.substr(0, 20)},
      {abc.substr(0, 21), abc.substr(0, 21) + "\xAF>"},
      {abc.substr(0, 22), abc.substr(0, 21) + "\xAF>"},
      {abc.substr(0, 30), abc.substr(0, 21) + "\xAF>"},
      {"", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.in);
    std::string got = ShortenString(k.in, 24);
    EXPECT_EQ(got, k.out);
    // Only marked results have a fixed size, 21 + 2; the inputs of 20 and 0 characters pass
    // through.
    if (got != k.in) {
      EXPECT_EQ(got.size(), 23u);
    }
  }
}

TEST(ShortenString, OtherLimits) {
  struct Limit {
    std::string in;
    uint8_t max;
    std::string out;
  };
  const Limit cases[] = {
      {"ABCD", 4, "A\xAF>"},
      {"", 4, ""},
      {"A", 4, "A\xAF>"},  // "A" is not below 4 - 3
      {std::string(55, 'd'), 59, std::string(55, 'd')},
      {std::string(56, 'd'), 59, std::string(56, 'd') + "\xAF>"},
      {std::string(100, 'x'), 81, std::string(78, 'x') + "\xAF>"},
  };
  for (const Limit& k : cases) {
    // A uint8_t would be streamed as a character, so it is converted to int to show the limit as a
    // number.
    EXPECT_EQ(ShortenString(k.in, k.max), k.out) << k.in.size() << " characters, limit " << int{k.max};
  }
}

// The last case also fixes a cap on the result: 200 characters come back as 160.
TEST(StripNewline, ListerRemovesEveryCrAndLf) {
  const Case cases[] = {
      {"AB\r\nCD", "ABCD"},
      {"\r\n", ""},
      {"AB\n", "AB"},
      {"\rA\rB\nC\n", "ABC"},
      {"A\tB \x0B", "A\tB \x0B"},
      {"", ""},
      {std::string(200, 'x'), std::string(160, 'x')},
  };
  for (const Case& k : cases) EXPECT_EQ(StripNewline(k.in), k.out);
}

// Spaces go wherever they stand, inside the text as well as at its ends, while tab and LF stay.
TEST(StripSpace, RemovesBlanksOnly) {
  const Case cases[] = {
      {"FILE    .ZIP", "FILE.ZIP"},
      {"        .   ", "."},
      {" A B ", "AB"},
      {"A\tB\nC", "A\tB\nC"},
      {"", ""},
  };
  for (const Case& k : cases) EXPECT_EQ(StripSpace(k.in), k.out);
}

// The byte after 03h goes with it whatever its value, even another 03h or a 05h.
TEST(StripColor, RemovesColourCodesWithTheirOperand) {
  const Case cases[] = {
      {"\x03" "1Hello", "Hello"},
      {"He\x03" "2ll\x03" "3o", "Hello"},
      {"Hello\x03", "Hello"},          // a lone 03h at the end goes alone
      {"\x03", ""},
      {"\x03\x03" "AB", "AB"},         // the second 03h is the first one's operand
      {"\x03" "1\x03" "2AB", "AB"},
      {"\x05" "1AB", "\x05" "1AB"},    // 05h is left alone
      {"A\x03" "\x05" "B", "AB"},
      {"", ""},
  };
  for (const Case& k : cases) EXPECT_EQ(StripColor(k.in), k.out);
}

TEST(StripExtension, KeepsTheTextBeforeTheFirstDot) {
  const Case cases[] = {
      {"VANTRIX.INI", "VANTRIX"},
      {"NOEXT", "NOEXT"},
      {"A.B.C", "A"},
      {".HIDDEN", ""},
      {"TRAIL.", "TRAIL"},
      {"", ""},
  };
  for (const Case& k : cases) EXPECT_EQ(StripExtension(k.in), k.out);
}

// The s suffix keeps the bytes after the NUL in the input. A plain literal would already be cut
// when the std::string is built, and the case would prove nothing.
TEST(CString, EndsAtTheFirstNul) {
  const Case cases[] = {{"AB\0CD"s, "AB"}, {"ABC", "ABC"}, {"\0X"s, ""}, {"", ""}};
  for (const Case& k : cases) EXPECT_EQ(CString(k.in), k.out);
}

}  // namespace
