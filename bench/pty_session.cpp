// PtySession on forkpty: the child gets the pseudo-terminal as its controlling terminal (and
// so as /dev/tty); the parent polls the master side.
#include "bench/pty_session.h"

#include "bench/process_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace velt::bench {

namespace {
int MillisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}
}  // namespace

PtySession::~PtySession() {
  // Finish sets pid_ to -1, so this reaches only a program that was never collected; the waitpid
  // keeps it from staying behind as a zombie.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (report_ >= 0) close(report_);
}

bool PtySession::Start(const std::vector<std::string>& argv, const std::string& folder,
                       const std::string& term, const std::string& go_between) {
  int report[2] = {-1, -1};
  if (!go_between.empty() && !OpenReportPipe(report)) return false;
  const std::vector<std::string> command =
      go_between.empty() ? argv : GoBetweenCommand(go_between, report[1], argv);
  std::vector<char*> args;
  for (const std::string& arg : command) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // The size is set along with the terminal, so the program finds the TerminalModel's rows and
  // columns from its first query.
  winsize size{};
  size.ws_row = TerminalModel::kRows;
  size.ws_col = TerminalModel::kColumns;
  // The child sends the time just before its exec: the start is timed from the exec, not
  // from the fork (which takes long in a process holding millions of records).
  int clock[2] = {-1, -1};
  if (pipe2(clock, O_CLOEXEC) != 0) return false;
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  // The session keeps the read end in report_ until Finish or the destructor closes it. The
  // parent's write end goes now, or ReadReport would never see the end of the file.
  if (report[1] >= 0 && pid_ != 0) {
    close(report[1]);
    report_ = report[0];
  }
  if (pid_ == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    setenv("TERM", term.c_str(), 1);
    // Curses programs let COLUMNS and LINES override the terminal's real size, so inherited values
    // must not reach the child.
    unsetenv("COLUMNS");
    unsetenv("LINES");
    const int64_t now = Clock::now().time_since_epoch().count();
    if (write(clock[1], &now, sizeof now) != sizeof now) _exit(126);
    execv(args[0], args.data());
    _exit(127);
  }
  close(clock[1]);
  int64_t exec_time = 0;
  // Waits for the child's time; if the child exits before sending it, the closed pipe makes the
  // read come back short and Start returns false.
  bool timed = pid_ > 0 && read(clock[0], &exec_time, sizeof exec_time) == sizeof exec_time;
  close(clock[0]);
  started_ = Clock::time_point(Clock::duration(exec_time));
  // Under the go-between, the program's own exec counts, not the go-between's.
  if (timed && report_ >= 0) timed = ReadExecTime(report_, &started_);
  if (!timed) return false;
  return true;
}

bool PtySession::ReadSome(int timeout_ms) {
  pollfd fd{master_, POLLIN, 0};
  int ready = poll(&fd, 1, timeout_ms);
  // An interrupted poll isn't the end of output: true lets the caller try again, with nothing
  // counted.
  if (ready < 0 && errno == EINTR) return true;
  if (ready <= 0) return false;
  char buffer[8192];
  ssize_t n = read(master_, buffer, sizeof buffer);
  // On Linux, reading the master fails once the last holder of the terminal side has closed it, so
  // an error here is also how the end of output shows.
  if (n <= 0) return false;
  last_byte_ = Clock::now();
  // ResetBytes sets the count back to 0, so the second test is what keeps the very first byte's
  // time from being replaced later.
  if (bytes_read_ == 0 && first_byte_ == Clock::time_point{}) first_byte_ = last_byte_;
  bytes_read_ += static_cast<size_t>(n);
  model_.Feed(std::string_view(buffer, static_cast<size_t>(n)));
  return true;
}

bool PtySession::ReadUntil(const std::function<bool(const TerminalModel&)>& done, int timeout_ms) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  // `done` is tested before any read, so a screen that already satisfies it returns at once, and
  // once more after a failed read or timeout.
  while (!done(model_)) {
    const int left = MillisecondsLeft(deadline);
    if (left == 0 || !ReadSome(left)) return done(model_);
  }
  return true;
}

void PtySession::Drain(int quiet_ms) {
  // The quiet period starts again with each chunk, so the whole call can last much longer than
  // `quiet_ms`.
  while (ReadSome(quiet_ms)) {
  }
}

bool PtySession::Type(std::string_view keys) {
  while (!keys.empty()) {
    ssize_t n = write(master_, keys.data(), keys.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A write may take only part of the keys; the rest goes out on the next pass.
    keys.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool PtySession::Finish(int timeout_ms, int* exit_status, long* peak_kib) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  bool ended = false;
  int status = 0;
  rusage usage{};
  // The wait must not block, because a program whose output nobody reads can stall on a full
  // terminal and never exit. When ReadSome returns false at once at the end of output, the short
  // sleep keeps this loop from spinning.
  while (!ended) {
    pid_t got = wait4(pid_, &status, WNOHANG, &usage);
    if (got == pid_) {
      ended = true;
      break;
    }
    if (MillisecondsLeft(deadline) == 0) break;
    if (!ReadSome(5)) usleep(1000);  // keep the terminal drained while the program ends
  }
  bool clean = ended;
  if (!ended) {
    kill(pid_, SIGKILL);
    wait4(pid_, &status, 0, &usage);
  }
  // Once collected, the process number may be reused, so the destructor must no longer signal it.
  pid_ = -1;
  *exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  *peak_kib = usage.ru_maxrss;
  if (report_ >= 0) {
    // The go-between's figures replace those from wait4, which describe the go-between itself.
    // ReadReport stands left of && so that the report is read even after a kill.
    clean = ReadReport(report_, exit_status, peak_kib) && clean;
    close(report_);
    report_ = -1;
  }
  return clean;
}

}  // namespace velt::bench
