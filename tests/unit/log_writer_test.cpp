// The shared log: every line is in the file as soon as it is logged, lines held back follow in
// order, and a fatal signal writes the held lines and the "(error)" closing line.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "common/log_writer.h"
#include "platform/signals.h"
#include "tests/support/e2e.h"
#include "tools/bbs_writer.h"

namespace {

class LogWriterTest : public ::testing::Test {
 protected:
  std::string Logged() const { return e2e::ReadFile(path_); }
  e2e::TempDir dir_;
  const std::string path_ = (dir_ / "VANTRIX.LOG").string();
};

TEST_F(LogWriterTest, ALineIsInTheFileAsSoonAsItIsLogged) {
  auto log = LogWriter::Open(path_);
  ASSERT_TRUE(log);
  log->Line("first", 511);
  EXPECT_EQ(Logged(), "first\r\n");
  log->Put("\n[opened]\n");
  log->Line(std::string(600, 'x'), 511);
  EXPECT_EQ(Logged(), "first\r\n\r\n[opened]\r\n" + std::string(511, 'x') + "\r\n");
}

TEST_F(LogWriterTest, AppendsToWhatTheLogHeld) {
  bbswriter::WriteFile(path_, "old block\r\n");
  auto log = LogWriter::Open(path_);
  ASSERT_TRUE(log);
  log->Line("new", 160);
  EXPECT_EQ(Logged(), "old block\r\nnew\r\n");
}

TEST_F(LogWriterTest, HeldLinesFollowTheLinesWrittenBeforeThemInOrder) {
  auto log = LogWriter::Open(path_);
  ASSERT_TRUE(log);
  log->Line("before", 511);
  log->HoldLine("held 1", 511);
  log->HoldLine("held 2", 511);
  EXPECT_EQ(Logged(), "before\r\n");
  log->Line("ERR: first of all", 511);
  log->WriteHeld();
  EXPECT_EQ(Logged(), "before\r\nERR: first of all\r\nheld 1\r\nheld 2\r\n");
  log->HoldLine("held at the end", 511);
  log.reset();
  EXPECT_EQ(Logged(), "before\r\nERR: first of all\r\nheld 1\r\nheld 2\r\nheld at the end\r\n");
}

TEST_F(LogWriterTest, HeldLinesUpToAMarkAreWrittenAndTheRestKept) {
  auto log = LogWriter::Open(path_);
  ASSERT_TRUE(log);
  log->HoldLine("held 1", 511);
  const uint64_t mark = log->HeldMark();
  log->HoldLine("held 2", 511);
  log->WriteHeldTo(mark);
  EXPECT_EQ(Logged(), "held 1\r\n");
  log->WriteHeldTo(mark);  // nothing more before that mark
  EXPECT_EQ(Logged(), "held 1\r\n");
  log->HoldLine("held 3", 511);
  log->WriteHeldTo(log->HeldMark());
  EXPECT_EQ(Logged(), "held 1\r\nheld 2\r\nheld 3\r\n");
}

// In a child process that a fatal signal ends: the log, a line written, a line held.
void LogThenSignal(const std::string& path, bool closing_line) {
  platform::StartSignalHandling();
  auto log = LogWriter::Open(path);
  if (!log) _exit(3);
  log->Line("logged", 511);
  log->HoldLine("held", 511);
  log->CloseOnSignal(closing_line);
  kill(getpid(), SIGTERM);
  for (;;) pause();
}

TEST_F(LogWriterTest, AFatalSignalWritesTheHeldLinesAndTheClosingLine) {
  EXPECT_EXIT(LogThenSignal(path_, true), ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(e2e::LogWithoutTimes(Logged()), "logged\r\nheld\r\n[Log file closed (error): <time>]\r\n");
}

TEST_F(LogWriterTest, AFatalSignalAfterTheClosingLineWritesOnlyTheHeldLines) {
  EXPECT_EXIT(LogThenSignal(path_, false), ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(Logged(), "logged\r\nheld\r\n");
}

}  // namespace
