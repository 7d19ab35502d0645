// The command interpreter COMSPEC names, as every reader of it sees it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/shell.h"

namespace {

// COMSPEC as it was before a test, put back after it.
class SavedComspec {
 public:
  SavedComspec() {
    if (const char* value = std::getenv("COMSPEC")) saved_ = value;
  }
  ~SavedComspec() {
    if (saved_)
      setenv("COMSPEC", saved_->c_str(), 1);
    else
      unsetenv("COMSPEC");
  }

 private:
  std::optional<std::string> saved_;
};

TEST(Comspec, IsTheValueWhenSetAndNothingWhenNot) {
  SavedComspec saved;
  struct Case {
    const char* value;  // null: not set
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {nullptr, std::nullopt},
      {"", std::string()},  // set, though empty
      {"/bin/sh", std::string("/bin/sh")},
      {"C:\\COMMAND.COM", std::string("C:\\COMMAND.COM")},
  };
  for (const Case& c : cases) {
    if (c.value)
      setenv("COMSPEC", c.value, 1);
    else
      unsetenv("COMSPEC");
    EXPECT_EQ(platform::Comspec(), c.want) << (c.value ? c.value : "(not set)");
  }
}

}  // namespace
