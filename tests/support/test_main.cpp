// The test binary's main: each test runs with a console, worker threads and a file layer of its
// own, as a program run has them, made before the test and gone after it.
#include <gtest/gtest.h>

#include <memory>

#include "platform/console.h"
#include "platform/file_layer.h"
#include "platform/workers.h"

namespace {

class ProgramStatePerTest : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo&) override {
    console_ = std::make_unique<platform::Console>();
    workers_ = std::make_unique<platform::Workers>();
    files_ = std::make_unique<dosfs::FileLayer>(*workers_);
  }
  void OnTestEnd(const testing::TestInfo&) override {
    files_.reset();
    workers_.reset();
    console_.reset();
  }

 private:
  std::unique_ptr<platform::Console> console_;
  std::unique_ptr<platform::Workers> workers_;
  std::unique_ptr<dosfs::FileLayer> files_;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new ProgramStatePerTest);
  return RUN_ALL_TESTS();
}
