// The POSIX process host: runs an outside program with posix_spawn under the name exactly as
// given in a process group of its own, feeds it /dev/null, collects the tail of its output
// through one pipe while it runs, ends it when it stops or when this program must end, reaps
// it, and builds the DOS-style environment block from environ.
#include "platform/posix_process_host.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <vector>

#include "platform/signal_rules.h"

namespace velt {
namespace {

// The last bytes of a program's output, at most `limit` of them once taken.
class OutputTail {
 public:
  explicit OutputTail(size_t limit) : limit_(limit) {}

  void Append(const char* bytes, size_t count) {
    text_.append(bytes, count);
    if (text_.size() > 2 * limit_) DropFront(text_.size() - limit_);
  }

  // The tail, starting after a line end when the front was cut inside a line (a tail that
  // holds no line end at all is kept whole).
  std::string Take() {
    if (text_.size() > limit_) DropFront(text_.size() - limit_);
    if (cut_ && last_dropped_ != '\n') {
      const size_t line_end = text_.find('\n');
      if (line_end != std::string::npos) text_.erase(0, line_end + 1);
    }
    return std::move(text_);
  }

 private:
  void DropFront(size_t count) {
    last_dropped_ = text_[count - 1];
    cut_ = true;
    text_.erase(0, count);
  }

  size_t limit_;
  std::string text_;
  bool cut_ = false;
  char last_dropped_ = '\n';
};

// Reads what is there to read on `fd` into `tail`; false at the end of the output or on an
// error, true when the pipe is still open (or, with a non-blocking fd, simply empty now).
bool ReadSome(int fd, OutputTail& tail) {
  std::array<char, 16384> buffer;
  for (;;) {
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n > 0) {
      tail.Append(buffer.data(), static_cast<size_t>(n));
      return true;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

// Takes what the pipe still holds without waiting for more.
void DrainOutput(int fd, OutputTail& tail) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  while (ReadSome(fd, tail)) {
    pollfd again{fd, POLLIN, 0};
    if (poll(&again, 1, 0) <= 0) break;
  }
}

// The terminal whose foreground a program that runs gets: this program's controlling
// terminal while this program's process group is its foreground, else -1.
int ForegroundTerminal() {
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (tcgetpgrp(fd) != getpgrp()) {
    close(fd);
    return -1;
  }
  return fd;
}

// Makes this program's process group the foreground of `fd` again. It is a background group
// until then, so SIGTTOU is held off for the call.
void TakeForegroundBack(int fd) {
  sigset_t ttou;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &ttou, &before);
  tcsetpgrp(fd, getpgrp());
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// Runs the handlers of the signals that are blocked now but not in `wait_mask`, if any of
// them is pending, and blocks them again. ppoll lets them in only when it is interrupted:
// when a descriptor is ready at once it returns with them still pending, and a signal that
// came while this program was busy would stay unseen for as long as the output flows, or
// for good if the program ends before the next ppoll that has to wait. Linux runs the
// handler of every pending signal that the first call unblocks before that call returns.
void LetPendingSignalsIn(const sigset_t& wait_mask) {
  sigset_t held;
  pthread_sigmask(SIG_SETMASK, &wait_mask, &held);
  pthread_sigmask(SIG_SETMASK, &held, nullptr);
}

// How a run ended.
enum class RunEnd {
  kEnded,    // by itself
  kStopped,  // it stopped itself and was ended
  kCut,      // this program is ending: the run was ended
};

// A descriptor that turns readable when process `pid` (a child not yet reaped) has ended, or
// -1 where the kernel has none (before Linux 5.3).
int OpenProcessDescriptor(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// Collects the output of child `pid` (the leader of its own process group) until it has
// ended, and leaves it unreaped. The child's end, not the pipe's end, stops the collection:
// a process it left running in the background may hold the pipe open for long after. A child
// that stops is killed with its group; when an end signal is recorded (or the terminal `tty`
// hangs up, which counts as SIGHUP) the group gets SIGTERM and, after the grace, SIGKILL.
// The recorded signals and SIGCHLD are blocked by the caller; `wait_mask` lets them in, in
// each wait and after each look at the child.
//
// The child may stop or end just after a look, before the wait: its SIGCHLD is then let in
// after the look and spent before the wait, which would wait for good (the pipe gives no word
// when another process holds it, or the stopped child). The count of SIGCHLDs, read before
// the look, tells: when it moved, the loop looks again instead of waiting. The child's
// process descriptor, when there is one, wakes the wait at its end in any case.
RunEnd CollectOutput(pid_t pid, int fd, int tty, const sigset_t& wait_mask, OutputTail& tail,
                     const PosixProcessHost::LookHook& look_hook) {
  using Clock = std::chrono::steady_clock;
  RunEnd run_end = RunEnd::kEnded;
  bool output_open = true;
  bool ending = false;  // SIGTERM sent, SIGKILL due at `deadline`
  bool killed = false;
  Clock::time_point deadline;
  const int process_fd = OpenProcessDescriptor(pid);
  for (;;) {
    const unsigned child_signals = ChildSignalCount();
    siginfo_t info{};
    const int waited =
        waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WSTOPPED | WNOHANG | WNOWAIT);
    if (waited != 0 && errno == EINTR) continue;
    if (look_hook) look_hook(pid);
    // Every signal that came before the state just seen is recorded before that state is
    // acted on, so an end signal sent before the program stopped or ended is never missed.
    LetPendingSignalsIn(wait_mask);
    if (waited != 0) break;  // no such child: nothing left to wait for
    if (info.si_pid == pid) {
      if (info.si_code == CLD_EXITED || info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED)
        break;
      if (!killed) {  // stopped: it will not go on by itself
        kill(-pid, SIGKILL);
        kill(-pid, SIGCONT);
        killed = true;
        if (run_end == RunEnd::kEnded) run_end = RunEnd::kStopped;
      }
    }
    if (!ending && !killed && PendingEndSignal() != 0) {
      kill(-pid, SIGTERM);
      kill(-pid, SIGCONT);  // a stopped member would not see the SIGTERM
      ending = true;
      run_end = RunEnd::kCut;
      deadline = Clock::now() + std::chrono::milliseconds(PosixProcessHost::kEndGraceMs);
    }
    timespec timeout{};
    timespec* wait_for = nullptr;
    if (ending && !killed) {
      const auto left =
          std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        kill(-pid, SIGKILL);
        killed = true;
        continue;
      }
      timeout.tv_sec = static_cast<time_t>(left / 1000000000);
      timeout.tv_nsec = static_cast<long>(left % 1000000000);
      wait_for = &timeout;
    }
    if (ChildSignalCount() != child_signals) continue;  // it changed after the look
    std::array<pollfd, 3> watch{};
    nfds_t count = 0;
    if (output_open) watch[count++] = {fd, POLLIN, 0};
    const nfds_t tty_index = count;
    if (tty >= 0) watch[count++] = {tty, 0, 0};  // only its hang-up is looked at
    if (process_fd >= 0) watch[count++] = {process_fd, POLLIN, 0};
    if (ppoll(watch.data(), count, wait_for, &wait_mask) <= 0) continue;
    if (output_open && watch[0].revents != 0 && !ReadSome(fd, tail)) output_open = false;
    if (tty >= 0 && (watch[tty_index].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      tty = -1;
      if (PendingEndSignal() == 0) raise(SIGHUP);  // let in and recorded at the next look
    }
  }
  if (process_fd >= 0) close(process_fd);
  // What is left of its group goes with it; the leader is not reaped yet, so the group's
  // number cannot have been taken by another.
  if (ending || killed) kill(-pid, SIGKILL);
  if (output_open) DrainOutput(fd, tail);
  // An end that came as the program stopped or ended: this program goes too.
  return PendingEndSignal() != 0 ? RunEnd::kCut : run_end;
}

void WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Drops a break sent to this program after the run's last wait: it was the run's.
void DropPendingBreak() {
  sigset_t pending;
  sigemptyset(&pending);
  if (sigpending(&pending) != 0 || sigismember(&pending, SIGINT) != 1) return;
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  const timespec now{};
  while (sigtimedwait(&interrupt, nullptr, &now) < 0 && errno == EINTR) {
  }
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The arguments of a parameter line: the words between blanks.
std::vector<std::string> SplitAtBlanks(std::string_view line) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos < line.size()) {
    const size_t start = line.find_first_not_of(' ', pos);
    if (start == std::string_view::npos) break;
    const size_t end = std::min(line.find(' ', start), line.size());
    words.emplace_back(line.substr(start, end - start));
    pos = end;
  }
  return words;
}

std::string OwnPath() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < buffer.size()) {
      return std::string(buffer.data(), static_cast<size_t>(n));
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

uint16_t LoaderErrorCode(int error_number) {
  switch (error_number) {
    case ENOENT:
      return 2;
    case ENOTDIR:
      return 3;
    case EACCES:
    case EPERM:
      return 5;
    case ENOMEM:
    case EAGAIN:
      return 8;
    case ENOEXEC:
      return 11;
    default:
      return 31;
  }
}

PosixProcessHost::PosixProcessHost(OutputSink output, std::function<void()> hand_over,
                                   std::function<void()> take_back, Foreground foreground)
    : output_(std::move(output)),
      hand_over_(std::move(hand_over)),
      take_back_(std::move(take_back)),
      foreground_(foreground) {}

bool PosixProcessHost::ResizeBlock(uint16_t paragraphs) {
  block_paragraphs_ = paragraphs;
  return true;
}

// The heap keeps no free-block table, so the launcher never asks for a save area.
bool PosixProcessHost::TakeHeapBlock(uint32_t, uint32_t*) { return false; }
void PosixProcessHost::GiveHeapBlock(uint32_t, uint32_t) {}
void PosixProcessHost::CopyBytes(uint32_t, uint32_t, uint32_t) {}

void PosixProcessHost::HandOver() {
  if (hand_over_) hand_over_();
}

void PosixProcessHost::TakeBack() {
  if (take_back_) take_back_();
}

uint16_t PosixProcessHost::LoadAndExecute(std::string_view program, std::string_view parameters) {
  if (program.empty() || program.find('\0') != std::string_view::npos) return 2;
  const bool has_slash = program.find('/') != std::string_view::npos;
  const std::string path = has_slash ? std::string(program) : "./" + std::string(program);

  // A directory is refused before the spawn, which may only notice it in the child.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    const int error = errno;
    if (error == ENOENT && has_slash) {
      const size_t slash = path.rfind('/');
      if (!IsFolder(slash == 0 ? std::string("/") : path.substr(0, slash))) return 3;
    }
    return LoaderErrorCode(error);
  }
  if (S_ISDIR(info.st_mode)) return 5;

  std::vector<std::string> words = SplitAtBlanks(parameters);
  words.insert(words.begin(), std::string(program));
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // The recorded signals and SIGCHLD are let in only while the run waits, from the spawn on.
  sigset_t blocked = RecordedSignals();
  sigaddset(&blocked, SIGCHLD);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &blocked, &before);
  if (PendingEndSignal() != 0) {  // this program is ending: nothing more is started
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return kRunCut;
  }
  const uint16_t code = Spawn(path, argv.data(), before);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return code;
}

uint16_t PosixProcessHost::Spawn(const std::string& path, char* const* argv,
                                 const sigset_t& wait_mask) {
  std::array<int, 2> pipe_fds{};
  if (pipe2(pipe_fds.data(), O_CLOEXEC) != 0) return LoaderErrorCode(errno);
  const int read_fd = pipe_fds[0];
  const int write_fd = pipe_fds[1];
  const int tty = foreground_ == Foreground::kGive ? ForegroundTerminal() : -1;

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

  pid_t pid = 0;
  // glibc reports a failed exec of the child as the result of posix_spawn itself.
  const int spawn_error = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(write_fd);
  if (spawn_error != 0) {
    close(read_fd);
    if (tty >= 0) {  // the child may have taken the foreground before its exec failed
      TakeForegroundBack(tty);
      close(tty);
    }
    return LoaderErrorCode(spawn_error);
  }

  OutputTail tail(kOutputTail);
  RunEnd run_end = RunEnd::kEnded;
  {
    ChildRunSignals run_signals(pid);
    run_end = CollectOutput(pid, read_fd, tty, wait_mask, tail, look_hook_);
    WaitFor(pid);
    DropPendingBreak();
  }
  close(read_fd);
  if (tty >= 0) {
    TakeForegroundBack(tty);
    close(tty);
  }
  if (run_end == RunEnd::kCut) return kRunCut;  // this program ends: the output is not shown
  const std::string output = tail.Take();
  if (output_ && !output.empty()) output_(output);
  return run_end == RunEnd::kEnded ? 0 : kRunCut;
}

std::string_view PosixProcessHost::EnvironmentBlock() {
  environment_.clear();
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (**entry == '\0') continue;  // an empty entry would end the block early
    environment_ += *entry;
    environment_ += '\0';
  }
  environment_ += '\0';
  environment_ += '\x01';
  environment_ += '\0';
  environment_ += OwnPath();
  environment_ += '\0';
  return environment_;
}

}  // namespace velt
