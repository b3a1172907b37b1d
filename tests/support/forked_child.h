// For tests: a function run in a forked child process, which talks back through a pipe (a
// line when it is ready, or anything it wants the parent to check), waits on a second pipe
// for the parent's word without sleeping, and whose end (an exit code or a signal) the
// parent collects. Its signals start at their default actions, unblocked, and it dumps no
// core.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

namespace velt::testing {

// What the child's function gets: where it says things, and where it waits for the parent.
struct ChildPipes {
  int report = -1;  // write: read by the parent with ReadLine and ReadRest
  int word = -1;    // read: a byte from the parent's Tell, or the end when the parent goes

  void Say(const std::string& text) const {
    for (size_t done = 0; done < text.size();) {
      const ssize_t wrote = write(report, text.data() + done, text.size() - done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return;
      done += static_cast<size_t>(wrote);
    }
  }
  // Blocks until the parent calls Tell (true) or goes away (false).
  bool WaitForWord() const {
    char byte = 0;
    for (;;) {
      const ssize_t got = read(word, &byte, 1);
      if (got < 0 && errno == EINTR) continue;
      return got == 1;
    }
  }
};

class ForkedChild {
 public:
  // Runs `body` in a child, which ends with _exit of what it returns. False when no child
  // could be started.
  bool Start(const std::function<int(const ChildPipes&)>& body) {
    int report[2];
    int word[2];
    if (pipe(report) != 0) return false;
    if (pipe(word) != 0) {
      close(report[0]);
      close(report[1]);
      return false;
    }
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      close(report[0]);
      close(word[1]);
      prctl(PR_SET_DUMPABLE, 0);
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      for (int number = 1; number <= SIGRTMAX; ++number) {
        if (number != SIGKILL && number != SIGSTOP) signal(number, SIG_DFL);
      }
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      _exit(body(ChildPipes{report[1], word[0]}));
    }
    close(report[1]);
    close(word[0]);
    report_ = report[0];
    word_ = word[1];
    return true;
  }

  ~ForkedChild() {
    if (word_ >= 0) close(word_);
    if (report_ >= 0) close(report_);
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  ForkedChild() = default;
  ForkedChild(const ForkedChild&) = delete;
  ForkedChild& operator=(const ForkedChild&) = delete;

  pid_t Pid() const { return pid_; }

  // The child's next line, without its '\n' (what came before the end when it ends first).
  // The poll's minute is only a safety net against a child that hangs.
  std::string ReadLine() {
    std::string line;
    char byte = 0;
    while (Next(&byte) && byte != '\n') line += byte;
    return line;
  }
  // Everything the child says from here to its end.
  std::string ReadRest() {
    std::string rest;
    char byte = 0;
    while (Next(&byte)) rest += byte;
    return rest;
  }
  // Lets a child in WaitForWord go on.
  void Tell() {
    const char byte = 'w';
    while (write(word_, &byte, 1) < 0 && errno == EINTR) {
    }
  }
  // The child's wait status, once it ended.
  int Wait() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    return status;
  }

 private:
  bool Next(char* byte) {
    pollfd ready{report_, POLLIN, 0};
    if (poll(&ready, 1, 60000) <= 0) return false;
    for (;;) {
      const ssize_t got = read(report_, byte, 1);
      if (got < 0 && errno == EINTR) continue;
      return got == 1;
    }
  }

  pid_t pid_ = -1;
  int report_ = -1;
  int word_ = -1;
  bool reaped_ = false;
};

// True when wait status `status` is an end by signal `number`.
inline bool EndedBySignal(int status, int number) {
  return WIFSIGNALED(status) && WTERMSIG(status) == number;
}

}  // namespace velt::testing
