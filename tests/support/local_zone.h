// A test fixture for the process's time zone: TZ is changed by the test (Set) and put back after.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

class LocalZone : public testing::Test {
 protected:
  void TearDown() override { Set(saved_ ? saved_->c_str() : nullptr); }
  static void Set(const char* tz) {
    if (tz)
      setenv("TZ", tz, 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> saved_ = std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
};
