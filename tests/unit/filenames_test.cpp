// File masks in WWIV's aligned 12-character form, and matching stored names against them.
#include <gtest/gtest.h>

#include <string>

#include "lister/filenames.h"

namespace {

// Typed masks and stored names meet in one fixed shape: eight name characters, a dot and three
// extension characters, padded with blanks. ParseFileName rewrites a mask in place into that
// shape, upper-casing it and turning a star into question marks, so CompareFileNames has only '?'
// to treat specially over the twelve positions. The mask test chains the two calls in that order;
// the later tests hand aligned strings straight to the comparison.
TEST(ParseFileName, AlignsAndExpandsStars) {
  struct Case {
    std::string in;
    std::string out;
  };
  // A star fills its own part from where it stands and drops the rest of that part. In "A B*.Z"
  // the B after the blank turns into a blank, yet the star at index 3 still gives five question
  // marks. A rejected name becomes the all-blank mask, not an error.
  const Case cases[] = {
      {"ST*.*", "ST??????.???"},
      {"st*.*", "ST??????.???"},
      {"*.ZIP", "????????.ZIP"},
      {"*.*", "????????.???"},
      {"*", "????????.   "},
      {"FOO.TXT", "FOO     .TXT"},
      {"FOO", "FOO     .   "},
      {"foo.txt", "FOO     .TXT"},
      {"A?C.*", "A?C     .???"},
      {"ABCDEFGHIJ.Z", "ABCDEFGH.Z  "},
      {"ABCDEFGH.ZIPX", "ABCDEFGH.ZIP"},
      {"A B*.Z", "A  ?????.Z  "},
      {"A B", "A       .   "},
      {"AB*CD.Z*X", "AB??????.Z??"},
      {"A. *", "A       . ??"},  // a blank before the star stays
      {"A.*Z", "A       .???"},
      {"A.B.C", "A       .B.C"},  // the extension may hold a further dot
      {"A..", "A       ..  "},
      {"X.", "X       .   "},
      {"", "        .   "},
      {"?", "?       .   "},
      // Rejected names.
      {".ZIP", "        .   "},
      {".", "        .   "},
      {"C:\\X.ZIP", "        .   "},
      {"C:X.ZIP", "        .   "},
      {"A/B.ZIP", "        .   "},
      {"A<B", "        .   "},
      {"A>B", "        .   "},
      {"A|B", "        .   "},
      {"AB.Z\\", "        .   "},
  };
  for (const Case& k : cases) {
    std::string s = k.in;
    ParseFileName(s);
    EXPECT_EQ(s, k.out) << "mask \"" << k.in << "\"";
    // A table row typed with the wrong number of blanks fails here even if ParseFileName returned
    // the same string.
    EXPECT_EQ(s.size(), 12u);
  }
}

TEST(CompareFileNames, MatchesMasks) {
  struct Case {
    std::string mask;  // as typed
    std::string stored;
    bool match;
  };
  // Blanks count as characters: "A?C.*" has a blank at index 3, so "ABCD" fails there.
  const Case cases[] = {
      {"ST*.*", "STAR    .ZIP", true},
      {"ST*.*", "ST      .TXT", true},
      {"ST*.*", "SAT     .ZIP", false},
      {"*.ZIP", "FOO     .ZIP", true},
      {"*.ZIP", "ABCDEFGH.ZIP", true},
      {"*.ZIP", "FOO     .ZIQ", false},
      {"*.ZIP", "FOO     .ZI ", false},
      {"FOO.TXT", "FOO     .TXT", true},
      {"FOO.TXT", "FOO1    .TXT", false},
      {"FOO.TXT", "FOO     .TX ", false},
      {"FOO", "FOO     .   ", true},
      {"FOO", "FOO     .TXT", false},
      {"A?C.*", "ABC     .ZIP", true},
      {"A?C.*", "AXC     .ARJ", true},
      {"A?C.*", "ABCD    .ZIP", false},
      {"st*.*", "STAR    .ZIP", true},
      {"st*.*", "star    .zip", false},  // the comparison is case-sensitive
      {".ZIP", "FOO     .ZIP", false},
      {".ZIP", "        .   ", true},
  };
  for (const Case& k : cases) {
    std::string mask = k.mask;
    ParseFileName(mask);
    EXPECT_EQ(CompareFileNames(k.stored, mask), k.match ? 1 : 0) << k.stored << " against " << k.mask;
    EXPECT_EQ(CompareFileNames(mask, k.stored), k.match ? 1 : 0) << k.mask << " against " << k.stored;
  }
}

TEST(CompareFileNames, QuestionMarkInTheStoredName) {
  struct Case {
    std::string stored;
    std::string mask;
    bool match;
  };
  // "AC?" fails at index 1: a '?' excuses its own position and no other.
  const Case cases[] = {
      {"AB?     .ZIP", "ABX     .ZIP", true},
      {"AB?     .ZIP", "AB      .ZIP", true},
      {"????????.???", "ANYTHING.XYZ", true},
      {"AB?     .ZIP", "AC?     .ZIP", false},
      {"A???????.ZIP", "B???????.???", false},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(CompareFileNames(k.stored, k.mask), k.match ? 1 : 0) << k.stored << " / " << k.mask;
    EXPECT_EQ(CompareFileNames(k.mask, k.stored), k.match ? 1 : 0) << k.mask << " / " << k.stored;
  }
}

TEST(CompareFileNames, EveryOneOfTheTwelvePositionsCounts) {
  const std::string name = "ABCDEFGH.XYZ";
  EXPECT_EQ(CompareFileNames(name, name), 1);
  for (size_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    std::string other = name;
    // '-' is nowhere in the name, so each pass makes one real mismatch, at index 8 in place of the
    // dot.
    other[i] = '-';
    EXPECT_EQ(CompareFileNames(name, other), 0);
    EXPECT_EQ(CompareFileNames(other, name), 0);
    other[i] = '?';
    EXPECT_EQ(CompareFileNames(name, other), 1);
    EXPECT_EQ(CompareFileNames(other, name), 1);
  }
}

TEST(CompareFileNames, OnlyTwelvePositionsAreLookedAt) {
  // The two strings differ only at index 12, just past the compared positions.
  EXPECT_EQ(CompareFileNames("ABC     .ZIP1", "ABC     .ZIP2"), 1);
  EXPECT_EQ(CompareFileNames("ABC     .ZIP", "ABC     .ZIPXYZ"), 1);
}

}  // namespace
