// Access expressions: the top-level "&&" conditions, each matched against the three simple forms.
#include "common/acs.h"

#include <optional>
#include <vector>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The conditions joined by "&&" outside parentheses and quotes; nothing when the expression has an
// "||" outside parentheses, or its parentheses or quotes do not pair up.
std::optional<std::vector<std::string_view>> TopLevelConditions(std::string_view acs) {
  std::vector<std::string_view> parts;
  int depth = 0;
  char quote = 0;
  size_t start = 0;
  for (size_t i = 0; i < acs.size(); ++i) {
    const char c = acs[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth < 0) return std::nullopt;
    } else if (depth == 0 && i + 1 < acs.size() && c == acs[i + 1] && (c == '&' || c == '|')) {
      if (c == '|') return std::nullopt;
      parts.push_back(acs.substr(start, i - start));
      start = i + 2;
      ++i;
    }
  }
  if (quote || depth != 0) return std::nullopt;
  parts.push_back(acs.substr(start));
  return parts;
}

// The value of `condition` when it reads `field op value` (blanks around op allowed).
std::optional<std::string_view> ValueOf(std::string_view condition, std::string_view field, std::string_view op) {
  std::string_view s = Trim(condition);
  if (!s.starts_with(field)) return std::nullopt;
  s = Trim(s.substr(field.size()));
  if (!s.starts_with(op)) return std::nullopt;
  return Trim(s.substr(op.size()));
}

// A whole number from 0 to 255, and nothing after it.
std::optional<uint8_t> Level(std::string_view s) {
  if (s.empty() || s.size() > 3) return std::nullopt;
  unsigned v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > 255) return std::nullopt;
  return static_cast<uint8_t>(v);
}

// A quoted letter from A to P, as its bit.
std::optional<uint16_t> Letter(std::string_view s) {
  if (s.size() != 3 || (s[0] != '\'' && s[0] != '"') || s[2] != s[0] || s[1] < 'A' || s[1] > 'P')
    return std::nullopt;
  return static_cast<uint16_t>(1u << (s[1] - 'A'));
}

void Lower(std::optional<uint8_t>* kept, uint8_t v) {
  if (!*kept || v < **kept) *kept = v;
}

}  // namespace

AcsLimits ParseAcs(std::string_view acs) {
  AcsLimits limits;
  if (Trim(acs).empty()) return limits;
  const std::optional<std::vector<std::string_view>> conditions = TopLevelConditions(acs);
  if (!conditions) {
    limits.understood = false;
    return limits;
  }
  std::optional<uint8_t> dsl, age;
  for (std::string_view condition : *conditions) {
    std::optional<std::string_view> v;
    std::optional<uint8_t> level;
    std::optional<uint16_t> letter;
    if ((v = ValueOf(condition, "user.dsl", ">=")) && (level = Level(*v))) {
      Lower(&dsl, *level);
    } else if ((v = ValueOf(condition, "user.age", ">=")) && (level = Level(*v))) {
      Lower(&age, *level);
    } else if ((v = ValueOf(condition, "user.dar", "==")) && (letter = Letter(*v))) {
      limits.dar = static_cast<uint16_t>(limits.dar | *letter);
    } else {
      limits.understood = false;
    }
  }
  limits.dsl = dsl.value_or(0);
  limits.age = age.value_or(0);
  return limits;
}
