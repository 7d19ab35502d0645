// The owners of the process-wide state: a file layer, worker threads and a console made by the
// program (here by each test), and one made while another lives standing in for it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/file_layer.h"
#include "platform/folder_cache.h"
#include "platform/out_file.h"
#include "platform/workers.h"
#include "tests/support/e2e.h"

namespace {

namespace fs = std::filesystem;

size_t ThreadCount() {
  size_t n = 0;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) n += task.is_directory() ? 1 : 0;
  return n;
}

// The thread count once it has dropped to `want`, or after ten seconds what it is then: a joined
// thread can still be seen in /proc for a moment.
size_t ThreadCountSettledAt(size_t want) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  size_t n = ThreadCount();
  while (n != want && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    n = ThreadCount();
  }
  return n;
}

// Hidden files of this program's kind (".NAME.vtx-...") in a folder.
std::vector<std::string> Hidden(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().find(".vtx-") != std::string::npos) names.push_back(e.path().filename());
  return names;
}

// A file written whole through the file layer in use.
bool Written(const std::string& path) {
  auto out = dosfs::OutFile::Create(path);
  return out && out->Commit();
}

// A listing read by one file layer is not another's: a file layer made while the test's lives reads
// the folder anew, and once it goes the test's own answers again from what it had read.
TEST(FileLayer, OneMadeWhileAnotherLivesStandsInForIt) {
  e2e::TempDir dir;
  const std::string folder = dir.path().string() + "/";
  dosfs::FileLayer& outer = dosfs::FileLayer::Current();
  EXPECT_EQ(dosfs::ListedAttributes(folder + "NEW.TXT"), ENOENT);  // read and kept
  std::ofstream(dir / "NEW.TXT") << "made by someone else";
  EXPECT_EQ(dosfs::ListedAttributes(folder + "NEW.TXT"), ENOENT);
  {
    platform::Workers workers;
    dosfs::FileLayer inner(workers);
    EXPECT_EQ(&dosfs::FileLayer::Current(), &inner);
    EXPECT_EQ(&dosfs::FileLayer::Current().workers(), &workers);
    EXPECT_EQ(dosfs::ListedAttributes(folder + "NEW.TXT"), 0);
  }
  EXPECT_EQ(&dosfs::FileLayer::Current(), &outer);
  EXPECT_EQ(dosfs::ListedAttributes(folder + "NEW.TXT"), ENOENT);
}

// A file made ahead and never asked for goes with the file layer that made it.
TEST(FileLayer, AFileMadeAheadGoesWithItsOwner) {
  e2e::TempDir dir;
  {
    platform::Workers workers;
    dosfs::FileLayer files(workers);
    dosfs::PrepareCreate((dir / "FILES.BBS").string());
    workers.Ahead().Submit([] { return 0; }).get();  // the thread made it before this job
    EXPECT_EQ(Hidden(dir.path()).size(), 1u);
  }
  EXPECT_TRUE(Hidden(dir.path()).empty());
  EXPECT_FALSE(fs::exists(dir / "FILES.BBS"));
}

// The folders searched for the leftovers of dead runs are a run's: a run searches a folder once,
// and the next run (a file layer of its own) searches it again.
TEST(FileLayer, EachRunSearchesAFolderForLeftoversOnce) {
  e2e::TempDir dir;
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  const fs::path leftover = dir / (".VANTRIX.LST.vtx-" + std::to_string(dead) + "-aB3xYz");

  ASSERT_TRUE(Written((dir / "ONE.LST").string()));
  std::ofstream(leftover) << "left by a run that was killed";
  ASSERT_TRUE(Written((dir / "TWO.LST").string()));
  EXPECT_TRUE(fs::exists(leftover)) << "searched once a run";
  {
    platform::Workers workers;
    dosfs::FileLayer next_run(workers);
    ASSERT_TRUE(Written((dir / "THREE.LST").string()));
  }
  EXPECT_FALSE(fs::exists(leftover));
}

// A worker thread starts with its first job; when the workers go, every job handed over is done
// (a descriptor handed over is closed) and their threads have ended.
TEST(Workers, ThreadsStartWithTheirFirstJobAndEndWithEveryJobDone) {
  const size_t before = ThreadCount();
  int fd = -1;
  {
    platform::Workers workers;
    EXPECT_EQ(ThreadCount(), before);
    fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    workers.CloseLater(fd);
    EXPECT_EQ(workers.Ahead().Submit([] { return 7; }).get(), 7);
    EXPECT_EQ(ThreadCount(), before + 2);
    for (int i = 0; i < 100; ++i) workers.Commits().Post([] {});
    EXPECT_EQ(ThreadCount(), before + 3);
  }
  EXPECT_EQ(ThreadCountSettledAt(before), before);
  EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "closed before the workers went";
}

// The commits of one key (a folder's) go to one thread, so they are done in order; other keys are
// spread over the commit threads.
TEST(Workers, CommitsOfOneKeyShareAThread) {
  platform::Workers workers;
  constexpr size_t n = platform::Workers::kCommitThreads;
  std::set<platform::Background*> threads;
  for (size_t key = 0; key < n; ++key) {
    EXPECT_EQ(&workers.Commits(key), &workers.Commits(key + n)) << key;
    threads.insert(&workers.Commits(key));
  }
  EXPECT_EQ(threads.size(), n);
}

// The pool has as many threads as the thread count says, and they work side by side: each of its
// jobs waits until all of them have started. (Its threads are joined when it goes; a joined thread
// can still be seen in /proc for a moment, so that is not counted here.)
TEST(Workers, PoolJobsRunSideBySideOnTheThreadsCounted) {
  const size_t before = ThreadCount();
  ASSERT_EQ(setenv("VANTRIX_THREADS", "3", 1), 0);
  {
    platform::Workers workers;
    EXPECT_EQ(ThreadCount(), before) << "no thread before the first job";
    platform::JobPool& pool = workers.Pool();
    EXPECT_EQ(pool.size(), 3u);
    EXPECT_EQ(ThreadCount(), before + 3);
    std::mutex mutex;
    std::condition_variable all_in;
    int started = 0;
    std::vector<std::future<bool>> met;
    for (int i = 0; i < 3; ++i)
      met.push_back(pool.Submit([&] {
        std::unique_lock<std::mutex> lock(mutex);
        ++started;
        all_in.notify_all();
        return all_in.wait_for(lock, std::chrono::seconds(30), [&] { return started == 3; });
      }));
    for (auto& m : met) EXPECT_TRUE(m.get());
    // What a job throws comes out of its future.
    auto thrown = pool.Submit([]() -> int { throw std::runtime_error("job failed"); });
    EXPECT_THROW(thrown.get(), std::runtime_error);
  }
  unsetenv("VANTRIX_THREADS");
}

// The thread count: VANTRIX_THREADS when it is a number from 1 up, else the cores this process may
// run on (asked in a child whose affinity is cut to at most two of them).
TEST(Workers, ThreadCountFollowsTheVariableElseTheUsableCores) {
  cpu_set_t mine;
  ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
  const unsigned cores = static_cast<unsigned>(CPU_COUNT(&mine));
  struct Case {
    const char* value;  // null: unset
    unsigned want;
  };
  for (const Case& c : {Case{nullptr, cores}, Case{"1", 1}, Case{"7", 7}, Case{"0", cores}, Case{"-2", cores},
                        Case{"two", cores}, Case{"3x", cores}, Case{"", cores}, Case{"100000", 256}}) {
    if (c.value)
      setenv("VANTRIX_THREADS", c.value, 1);
    else
      unsetenv("VANTRIX_THREADS");
    EXPECT_EQ(platform::ThreadCount(), c.want) << (c.value ? c.value : "unset");
  }
  unsetenv("VANTRIX_THREADS");
  cpu_set_t two;
  CPU_ZERO(&two);
  unsigned taken = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
    if (CPU_ISSET(cpu, &mine)) {
      CPU_SET(cpu, &two);
      ++taken;
    }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (sched_setaffinity(0, sizeof two, &two) != 0) _exit(100);
    _exit(static_cast<int>(platform::ThreadCount()));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(static_cast<unsigned>(WEXITSTATUS(status)), taken);
}

// TheConsole() is the last made of the consoles that live; each keeps its own screen and state.
TEST(ConsoleOwner, TheConsoleIsTheLastMadeOfThoseThatLive) {
  platform::Console& outer = platform::TheConsole();
  outer.ClrScr();
  outer.PutCell(0, 0, 'A', 0x1E);
  outer.GotoXY(5, 6);
  {
    platform::Console inner;
    EXPECT_EQ(&platform::TheConsole(), &inner);
    EXPECT_EQ(inner.screen().At(0, 0).ch, ' ');
    EXPECT_EQ(inner.cursor_x(), 1);
    inner.SetAttr(0x4F);
    inner.PutChar('B');
    EXPECT_EQ(inner.screen().At(0, 0).ch, 'B');
    EXPECT_EQ(inner.screen().At(0, 0).attr, 0x4F);
  }
  EXPECT_EQ(&platform::TheConsole(), &outer);
  EXPECT_EQ(outer.screen().At(0, 0).ch, 'A');
  EXPECT_EQ(outer.screen().At(0, 0).attr, 0x1E);
  EXPECT_EQ(outer.cursor_x(), 5);
  EXPECT_EQ(outer.cursor_y(), 6);
  EXPECT_EQ(outer.attr(), 0x07);
}

}  // namespace
