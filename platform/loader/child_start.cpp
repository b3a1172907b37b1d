// The start of a program the process host runs, with posix_spawn: the child's descriptors,
// signals and process group are all set by the spawn itself, never by code in the child.
#include "platform/loader/child_start.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

namespace velt {

int ForegroundTerminal() {
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (tcgetpgrp(fd) != getpgrp()) {
    close(fd);
    return -1;
  }
  return fd;
}

void TakeForegroundBack(int fd) {
  sigset_t ttou;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &ttou, &before);
  tcsetpgrp(fd, getpgrp());
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

int StartChild(const std::string& path, char* const* argv, int write_fd, int tty, pid_t* pid) {
  // The terminal's foreground first, while the descriptor is surely its own; standard output
  // and error into the pipe next, then standard input from /dev/null, so that a pipe end
  // that happens to be descriptor 0, 1 or 2 is copied before it is replaced.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (tty >= 0) posix_spawn_file_actions_addtcsetpgrp_np(&actions, tty);
  posix_spawn_file_actions_adddup2(&actions, write_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, write_fd, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

  // Its own process group, so that it can be ended whole and its keys reach it alone.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  // glibc reports a failed exec of the child as the result of posix_spawn itself.
  const int spawn_error = posix_spawn(pid, path.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return spawn_error;
}

}  // namespace velt
