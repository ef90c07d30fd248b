#include "XServer.h"

#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ScreenProbe.h"

namespace {
pid_t xvfb = 0;
}  // namespace

void StopXvfb() {
  if (xvfb > 0) {
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    xvfb = 0;
  }
}

bool StartXvfb(const std::filesystem::path& log) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  xvfb = fork();
  if (xvfb == 0) {
    close(fds[0]);
    int errors = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(errors, 2);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-noreset", "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  // The number comes with a line feed, perhaps in a write of its own: closing the pipe before that
  // arrives would fail the server's write, and the server with it.
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (c != '\n' || number.empty()) return StopXvfb(), false;
  std::string display = ":" + number;
  setenv("DISPLAY", display.c_str(), 1);
  if (WaitForXServer()) return true;
  StopXvfb();
  return false;
}
