// The modem check's judgement of a serial status word, and the multitasker display texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/run_log.h"
#include "common/settings.h"
#include "lister/environment.h"
#include "lister/log.h"
#include "lister/remote.h"
#include "tests/support/e2e.h"

namespace {

namespace fs = std::filesystem;

// Gives a test a log in its own folder and a link that uses it. The order of the members matters:
// link_ is built with references to log_ and ini_, so they come before it, and dir_ comes first so
// that the folder outlives the open log.
class StatusWord : public ::testing::Test {
 protected:
  void SetUp() override { OpenLog(); }
  // A fresh, empty log.
  void OpenLog() {
    // Tests call this again for each case, so the old file is closed and removed first; otherwise
    // lines of earlier cases would turn up in the next comparison. A failed ASSERT here leaves
    // just this helper, not the calling test.
    log_.Close();
    fs::remove(log_path());
    ASSERT_TRUE(log_.Open(log_path().string()));
  }
  fs::path log_path() const { return dir_ / "VANTRIX.LOG"; }
  // Closes the log and returns what it holds.
  std::string Log() {
    // The log stays closed after this, so further judging needs OpenLog first if its lines are to
    // be seen.
    EXPECT_TRUE(log_.ok());
    log_.Close();
    return e2e::ReadFile(log_path());
  }

  e2e::TempDir dir_;
  RunLog log_{kListerLog};
  IniRec ini_;
  RemoteLink link_{log_, ini_};
};

TEST_F(StatusWord, Judgement) {
  struct Case {
    uint16_t word;
    uint16_t comport;
    bool result;
    std::string log;
  };
  // The word is printed in hex without leading zeros, and the fifth character of that text
  // decides. "0x60b0" has 'b' there: access. '3' means no carrier, 'f' no modem and '0' a modem
  // that is off. '9' passes without a verdict line. In "0xfb3" the fifth character is the last
  // digit, and "0xb0" has none and passes. The port printed is comport + 1.
  const Case cases[] = {
      {0x60B0, 0, 1,
       "The modem is returning 0x60b0 on COM1\r\n"
       "       Modem access is successful.\r\n"},
      {0x6130, 1, 0,
       "The modem is returning 0x6130 on COM2\r\n"
       "       Modem access is denied (no carrier)\r\n"},
      {0xFFFF, 0, 0,
       "The modem is returning 0xffff on COM1\r\n"
       "       There is NO modem on this COM1!\r\n"},
      {0xFFFF, 3, 0,
       "The modem is returning 0xffff on COM4\r\n"
       "       There is NO modem on this COM4!\r\n"},
      {0x6190, 0, 1, "The modem is returning 0x6190 on COM1\r\n"},
      {0x0130, 2, 0,
       "The modem is returning 0x130 on COM3\r\n"
       "       Modem access is denied (turn it on!)\r\n"},
      {0x6000, 0, 0,
       "The modem is returning 0x6000 on COM1\r\n"
       "       Modem access is denied (turn it on!)\r\n"},
      {0x01B0, 0, 0,  // "0x1b0": the fifth character is the low half
       "The modem is returning 0x1b0 on COM1\r\n"
       "       Modem access is denied (turn it on!)\r\n"},
      {0x0FB3, 0, 0,
       "The modem is returning 0xfb3 on COM1\r\n"
       "       Modem access is denied (no carrier)\r\n"},
      {0x00B0, 0, 1, "The modem is returning 0xb0 on COM1\r\n"},  // no fifth character
      {0x61F0, 1, 0,
       "The modem is returning 0x61f0 on COM2\r\n"
       "       There is NO modem on this COM2!\r\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.word);
    OpenLog();
    EXPECT_EQ(JudgeStatusWord(link_, k.comport, k.word), k.result);
    EXPECT_EQ(link_.ModemState, k.word);
    EXPECT_EQ(Log(), k.log);
    // A word equal to the stored one is not judged again. Without this reset the second 0xFFFF row
    // would return true and log nothing.
    link_.ModemState = 0;
  }
}

// The result of a repeated word means "nothing changed", not "carrier present": 0x6130 is refused
// the first time and returns true the second. A caller must act on the first refusal, as it will
// not be repeated.
TEST_F(StatusWord, SameWordAgainIsNotLookedAt) {
  EXPECT_FALSE(JudgeStatusWord(link_, 0, 0x6130));
  EXPECT_TRUE(JudgeStatusWord(link_, 0, 0x6130));
  EXPECT_TRUE(JudgeStatusWord(link_, 0, 0x60B0));
  EXPECT_TRUE(JudgeStatusWord(link_, 0, 0x60B0));
  EXPECT_EQ(Log(),
            "The modem is returning 0x6130 on COM1\r\n"
            "       Modem access is denied (no carrier)\r\n"
            "The modem is returning 0x60b0 on COM1\r\n"
            "       Modem access is successful.\r\n");
}

// ModemState starts at 0, so a first word of 0 counts as a repeat: it passes and leaves no line,
// although a fifth character of '0' or a missing one would otherwise be judged.
TEST_F(StatusWord, ZeroAtTheStartEqualsTheInitialState) {
  EXPECT_EQ(link_.ModemState, 0);
  EXPECT_TRUE(JudgeStatusWord(link_, 0, 0x0000));
  EXPECT_EQ(Log(), "");
}

// A serial line that reports scripted status words and keeps what it is sent.
class ScriptedPort : public platform::SerialPort {
 public:
  std::vector<uint16_t> words;  // one per StatusWord call; the last repeats
  std::string sent;
  bool stop = false;
  // With the default no length of sent can reach the limit, so the line is never lost.
  size_t lost_after = std::string::npos;  // bytes the line takes before it is lost (no carrier then)
  uint16_t StatusWord() override {
    // A lost line answers with a word whose deciding digit is '3', so the judgement is "no
    // carrier" whatever the script says.
    if (Lost()) return 0x6030;
    // At least one word must be set before the first call: with an empty list the index wraps
    // round and at() throws.
    uint16_t w = words.at(next_ < words.size() ? next_ : words.size() - 1);
    ++next_;
    return w;
  }
  void Send(uint8_t byte) override {
    // Bytes after the loss vanish, so sent shows exactly what got through.
    if (!Lost()) sent += static_cast<char>(byte);
  }
  bool StopRequested() override { return stop; }
  bool Lost() override { return sent.size() >= lost_after; }

 private:
  size_t next_ = 0;
};

TEST_F(StatusWord, CheckModemAndMessagesThroughTheSerialLayer) {
  auto port = std::make_unique<ScriptedPort>();
  // The link takes ownership of the port below; this plain pointer keeps the script within reach
  // and is good while the link holds that port.
  ScriptedPort* line = port.get();
  // The words are used up in order: one by CheckModem, one by the message that is sent, and the
  // last by the message that fails.
  line->words = {0x60B0, 0x60B0, 0x6030};
  link_.UsePort(0, std::move(port));
  ini_.COM[0] = 0x3F8;

  EXPECT_EQ(CheckModem(link_, 0), 1);
  EXPECT_EQ(pre_mprint(link_, 0, "%s0000", ""), RemoteStatus::kSent);  // same word: no new log lines
  EXPECT_EQ(line->sent, "0000");
  // With both a stop and a missing carrier, the failure must win over kStopped.
  line->stop = true;
  EXPECT_EQ(pre_mprint(link_, 0, "\b\b\b\b%s%4ld", "", 7L), RemoteStatus::kFailed);  // carrier gone: nothing sent
  EXPECT_EQ(line->sent, "0000");
  EXPECT_EQ(CheckModem(link_, 7), 0);  // no COM8: no port is touched, nothing logged
  EXPECT_EQ(Log(),
            "The modem is returning 0x60b0 on COM1\r\n"
            "       Modem access is successful.\r\n"
            "The modem is returning 0x6030 on COM1\r\n"
            "       Modem access is denied (no carrier)\r\n");
}

// A stop is looked at after the text has gone out, so "AB" is on the line although the result is
// kStopped. A zero base address gives kSent with nothing sent, which lets the callers carry on.
TEST_F(StatusWord, CallerStopAndZeroBaseAddress) {
  auto port = std::make_unique<ScriptedPort>();
  ScriptedPort* line = port.get();
  line->words = {0x60B0};
  link_.UsePort(1, std::move(port));
  ini_.COM[1] = 0x2F8;
  line->stop = true;
  EXPECT_EQ(pre_mprint(link_, 1, "%s", "AB"), RemoteStatus::kStopped);  // sent, then the caller's stop
  EXPECT_EQ(line->sent, "AB");
  ini_.COM[1] = 0;  // a base address of 0 names no port: nothing goes out
  line->stop = false;
  EXPECT_EQ(pre_mprint(link_, 1, "%s", "CD"), RemoteStatus::kSent);
  EXPECT_EQ(line->sent, "AB");
}

TEST_F(StatusWord, ALineLostWhileAMessageGoesOutIsAFailedSend) {
  // Lost after two bytes: hung up, or the caller took nothing for the time limit. Even the last
  // message of a run (the totals) then fails, as a hang-up before it would.
  for (uint8_t stop : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(stop));
    OpenLog();
    auto port = std::make_unique<ScriptedPort>();
    ScriptedPort* line = port.get();
    line->words = {0x60B0};
    // The empty "%s" adds nothing, so the two bytes taken are the "\r\n" before "Total". The check
    // before sending sees 0x60B0 and passes; the loss then brings the 0x6030 entry into the log.
    line->lost_after = 2;
    line->stop = stop;
    link_.UsePort(0, std::move(port));
    ini_.COM[0] = 0x3F8;
    link_.ModemState = 0;
    EXPECT_EQ(pre_mprint(link_, 0, "%s\r\nTotal bytes: %ldk\n\n\r", "", 6L), RemoteStatus::kFailed);
    EXPECT_EQ(line->sent, "\r\n");
    EXPECT_EQ(Log(),
              "The modem is returning 0x60b0 on COM1\r\n"
              "       Modem access is successful.\r\n"
              "The modem is returning 0x6030 on COM1\r\n"
              "       Modem access is denied (no carrier)\r\n");
  }
}

TEST(Multitasker, DisplayTexts) {
  struct Case {
    uint8_t multitasker;
    // The two version words are packed in opposite ways: dv has the major number in its high byte,
    // win in its low byte.
    uint16_t dv, win;
    int dos_major, dos_minor;
    const char* screen;
    const char* log;
  };
  // 0x022A as dv is 2 and 42, "DV 2.42"; 0x0A03 as win is 3 and 10, "WIN 3.10". A win major of 4
  // reads "Windows 95" whatever the high byte. For OS/2 the DOS major is divided by ten, so 30 and
  // 5 give "3.05", with the minor padded to two digits. The log text differs from the screen's for
  // kinds 0, 3 and 4 and for the unknown ones.
  const Case cases[] = {
      {0, 0, 0, 7, 10, "(NONE)", "NO MULTITASKER"},
      {1, 0x022A, 0, 7, 10, "DV 2.42", "DV 2.42"},
      {1, 0x0205, 0, 7, 10, "DV 2.05", "DV 2.05"},
      {2, 0, 0x0A03, 7, 10, "WIN 3.10", "WIN 3.10"},
      {2, 0, 0x0004, 7, 10, "Windows 95", "Windows 95"},
      {2, 0, 0x5F04, 7, 10, "Windows 95", "Windows 95"},
      {2, 0, 0x0080, 7, 10, "WIN 128.00", "WIN 128.00"},
      {2, 0, 0x0B03, 7, 10, "WIN 3.11", "WIN 3.11"},
      {3, 0x022A, 0x0A03, 7, 10, "DV and WIN", "(DV 2.42/WIN 3.10)"},
      {4, 0, 0, 20, 10, "OS/2 2.10", "OS/2 2.10:"},
      {4, 0, 0, 20, 0, "OS/2 2.00", "OS/2 2.00:"},
      {4, 0, 0, 30, 5, "OS/2 3.05", "OS/2 3.05:"},
      {5, 0x022A, 0, 20, 10, "(UNKNOWN)", "UNKNOWN"},
      {6, 0, 0x0A03, 20, 10, "(UNKNOWN)", "UNKNOWN"},
      {7, 0x022A, 0x0A03, 20, 10, "(UNKNOWN)", "UNKNOWN"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int{k.multitasker} << " " << k.screen);
    MultitaskerText t = DescribeMultitasker(k.multitasker, k.dv, k.win, k.dos_major, k.dos_minor);
    EXPECT_EQ(t.screen, k.screen);
    EXPECT_EQ(t.log, k.log);
  }
}

}  // namespace
