// door_peer OUT [--fd N] -- COMMAND...: runs COMMAND with one end of a socketpair as its standard
// input (or as descriptor N), the way a telnet BBS hands a door its caller, and keeps every byte the
// "caller" receives in OUT, written there as it comes. Exits with the command's status.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  int fd = 0;
  int command = 2;
  if (argc > 4 && std::strcmp(argv[2], "--fd") == 0) {
    fd = std::atoi(argv[3]);
    command = 4;
  }
  if (argc < command + 2 || std::strcmp(argv[command], "--") != 0 || fd < 0) {
    std::fprintf(stderr, "usage: door_peer OUT [--fd N] -- COMMAND...\n");
    return 2;
  }
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 2;
  pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    close(sv[0]);
    if (sv[1] != fd) {
      dup2(sv[1], fd);
      close(sv[1]);
    }
    execvp(argv[command + 1], argv + command + 1);
    _exit(127);
  }
  close(sv[1]);
  int out = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return 2;
  char buf[4096];
  ssize_t n;
  while ((n = read(sv[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
    for (ssize_t done = 0; n > 0 && done < n;) {
      ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
      if (w <= 0) return 2;
      done += w;
    }
  }
  close(out);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
