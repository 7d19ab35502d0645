// door_peer OUT -- COMMAND...: runs COMMAND with one end of a socketpair as its standard input, the
// way a telnet BBS hands a door its caller, and keeps every byte the "caller" receives in OUT.
// Exits with the command's status.
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
    std::fprintf(stderr, "usage: door_peer OUT -- COMMAND...\n");
    return 2;
  }
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 2;
  pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    close(sv[0]);
    dup2(sv[1], 0);
    close(sv[1]);
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  close(sv[1]);
  FILE* out = std::fopen(argv[1], "wb");
  if (!out) return 2;
  char buf[4096];
  ssize_t n;
  while ((n = read(sv[0], buf, sizeof buf)) > 0) std::fwrite(buf, 1, static_cast<size_t>(n), out);
  std::fclose(out);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
