// Several nodes at work on one BBS at the same moment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/e2e.h"
#include "tests/support/started.h"

namespace {

// The maker opens CONFIG.DAT while a run on another node holds it for the moment it takes to read
// it (an exclusive lock, as the lister's deny-read/write open takes): as DOS does with a sharing
// violation, the maker tries again, and makes its file.
TEST(MultiNodeSoak, TheMakerWaitsForConfigDatThatAnotherNodeIsReading) {
  e2e::TempDir dir;
  e2e::MakeBbs(dir.path(), {"--dirs", "3", "--files", "2"});
  const int held = open((dir / "CONFIG.DAT").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  e2e::RunOptions o;
  o.binary = VTXCFG_BIN;
  o.input = "/";
  e2e::Started editor(dir.path(), o);
  ASSERT_TRUE(editor.WaitFor([&editor] { return editor.ScreenShows("Please name this inclusion file:"); }));
  // A new name, every directory, kept but not made the default; quit.
  editor.Type("\x1bNODES.INC\rA" "YN" "-");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the other node's read
  close(held);
  editor.CloseInput();
  const int status = editor.Wait();

  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(e2e::ReadFile(dir / "NODES.INC"), "DIR00001\r\nDIR00002\r\nDIR00003\r\n");
  const std::string log = e2e::ReadFile(dir / "VANTRIX.LOG");
  EXPECT_EQ(log.find("!!>ERROR"), std::string::npos) << log;
  EXPECT_FALSE(e2e::Exists(dir / "VANTRIX.TMP"));
}

}  // namespace
