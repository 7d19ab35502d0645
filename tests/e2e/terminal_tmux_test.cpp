// VANTRIX on a real terminal: runs in a detached tmux session on a private socket, typed at with
// send-keys and read back cell by cell (glyph and PC attribute) with capture-pane.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/e2e.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kDeadline = std::chrono::seconds(20);
constexpr auto kPollInterval = std::chrono::milliseconds(20);

using e2e::Shell;
using e2e::ShellQuote;

bool TmuxInstalled() {
  static const bool installed = Shell("tmux -V >/dev/null 2>&1") == 0;
  return installed;
}

// One cell of the pane as the terminal shows it: the glyph (UTF-8) and the PC attribute it stands for.
struct PaneCell {
  std::string glyph = " ";
  int attr = 0x07;
};

// SGR state while reading capture-pane -e output; colours are ANSI numbers, -1 the terminal default.
struct Sgr {
  int fg = -1, bg = -1;
  bool bold = false, blink = false, reverse = false;
};

constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int PcColour(int ansi, int fallback) {
  if (ansi < 0) return fallback;
  if (ansi < 8) return kAnsiToPc[ansi];
  if (ansi < 16) return 8 + kAnsiToPc[ansi - 8];
  return 0x100;  // not one of the sixteen: matches no expected attribute
}

// Bright foregrounds come as colours 8-15 or as bold; both read as the PC's bright colours.
int PcAttr(const Sgr& s) {
  int fg = PcColour(s.fg, 7);
  int bg = PcColour(s.bg, 0);
  if (s.reverse) std::swap(fg, bg);
  if (s.bold && fg < 8) fg += 8;
  if (bg > 7) return 0x100;
  return fg | bg << 4 | (s.blink ? 0x80 : 0);
}

void ApplySgr(Sgr& s, const std::vector<int>& p) {
  if (p.empty()) s = Sgr{};
  for (size_t i = 0; i < p.size(); ++i) {
    int v = p[i];
    if (v == 0) s = Sgr{};
    else if (v == 1) s.bold = true;
    else if (v == 22) s.bold = false;
    else if (v == 5) s.blink = true;
    else if (v == 25) s.blink = false;
    else if (v == 7) s.reverse = true;
    else if (v == 27) s.reverse = false;
    else if (v >= 30 && v <= 37) s.fg = v - 30;
    else if (v == 39) s.fg = -1;
    else if (v >= 40 && v <= 47) s.bg = v - 40;
    else if (v == 49) s.bg = -1;
    else if (v >= 90 && v <= 97) s.fg = v - 90 + 8;
    else if (v >= 100 && v <= 107) s.bg = v - 100 + 8;
    else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      (v == 38 ? s.fg : s.bg) = p[i + 2];
      i += 2;
    } else if ((v == 38 || v == 48) && i + 4 < p.size() && p[i + 1] == 2) {
      (v == 38 ? s.fg : s.bg) = 0x100;
      i += 4;
    }
  }
}

// The pane as captured with "capture-pane -p -e -N": rows of cells, SGR state carried across rows.
class Pane {
 public:
  explicit Pane(const std::string& capture) {
    Sgr sgr;
    std::vector<PaneCell> row;
    for (size_t i = 0; i < capture.size();) {
      auto b = static_cast<unsigned char>(capture[i]);
      if (b == '\n') {
        rows_.push_back(std::move(row));
        row.clear();
        ++i;
      } else if (b == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
        size_t j = i + 2;
        std::vector<int> params;
        int value = -1;
        for (; j < capture.size() && !(capture[j] >= 0x40 && capture[j] <= 0x7E); ++j) {
          if (capture[j] >= '0' && capture[j] <= '9') {
            value = (value < 0 ? 0 : value * 10) + (capture[j] - '0');
          } else if (capture[j] == ';') {
            params.push_back(value < 0 ? 0 : value);
            value = -1;
          }
        }
        if (value >= 0 || !params.empty()) params.push_back(value < 0 ? 0 : value);
        if (j < capture.size() && capture[j] == 'm') ApplySgr(sgr, params);
        i = j + 1;
      } else if (b == 0x1B) {
        i += 2;
      } else {
        size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        row.push_back(PaneCell{capture.substr(i, n), PcAttr(sgr)});
        i += n;
      }
    }
    if (!row.empty()) rows_.push_back(std::move(row));
  }

  int rows() const { return static_cast<int>(rows_.size()); }
  int cols(int row) const { return row >= 1 && row <= rows() ? static_cast<int>(rows_[row - 1].size()) : 0; }

  // 1-based like the screen: the glyphs of `length` cells from column `col` of row `row`.
  std::string Text(int col, int row, int length) const {
    std::string out;
    for (int c = col; c < col + length; ++c) out += At(c, row).glyph;
    return out;
  }
  int Attr(int col, int row) const { return At(col, row).attr; }
  // The attributes of `length` cells, or -1 when they differ.
  int AttrOf(int col, int row, int length) const {
    int a = Attr(col, row);
    for (int c = col + 1; c < col + length; ++c)
      if (Attr(c, row) != a) return -1;
    return a;
  }
  // Blank cells: spaces, or cells the terminal only cleared (capture-pane leaves those out at a row's
  // end); their foreground is never seen, so only text is checked for colours.
  bool Blank(int col, int row, int length) const {
    for (int c = col; c < col + length; ++c) {
      const std::string& g = At(c, row).glyph;
      if (!g.empty() && g != " ") return false;
    }
    return true;
  }
  // Does the row hold `text` starting at `col`?
  bool Has(int col, int row, const std::string& text) const {
    return Text(col, row, static_cast<int>(Utf8Length(text))) == text;
  }

  std::string Dump() const {
    std::string out;
    for (const auto& row : rows_) {
      for (const auto& cell : row) out += cell.glyph;
      out += '\n';
    }
    return out;
  }

  static size_t Utf8Length(const std::string& s) {
    size_t n = 0;
    for (unsigned char b : s) n += (b & 0xC0) != 0x80;
    return n;
  }

 private:
  // Outside the captured cells: no glyph, no attribute.
  const PaneCell& At(int col, int row) const {
    static const PaneCell kNone{"", -1};
    if (row < 1 || row > rows() || col < 1 || col > cols(row)) return kNone;
    return rows_[row - 1][col - 1];
  }
  std::vector<std::vector<PaneCell>> rows_;
};

// A detached tmux session on a private server, running VANTRIX in `dir`. The server's socket, the
// program's pid and its exit status live in a control folder; the server is killed at the end.
// The terminal type the program is given: tmux's own when none.
using TermType = std::optional<std::string>;

class Session {
 public:
  // Standard error goes to a file of its own, and once the program has ended the terminal's modes
  // are recorded (stty -a), so that a test can see how it was left.
  Session(const fs::path& dir, const std::vector<std::string>& args, int cols = 80, int rows = 25,
          const TermType& term = std::nullopt) {
    socket_ = Ctl("tmux");
    std::string env = "exec env COMSPEC=/bin/sh VANTRIX_NODELAY=1 TZ=UTC";
    if (term) env += " TERM=" + ShellQuote(*term);
    std::string program = env + " " + ShellQuote(VANTRIX_BIN);
    for (const std::string& a : args) program += " " + ShellQuote(a);
    program += " 2>" + ShellQuote(Ctl("err"));
    std::string inner = "ulimit -c 0; echo $$ >" + ShellQuote(Ctl("pid")) + "; " + program;
    std::string command = "cd " + ShellQuote(dir.string()) + " && sh -c " + ShellQuote(inner) + "; echo $? >" +
                          ShellQuote(Ctl("rc.tmp")) + "; stty -a >" + ShellQuote(Ctl("stty")) + " 2>&1; mv " +
                          ShellQuote(Ctl("rc.tmp")) + " " + ShellQuote(Ctl("rc")) + "; sleep 60";
    started_ = Tmux("new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " -s vtx " +
                    ShellQuote(command)) == 0;
  }
  ~Session() { Tmux("kill-server"); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool started() const { return started_; }

  int Tmux(const std::string& args) const { return Shell(TmuxCommand(args) + " >/dev/null 2>&1"); }
  std::string TmuxOutput(const std::string& args) const {
    std::string out = Ctl("out");
    Shell(TmuxCommand(args) + " >" + ShellQuote(out) + " 2>/dev/null");
    return e2e::ReadFile(out);
  }

  void Keys(const std::string& keys) const { EXPECT_EQ(Tmux("send-keys -t vtx " + keys), 0) << keys; }
  // A pane or window variable such as #{cursor_flag}.
  std::string Variable(const std::string& name) const {
    std::string v = TmuxOutput("display-message -p -t vtx " + ShellQuote("#{" + name + "}"));
    while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
    return v;
  }

  bool Ended() const { return e2e::Exists(Ctl("rc")); }
  int Status() const { return std::atoi(e2e::ReadFile(Ctl("rc")).c_str()); }
  std::string Err() const { return e2e::ReadFile(Ctl("err")); }
  // The terminal's mode flags after the program ended (stty -a, split at blanks).
  std::vector<std::string> TtyModes() const {
    std::istringstream in(e2e::ReadFile(Ctl("stty")));
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
  }
  std::string Pid() const {
    std::string pid = e2e::ReadFile(Ctl("pid"));
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    return pid;
  }

  // Polls the pane until `ready` holds on a settled screen (two captures alike, so no frame is
  // half drawn); false at the deadline. `last` receives the last capture.
  bool WaitForPane(const std::function<bool(const Pane&)>& ready, Pane* last = nullptr) const {
    const auto deadline = Clock::now() + kDeadline;
    std::string previous;
    for (;;) {
      std::string capture = TmuxOutput("capture-pane -p -e -N -t vtx");
      Pane pane(capture);
      bool ok = capture == previous && ready(pane);
      if (last) *last = pane;
      if (ok) return true;
      if (Clock::now() > deadline) return false;
      previous = std::move(capture);
      std::this_thread::sleep_for(kPollInterval);
    }
  }
  bool WaitForEnd() const {
    const auto deadline = Clock::now() + kDeadline;
    while (!Ended()) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(kPollInterval);
    }
    return true;
  }

 private:
  std::string Ctl(const std::string& name) const { return (ctl_ / name).string(); }
  // No user configuration, UTF-8 output, and usable from inside another tmux.
  std::string TmuxCommand(const std::string& args) const {
    return "env -u TMUX SHELL=/bin/sh tmux -u -f /dev/null -S " + ShellQuote(socket_) + " " + args;
  }
  e2e::TempDir ctl_;
  std::string socket_;
  bool started_ = false;
};

class TerminalTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TmuxInstalled()) << "tmux is not installed: tools/install-deps.sh installs it";
  }
};

// The terminal is given back: cursor shown, the tty cooked again (lines edited, typing echoed) and,
// for types that have them, the alternate screen left and keypad mode off (the Linux console's type
// has neither).
void ExpectRestored(const Session& s, bool xterm_like) {
  EXPECT_EQ(s.Variable("cursor_flag"), "1");
  if (xterm_like) {
    EXPECT_EQ(s.Variable("alternate_on"), "0");
    EXPECT_EQ(s.Variable("keypad_flag"), "0");
  }
  const std::vector<std::string> modes = s.TtyModes();
  for (const char* mode : {"icanon", "echo", "isig", "icrnl"})
    EXPECT_NE(std::find(modes.begin(), modes.end(), mode), modes.end()) << mode;
}

// --- the error screen, under terminal types with 16 and with 8 colours --------------------------

// Terminal types ncurses draws on (16 and 8 colours), and those it does not know or cannot draw on,
// which get plain ANSI drawing.
struct TermCase {
  const char* name;
  const char* term;
  bool xterm_like;  // has an alternate screen and a keypad mode
};
void PrintTo(const TermCase& c, std::ostream* os) { *os << "TERM=" << c.term; }

class TerminalTmuxTerm : public TerminalTmux, public ::testing::WithParamInterface<TermCase> {};

TEST_P(TerminalTmuxTerm, ErrorScreenShowsItsMessageAndEndsOnAKey) {
  e2e::TempDir dir;
  e2e::MakeBbs(dir.path(), {"--dirs", "12", "--files", "20"});
  Session s(dir.path(), {"/I"}, 80, 25, GetParam().term);
  ASSERT_TRUE(s.started());
  Pane pane("");
  ASSERT_TRUE(s.WaitForPane([](const Pane& p) { return p.Has(33, 21, "Press any key!"); }, &pane)) << pane.Dump();

  EXPECT_TRUE(pane.Has(19, 17, "An error has occurred with Vantrix v2.10!")) << pane.Dump();
  EXPECT_EQ(pane.AttrOf(19, 17, 41), 0x04);
  EXPECT_TRUE(pane.Has(16, 19, "The error is: /I switch (no filename specified)")) << pane.Dump();
  EXPECT_EQ(pane.AttrOf(16, 19, 12), 0x0C);  // "The error is" light red
  EXPECT_EQ(pane.AttrOf(28, 19, 2), 0x06);   // ": " brown
  EXPECT_EQ(pane.AttrOf(30, 19, 33), 0x0F);  // the message white
  EXPECT_EQ(pane.AttrOf(33, 21, 14), 0x0E);  // yellow
  EXPECT_TRUE(pane.Blank(1, 1, 80)) << pane.Dump();
  EXPECT_TRUE(pane.Blank(1, 16, 80)) << pane.Dump();
  EXPECT_EQ(s.Variable("cursor_flag"), "0");
  EXPECT_FALSE(s.Ended());

  s.Keys("Enter");
  ASSERT_TRUE(s.WaitForEnd());
  EXPECT_EQ(s.Status(), 16);
  ExpectRestored(s, GetParam().xterm_like);
  EXPECT_EQ(s.Err(), "");  // the error screen said it: nothing on standard error
}

// --- the help pages -------------------------------------------------------------------------------

bool ShowsHelpPage(const Pane& p, int page) {
  return p.Has(26, 2, "Vantrix v2.10 HELP, SCREEN " + std::to_string(page));
}

TEST_P(TerminalTmuxTerm, HelpPagesTurnOnePerKeyAndTheThirdKeyEndsTheRun) {
  e2e::TempDir dir;
  e2e::MakeBbs(dir.path(), {"--dirs", "12", "--files", "20"});
  Session s(dir.path(), {"/?"}, 80, 25, GetParam().term);
  ASSERT_TRUE(s.started());
  Pane pane("");
  ASSERT_TRUE(s.WaitForPane([](const Pane& p) { return ShowsHelpPage(p, 1); }, &pane)) << pane.Dump();
  EXPECT_EQ(pane.AttrOf(26, 2, 28), 0x3F);  // title white on cyan
  // Frame corners, the blinking mark of a toggling switch, a switch name and its description.
  EXPECT_EQ(pane.Text(1, 1, 1), "╔");
  EXPECT_EQ(pane.Text(80, 25, 1), "╝");
  EXPECT_EQ(pane.Attr(80, 25), 0x3B);
  EXPECT_EQ(pane.Text(2, 6, 1), "■");
  EXPECT_EQ(pane.Attr(2, 6), 0xBC);
  EXPECT_TRUE(pane.Has(3, 6, "/2      Toggles the usage of file sharing.")) << pane.Dump();
  EXPECT_EQ(pane.AttrOf(3, 6, 2), 0x31);
  EXPECT_EQ(pane.Attr(11, 6), 0x30);
  EXPECT_TRUE(pane.Has(18, 23, "SEE VANTRIX.DOC FOR MORE COMPLETE INFORMATION!")) << pane.Dump();
  EXPECT_EQ(pane.AttrOf(18, 23, 46), 0x3E);
  EXPECT_TRUE(pane.Has(22, 24, "Press any key to view the next screen.")) << pane.Dump();
  EXPECT_EQ(pane.AttrOf(22, 24, 38), 0x3A);

  for (int page = 2; page <= 3; ++page) {
    s.Keys("Space");
    ASSERT_TRUE(s.WaitForPane([page](const Pane& p) { return ShowsHelpPage(p, page); }, &pane))
        << page << "\n" << pane.Dump();
    EXPECT_FALSE(s.Ended()) << page;
  }
  EXPECT_TRUE(pane.Has(3, 4, "Examples:"));
  EXPECT_EQ(pane.AttrOf(3, 4, 9), 0x35);
  s.Keys("Space");
  ASSERT_TRUE(s.WaitForEnd());
  EXPECT_EQ(s.Status(), 0);
  ExpectRestored(s, GetParam().xterm_like);
}

const TermCase kTermCases[] = {
    {"Xterm256", "xterm-256color", true}, {"Linux", "linux", false}, {"Dumb", "dumb", true},
    {"Unknown", "nonsense", true},        {"Empty", "", true},
};

INSTANTIATE_TEST_SUITE_P(TerminalTypes, TerminalTmuxTerm, ::testing::ValuesIn(kTermCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- keys in DOS form: an extended key is one key, which turns no help page; control keys are keys

struct KeyCase {
  const char* tmux_key;
  int pages;  // help pages the terminal key turns
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.tmux_key << " (" << c.pages << " pages)"; }

class TerminalTmuxKeys : public TerminalTmux, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TerminalTmuxKeys, ATerminalKeyTurnsAsManyHelpPagesAsItHasDosKeys) {
  e2e::TempDir dir;
  e2e::MakeBbs(dir.path(), {"--dirs", "12", "--files", "20"});
  Session s(dir.path(), {"/?"});
  ASSERT_TRUE(s.started());
  Pane pane("");
  ASSERT_TRUE(s.WaitForPane([](const Pane& p) { return ShowsHelpPage(p, 1); }, &pane)) << pane.Dump();
  s.Keys(GetParam().tmux_key);
  // A Space after the key turns one page more, so what the key did shows once the Space has been read.
  s.Keys("Space");
  const int page = 2 + GetParam().pages;
  ASSERT_TRUE(s.WaitForPane([page](const Pane& p) { return ShowsHelpPage(p, page); }, &pane)) << pane.Dump();
  EXPECT_FALSE(s.Ended());
  for (int p = page; p <= 3; ++p) s.Keys("Space");
  ASSERT_TRUE(s.WaitForEnd());
  EXPECT_EQ(s.Status(), 0);
}

INSTANTIATE_TEST_SUITE_P(TerminalKeys, TerminalTmuxKeys,
                         ::testing::Values(KeyCase{"Home", 0}, KeyCase{"End", 0}, KeyCase{"Up", 0},
                                           KeyCase{"Down", 0}, KeyCase{"Left", 0}, KeyCase{"Right", 0},
                                           KeyCase{"PPage", 0}, KeyCase{"NPage", 0}, KeyCase{"IC", 0},
                                           KeyCase{"DC", 0}, KeyCase{"F1", 0}, KeyCase{"F10", 0},
                                           KeyCase{"Escape", 1}, KeyCase{"C-c", 1}, KeyCase{"Enter", 1},
                                           KeyCase{"BSpace", 1}, KeyCase{"a", 1}),
                         [](const auto& info) {
                           std::string name = info.param.tmux_key;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// --- a terminal smaller than the screen, and resizing -------------------------------------------

TEST_F(TerminalTmux, SmallTerminalShowsTheTopLeftAndANoticeAndRedrawsOnResize) {
  e2e::TempDir dir;
  e2e::MakeBbs(dir.path(), {"--dirs", "12", "--files", "20"});
  Session s(dir.path(), {"/?"}, 60, 20);
  ASSERT_TRUE(s.started());
  Pane pane("");
  ASSERT_TRUE(s.WaitForPane([](const Pane& p) { return p.Has(1, 20, "Terminal is 60x20; 80x25 needed"); }, &pane))
      << pane.Dump();
  EXPECT_TRUE(ShowsHelpPage(pane, 1)) << pane.Dump();
  EXPECT_EQ(pane.Text(1, 1, 3), "╔══");
  EXPECT_EQ(pane.cols(1), 60);
  EXPECT_TRUE(pane.Has(1, 19, "║ /I{fn}  Uses {fn} for the inclusion control file.")) << pane.Dump();

  ASSERT_EQ(s.Tmux("resize-window -t vtx -x 100 -y 30"), 0);
  ASSERT_TRUE(s.WaitForPane([](const Pane& p) { return p.Text(80, 25, 1) == "╝"; }, &pane)) << pane.Dump();
  EXPECT_TRUE(ShowsHelpPage(pane, 1));
  EXPECT_EQ(pane.Text(1, 20, 3), "║ /");
  EXPECT_TRUE(pane.Blank(81, 2, 20)) << pane.Dump();
  EXPECT_TRUE(pane.Blank(1, 26, 100)) << pane.Dump();
  EXPECT_TRUE(pane.Blank(1, 30, 100)) << pane.Dump();

  ASSERT_EQ(s.Tmux("resize-window -t vtx -x 80 -y 24"), 0);
  ASSERT_TRUE(s.WaitForPane([](const Pane& p) { return p.Has(1, 24, "Terminal is 80x24; 80x25 needed"); }, &pane))
      << pane.Dump();
  s.Keys("Space");
  ASSERT_TRUE(s.WaitForPane([](const Pane& p) { return ShowsHelpPage(p, 2); }, &pane)) << pane.Dump();
}

// --- the status screen during a run ---------------------------------------------------------------

// The fields of a /proc stat file after the program's name, from the state (the third field) on.
std::vector<std::string> StatFields(const fs::path& stat_file) {
  const std::string stat = e2e::ReadFile(stat_file);
  const size_t end = stat.rfind(") ");
  std::vector<std::string> fields;
  if (end == std::string::npos) return fields;
  std::istringstream in(stat.substr(end + 2));
  for (std::string f; in >> f;) fields.push_back(f);
  return fields;
}

// The user and system time a process has spent, while every thread of it sleeps; nothing while one
// of them runs (or waits for the disk).
std::optional<long> TicksWhileAsleep(const std::string& pid) {
  const fs::path proc = fs::path("/proc") / pid;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator(proc / "task", ec)) {
    std::vector<std::string> fields = StatFields(task.path() / "stat");
    if (fields.empty() || fields[0] != "S") return std::nullopt;
  }
  std::vector<std::string> fields = StatFields(proc / "stat");
  if (ec || fields.size() < 13) return std::nullopt;
  return std::atol(fields[11].c_str()) + std::atol(fields[12].c_str());  // utime and stime
}

// A run held while it writes its report: the report is a FIFO that the test reads, so the pass waits
// in a write whenever the pipe and the report's buffers are full (a few hundred kilobytes of a report
// of megabytes), until the test reads more of it.
//
// A key typed at a running lister is taken at its next record, but tmux hands it to the terminal some
// time after send-keys returns. So a key is typed only while the run is held, and the report is read
// on only once the key waits in the terminal's input: the run then takes it before it can list
// anything more than a record, however late tmux was and however slow the run is.
class TerminalTmuxRun : public TerminalTmux {
 protected:
  static constexpr int kDirs = 500;
  static constexpr int kFiles = 300;
  static constexpr const char* kPipe = "REPORT.PIP";

  ~TerminalTmuxRun() override {
    if (reader_ >= 0) close(reader_);
  }
  void MakeHeldBbs() {
    e2e::MakeBbs(dir_.path(), {"--dirs", std::to_string(kDirs), "--files", std::to_string(kFiles), "--bench",
                               "--no-files", "--ext", "0"});
    const fs::path pipe = dir_ / kPipe;
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0) << pipe;
    reader_ = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // the lister's open then finds a reader
    ASSERT_GE(reader_, 0) << pipe;
  }
  std::vector<std::string> HeldArgs() const { return {std::string("/O") + kPipe}; }
  // Reads `bytes` more of the report, or (0) all of it until the run has ended and the pipe is empty.
  void Read(const Session& s, size_t bytes) {
    const size_t want = report_.size() + bytes;
    const auto deadline = Clock::now() + kDeadline;
    char buf[65536];
    while ((bytes == 0 || report_.size() < want) && Clock::now() < deadline) {
      ssize_t n = read(reader_, buf, bytes == 0 ? sizeof buf : std::min(sizeof buf, want - report_.size()));
      if (n > 0) {
        report_.append(buf, static_cast<size_t>(n));
        continue;
      }
      if (bytes == 0 && n == 0 && s.Ended()) return;
      pollfd p{reader_, POLLIN, 0};
      if (poll(&p, 1, 10) < 0 || (p.revents & POLLHUP)) std::this_thread::sleep_for(kPollInterval);
    }
    EXPECT_TRUE(bytes == 0 ? s.Ended() : report_.size() >= want) << report_.size() << " bytes read";
  }

  // Waits until the run is held: every thread of the lister asleep, twice in a row, with no CPU time
  // spent in between. The pass does not sleep on its own, so asleep means waiting for the test to read.
  bool WaitUntilHeld(const Session& s) const {
    const std::string pid = s.Pid();
    if (pid.empty()) return false;
    const auto deadline = Clock::now() + kDeadline;
    std::optional<long> last;
    while (Clock::now() < deadline) {
      std::optional<long> ticks = TicksWhileAsleep(pid);
      if (ticks && last && *ticks == *last) return true;
      last = ticks;
      std::this_thread::sleep_for(kPollInterval);
    }
    return false;
  }
  // Types a key while the run is held and waits until the key is in the terminal's input, where the
  // run finds it at its next record once the test reads on.
  void TypeWhileHeld(const Session& s, const std::string& key) const {
    ASSERT_TRUE(WaitUntilHeld(s)) << "the run was not held";
    const std::string tty = s.Variable("pane_tty");
    const int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << tty;
    s.Keys(key);
    int waiting = 0;
    const auto deadline = Clock::now() + kDeadline;
    while ((ioctl(fd, FIONREAD, &waiting) != 0 || waiting == 0) && Clock::now() < deadline)
      std::this_thread::sleep_for(kPollInterval);
    close(fd);
    ASSERT_GT(waiting, 0) << key << " never reached the terminal";
  }

  e2e::TempDir dir_;
  int reader_ = -1;
  std::string report_;  // what was read of it
};

bool ShowsStatusScreen(const Pane& p) {
  return p.Has(18, 3, "Vantrix v2.10 Master Files Lister and MORE!") && p.Has(66, 21, "HARD DRIVE");
}

// The number in a text right after `label`, or -1.
long NumberAfter(const std::string& text, const std::string& label) {
  size_t at = text.find(label);
  if (at == std::string::npos) return -1;
  return std::strtol(text.c_str() + at + label.size(), nullptr, 10);
}

// The number in a text right before `label`, or -1.
long NumberBefore(const std::string& text, const std::string& label) {
  size_t end = text.find(label);
  if (end == std::string::npos) return -1;
  size_t start = end;
  while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) --start;
  return start == end ? -1 : std::strtol(text.c_str() + start, nullptr, 10);
}

TEST_F(TerminalTmuxRun, StatusScreenThenQuietModeThenAbortWithTotals) {
  MakeHeldBbs();
  Session s(dir_.path(), HeldArgs());
  ASSERT_TRUE(s.started());
  Pane pane("");
  ASSERT_TRUE(s.WaitForPane(ShowsStatusScreen, &pane)) << pane.Dump();

  EXPECT_EQ(pane.AttrOf(18, 3, 43), 0x1C);  // title light red on blue
  EXPECT_EQ(pane.AttrOf(66, 21, 10), 0x6F);
  EXPECT_TRUE(pane.Has(2, 2, "╔═")) << pane.Dump();
  EXPECT_EQ(pane.AttrOf(2, 2, 76), 0x1F);
  EXPECT_TRUE(pane.Has(30, 6, "DIRECTORY INFORMATION"));
  EXPECT_EQ(pane.AttrOf(30, 6, 21), 0x5E);
  EXPECT_TRUE(pane.Has(3, 7, "DirPath:"));
  // The directory the last frame caught (the first one, unless the run was slow): its data-file name
  // and its folder, in white on magenta.
  const std::string name = pane.Text(46, 7, 8);
  EXPECT_TRUE(std::regex_match(name, std::regex("DIR[0-9]{5}"))) << pane.Dump();
  EXPECT_TRUE(pane.Has(12, 7, "FILES\\" + name + "\\")) << pane.Dump();
  EXPECT_EQ(pane.AttrOf(46, 7, 8), 0x5F);
  EXPECT_TRUE(pane.Has(3, 17, "Total Files:"));
  EXPECT_EQ(pane.AttrOf(3, 17, 12), 0x3B);
  EXPECT_TRUE(pane.Has(3, 21, "Command Line Used:"));
  EXPECT_EQ(pane.AttrOf(3, 21, 18), 0x6E);
  EXPECT_TRUE(pane.Has(66, 22, "NO"));
  // Shadows: a block right of each box row but the first, half blocks under the box.
  EXPECT_EQ(pane.Text(78, 7, 1), "█");
  EXPECT_EQ(pane.Attr(78, 7), 0x08);
  EXPECT_EQ(pane.Text(4, 10, 75), [] {
    std::string s;
    for (int i = 0; i < 75; ++i) s += "▀";
    return s;
  }());
  EXPECT_EQ(pane.AttrOf(4, 10, 75), 0x08);
  EXPECT_EQ(s.Variable("cursor_flag"), "0");

  ASSERT_NO_FATAL_FAILURE(TypeWhileHeld(s, "F"));
  Read(s, 1 << 20);  // more than the report's buffers: the pass goes on for many records
  const std::string quiet = "Vantrix v2.10 is now in QUIET {fast} mode.";
  ASSERT_TRUE(s.WaitForPane([&](const Pane& p) { return p.Has(3, 25, quiet); }, &pane)) << pane.Dump();
  EXPECT_EQ(pane.AttrOf(3, 25, 42), 0x0C);
  EXPECT_FALSE(s.Ended());

  // The run waits for the pipe again; it takes the key before its next record. Every entry read so
  // far was listed before the key (an entry's stored name has its dot in the ninth column).
  ASSERT_NO_FATAL_FAILURE(TypeWhileHeld(s, "x"));
  size_t entries_before_key = 0;
  for (size_t start = 0, end; (end = report_.find("\r\n", start)) != std::string::npos; start = end + 2)
    if (end - start > 8 && report_[start + 8] == '.') ++entries_before_key;
  Read(s, 0);
  ASSERT_TRUE(s.WaitForEnd());
  EXPECT_EQ(s.Status(), 0);
  ExpectRestored(s, true);

  // The abort came after everything read before the key, well before the end: not all directories
  // were listed.
  std::string log = e2e::ReadFile(dir_ / "VANTRIX.LOG");
  const std::string& report = report_;
  EXPECT_NE(log.find("[Log file closed (finished): "), std::string::npos) << log.substr(log.size() - 300);
  long processed = NumberBefore(log, " files processed -- ");
  long listed = NumberAfter(report, "Total Number of Files Listed: ");
  EXPECT_EQ(listed, processed);
  EXPECT_GT(entries_before_key, 0u);
  EXPECT_GE(listed, static_cast<long>(entries_before_key));
  EXPECT_LT(listed, long{kFiles} * (kDirs - 2));
  EXPECT_NE(report.find("Total Number of Bytes: "), std::string::npos);
}

struct SignalCase {
  const char* name;
  int status;  // the shell's status of a program ended by the signal: 128 + its number
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << "SIG" << c.name << " (status " << c.status << ")"; }

class TerminalTmuxSignal : public TerminalTmuxRun, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(TerminalTmuxSignal, TheTerminalIsRestoredAndTheSignalEndsTheProgram) {
  MakeHeldBbs();
  Session s(dir_.path(), HeldArgs());
  ASSERT_TRUE(s.started());
  Pane pane("");
  ASSERT_TRUE(s.WaitForPane(ShowsStatusScreen, &pane)) << pane.Dump();
  EXPECT_EQ(s.Variable("alternate_on"), "1");
  EXPECT_EQ(s.Variable("keypad_flag"), "1");
  ASSERT_FALSE(s.Pid().empty());
  ASSERT_EQ(Shell("kill -" + std::string(GetParam().name) + " " + s.Pid()), 0);
  ASSERT_TRUE(s.WaitForEnd());
  EXPECT_EQ(s.Status(), GetParam().status);
  ExpectRestored(s, true);
}

INSTANTIATE_TEST_SUITE_P(TerminalSignals, TerminalTmuxSignal,
                         ::testing::Values(SignalCase{"INT", 130}, SignalCase{"TERM", 143}, SignalCase{"HUP", 129}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every fatal signal gives the terminal back, under ncurses and under plain ANSI drawing alike; the
// run waits at a help page meanwhile.
class TerminalTmuxFatalSignal : public TerminalTmux,
                                public ::testing::WithParamInterface<std::tuple<SignalCase, TermCase>> {};

TEST_P(TerminalTmuxFatalSignal, TheTerminalIsRestoredAndTheSignalEndsTheProgram) {
  const auto& [signal, term] = GetParam();
  e2e::TempDir dir;
  e2e::MakeBbs(dir.path(), {"--dirs", "12", "--files", "20"});
  Session s(dir.path(), {"/?"}, 80, 25, term.term);
  ASSERT_TRUE(s.started());
  Pane pane("");
  ASSERT_TRUE(s.WaitForPane([](const Pane& p) { return ShowsHelpPage(p, 1); }, &pane)) << pane.Dump();
  ASSERT_FALSE(s.Pid().empty());
  ASSERT_EQ(Shell("kill -" + std::string(signal.name) + " " + s.Pid()), 0);
  ASSERT_TRUE(s.WaitForEnd());
  EXPECT_EQ(s.Status(), signal.status);
  ExpectRestored(s, term.xterm_like);
}

INSTANTIATE_TEST_SUITE_P(
    TerminalSignals, TerminalTmuxFatalSignal,
    ::testing::Combine(::testing::Values(SignalCase{"INT", 130}, SignalCase{"TERM", 143}, SignalCase{"HUP", 129},
                                         SignalCase{"QUIT", 131}, SignalCase{"USR1", 138}, SignalCase{"PIPE", 141},
                                         SignalCase{"ALRM", 142}, SignalCase{"ABRT", 134}),
                       ::testing::Values(kTermCases[0], kTermCases[2])),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
