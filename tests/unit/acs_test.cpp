// Access expressions of WWIV 5 directories read for their DSL, age and DAR letters.
#include <gtest/gtest.h>

#include <cstdint>

#include "common/acs.h"

namespace {

struct AcsCase {
  const char* acs;
  uint8_t dsl;
  uint8_t age;
  uint16_t dar;
  bool understood;
};

TEST(Acs, ConditionsTable) {
  const AcsCase cases[] = {
      // Nothing asked for.
      {"", 0, 0, 0, true},
      {"   ", 0, 0, 0, true},
      // The forms of a converted 4.x directory, alone and joined.
      {"user.dsl >= 50", 50, 0, 0, true},
      {"user.age >= 18", 0, 18, 0, true},
      {"user.dar == 'B'", 0, 0, 0x0002, true},
      {"user.dar == 'P'", 0, 0, 0x8000, true},
      {"user.dsl >= 50 && user.age >= 18 && user.dar == 'B'", 50, 18, 0x0002, true},
      {"user.dar == 'A' && user.dsl >= 255", 255, 0, 0x0001, true},
      {"user.dsl >= 0", 0, 0, 0, true},
      // Blanks are free around the operators; the smallest level counts; letters add up.
      {"  user.dsl>=30&&user.age>=21  ", 30, 21, 0, true},
      {"user.dsl >= 80 && user.dsl >= 20", 20, 0, 0, true},
      {"user.age >= 16 && user.age >= 13", 0, 13, 0, true},
      {"user.dar == 'A' && user.dar == \"C\"", 0, 0, 0x0005, true},
      // Other conditions ask for nothing; what could be read is kept.
      {"user.sl >= 20", 0, 0, 0, false},
      {"user.dsl <= 100", 0, 0, 0, false},
      {"user.ar == 'C'", 0, 0, 0, false},
      {"user.regnum == 'true'", 0, 0, 0, false},
      {"user.dsl >= 50 && user.sl >= 20", 50, 0, 0, false},
      {"user.regnum == 'true' && user.dar == 'D'", 0, 0, 0x0008, false},
      {"user.dsl >= 40 && (user.age >= 18 || user.sl >= 90)", 40, 0, 0, false},
      {"!user.dsl >= 50", 0, 0, 0, false},
      {"user.dsl > 49", 0, 0, 0, false},
      {"user.dsl == 50", 0, 0, 0, false},
      {"user.dslx >= 50", 0, 0, 0, false},
      {"USER.DSL >= 50", 0, 0, 0, false},
      {"user.dsl >= 256", 0, 0, 0, false},
      {"user.dsl >= 5000000000000", 0, 0, 0, false},
      {"user.dsl >= -1", 0, 0, 0, false},
      {"user.dsl >= 50 50", 0, 0, 0, false},
      {"user.dar == 'Q'", 0, 0, 0, false},
      {"user.dar == 'b'", 0, 0, 0, false},
      {"user.dar == 'AB'", 0, 0, 0, false},
      {"user.dar == B", 0, 0, 0, false},
      {"user.dsl >= 50 &&", 50, 0, 0, false},
      {"user.dsl >= 50 & user.age >= 18", 0, 0, 0, false},
      {"(user.dsl >= 50)", 0, 0, 0, false},
      // An "||" outside parentheses, or quotes and parentheses that do not pair up: nothing is read.
      {"user.dsl >= 50 || user.age >= 18", 0, 0, 0, false},
      {"user.sl >= 200 || user.dsl >= 50 && user.age >= 18", 0, 0, 0, false},
      {"user.dsl >= 50 && user.age >= 18 || user.sl >= 200", 0, 0, 0, false},
      {"user.dsl >= 50 && (user.age >= 18", 0, 0, 0, false},
      {"user.dsl >= 50 && user.age >= 18)", 0, 0, 0, false},
      {"user.dsl >= 50 && user.dar == 'B", 0, 0, 0, false},
      // An "&&" or "||" inside quotes is part of the value.
      {"user.dsl >= 10 && user.name == 'a||b'", 10, 0, 0, false},
  };
  for (const AcsCase& c : cases) {
    SCOPED_TRACE(c.acs);
    const AcsLimits got = ParseAcs(c.acs);
    EXPECT_EQ(got.dsl, c.dsl);
    EXPECT_EQ(got.age, c.age);
    EXPECT_EQ(got.dar, c.dar);
    EXPECT_EQ(got.understood, c.understood);
  }
}

}  // namespace
