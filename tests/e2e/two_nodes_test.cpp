// Two nodes of a BBS running the lister at the same moment in the same main folder: each run of
// /I: lists its own directory, whatever the other writes or removes meanwhile.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <memory>
#include <string>

#include "tests/support/e2e.h"
#include "tests/support/mini_bbs.h"
#include "tests/support/started.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPairs = 20;

// The directory banners of a report, by directory name.
bool Lists(const std::string& report, const std::string& name) {
  return report.find("Directory Name : " + name) != std::string::npos;
}

TEST(TwoNodes, RunsStartedTogetherWithIColonEachListTheirOwnDirectory) {
  e2e::TempDir dir;
  minibbs::Small().Write(dir.path());
  for (int pair = 0; pair < kPairs; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    e2e::StartGate gate;
    e2e::RunOptions uploads, pictures;
    uploads.args = {"/I:UPLOADS", "/OUPLOADS.LST"};
    pictures.args = {"/I:PICS", "/OPICS.LST"};
    auto a = std::make_unique<e2e::Started>(dir.path(), uploads, e2e::StartOptions{.gate = &gate});
    auto b = std::make_unique<e2e::Started>(dir.path(), pictures, e2e::StartOptions{.gate = &gate});
    a->CloseInput();
    b->CloseInput();
    gate.Open();
    int status_a = a->Wait(), status_b = b->Wait();
    EXPECT_TRUE(WIFEXITED(status_a) && WEXITSTATUS(status_a) == 0) << status_a << a->Err();
    EXPECT_TRUE(WIFEXITED(status_b) && WEXITSTATUS(status_b) == 0) << status_b << b->Err();
    const std::string report_a = e2e::ReadFile(dir / "UPLOADS.LST");
    const std::string report_b = e2e::ReadFile(dir / "PICS.LST");
    EXPECT_TRUE(Lists(report_a, "Uploads") && !Lists(report_a, "Pictures")) << report_a;
    EXPECT_TRUE(Lists(report_b, "Pictures") && !Lists(report_b, "Uploads")) << report_b;
    fs::remove(dir / "UPLOADS.LST");
    fs::remove(dir / "PICS.LST");
  }
  // Each run removed its own file.
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().rfind("VANTRIX.$$$", 0), std::string::npos) << e.path();
  // The log names the file as VANTRIX.$$$, as it always did.
  const std::string log = e2e::ReadFile(dir / "VANTRIX.LOG");
  EXPECT_EQ(log.find("VANTRIX.$$$."), std::string::npos);
}

}  // namespace
