// Child programs: fork and exec of the interpreter, with exec failures reported through a pipe.
#include "platform/shell.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/signals.h"

namespace platform {
namespace {

// Runs a command line through an interpreter in a forked child and tells a failed start from a
// program that ran. A leading DOS name is first swapped for a path found by a case-blind folder
// search. The child then applies the table of stream replacements and execs, while the parent
// reads a pipe and reaps it. ReplaceChildStream fills that table, so it affects only runs started
// after it.
std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

bool IsRegularFile(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A file in `folder` whose name is one of `wanted` (upper case), compared without case.
std::optional<std::string> FindIn(const std::string& folder, const std::vector<std::string>& wanted) {
  DIR* d = opendir(folder.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> found;
  // The index of the best match so far also bounds the inner loop, so the order of `wanted`
  // decides and not that of readdir: a match at index 1 can still give way to one at 0, never the
  // reverse.
  size_t best = wanted.size();
  while (struct dirent* e = readdir(d)) {
    std::string up = Upper(e->d_name);
    for (size_t i = 0; i < wanted.size() && i < best; ++i) {
      std::string path = folder + "/" + e->d_name;
      if (up == wanted[i] && IsRegularFile(path)) {
        found = path;
        best = i;
      }
    }
  }
  closedir(d);
  return found;
}

std::string SelfFolder() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  // readlink writes no terminating null, so the returned length sets the end.
  std::string p(buf, static_cast<size_t>(n));
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

constexpr int kInherited = -2;
int g_child_streams[3] = {kInherited, kInherited, kInherited};  // else the descriptor, or -1 for /dev/null

// In the child, before exec: only system calls.
void ReplaceStreams() {
  int null_fd = -1;
  for (int stream = 0; stream < 3; ++stream) {
    int source = g_child_streams[stream];
    if (source == kInherited) continue;
    if (source < 0) {
      if (null_fd < 0) null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
      source = null_fd;
    }
    if (source < 0 || dup2(source, stream) < 0) close(stream);  // never the caller's, whatever fails
  }
}

}  // namespace

void ReplaceChildStream(int stream, int local) {
  if (stream >= 0 && stream < 3) g_child_streams[stream] = local < 0 ? -1 : local;
}

std::optional<std::string> FindDosProgram(std::string_view dos_name) {
  std::string name = Upper(dos_name);
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return std::nullopt;
  std::string base = name;
  // The length test keeps a bare ".EXE" from becoming an empty name.
  if (base.size() > 4 && (base.ends_with(".EXE") || base.ends_with(".COM")))
    base.resize(base.size() - 4);
  std::vector<std::string> wanted{name};
  if (base != name) wanted.push_back(base);
  if (auto here = FindIn(".", wanted)) return "./" + here->substr(2);
  std::string self = SelfFolder();
  if (!self.empty()) return FindIn(self, wanted);
  return std::nullopt;
}

std::optional<std::string> Comspec() {
  const char* comspec = std::getenv("COMSPEC");
  if (!comspec) return std::nullopt;
  return std::string(comspec);
}

std::string ShellQuote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    // Nothing can be escaped inside single quotes, so the quoting is closed, an escaped quote
    // added and the quoting reopened: it's becomes 'it'\''s'.
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += "'";
  return out;
}

int RunThroughComspec(const std::string& comspec, const std::string& command_line) {
  std::string interpreter = Upper(comspec);
  size_t slash = interpreter.find_last_of("/\\");
  std::string leaf = slash == std::string::npos ? interpreter : interpreter.substr(slash + 1);
  bool dos_style = leaf == "COMMAND.COM" || leaf == "CMD.EXE" || leaf == "COMMAND" || leaf == "CMD";

  std::string command = command_line;
  size_t space = command.find(' ');
  std::string first = command.substr(0, space);
  if (auto program = FindDosProgram(first)) {
    // With a file VTXCFG in the current folder, "vtxcfg.exe /a" becomes './VTXCFG' /a for a POSIX
    // shell.
    command = (dos_style ? *program : ShellQuote(*program)) +
              (space == std::string::npos ? std::string() : command.substr(space));
  }

  int pipefd[2];
  // A successful exec closes the child's write end through close-on-exec, which the parent sees as
  // end of file.
  if (pipe2(pipefd, O_CLOEXEC) != 0) return errno;
  pid_t pid = fork();
  if (pid < 0) {
    int e = errno;
    close(pipefd[0]);
    close(pipefd[1]);
    return e;
  }
  if (pid == 0) {
    // Until exec the child shares the signal pipe, so a handler still installed here would wake
    // the parent's signal thread.
    ResetSignalsForChild();
    close(pipefd[0]);
    ReplaceStreams();
    const char* flag = dos_style ? "/C" : "-c";
    execl(comspec.c_str(), comspec.c_str(), flag, command.c_str(), static_cast<char*>(nullptr));
    int e = errno;
    ssize_t ignored = write(pipefd[1], &e, sizeof e);
    (void)ignored;
    // Unlike exit, this runs no atexit handlers and flushes no stdio buffers copied from the
    // parent.
    _exit(127);
  }
  // While the parent held its own write end, the read below would never reach end of file.
  close(pipefd[1]);
  int child_errno = 0;
  ssize_t n;
  do {
    n = read(pipefd[0], &child_errno, sizeof child_errno);
  } while (n < 0 && errno == EINTR);
  close(pipefd[0]);
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A whole int is the errno of a failed exec; no bytes mean that the interpreter started.
  return n == static_cast<ssize_t>(sizeof child_errno) ? child_errno : 0;
}

}  // namespace platform
