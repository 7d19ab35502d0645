// The access expression of a WWIV 5 directory ("acs"), read for the three limits a 4.x directory
// record holds: its DSL, its age and its DAR letters.
#pragma once
#include <cstdint>
#include <string_view>

struct AcsLimits {
  uint8_t dsl = 0;   // 0: no DSL asked for
  uint8_t age = 0;   // 0: no age asked for
  uint16_t dar = 0;  // one bit per letter, A = bit 0 ... P = bit 15
  bool understood = true;  // false: something in the expression was left out
};

// Reads the conditions of `acs` joined by "&&": `user.dsl >= N` (the smallest N when there are several),
// `user.age >= N` (likewise), `user.dar == 'X'` (each letter A to P adds its bit). Any other condition
// (another field or comparison, a parenthesis, a negation, a value out of range) asks for nothing and
// makes the result not understood; an "||" outside parentheses, or unbalanced parentheses or quotes,
// leave the whole expression asking for nothing. An empty expression asks for nothing and is understood.
AcsLimits ParseAcs(std::string_view acs);
