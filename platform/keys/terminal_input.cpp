// The terminal input on POSIX: reads of the terminal without waiting, and a wait that lets
// the recorded signals in only while it waits, so that none slips in between the test and the
// wait.
#include "platform/keys/terminal_input.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string_view>

#include "platform/signals/signal_rules.h"

namespace velt {

void TerminalInput::Start(int fd, std::chrono::milliseconds escape_delay) {
  fd_ = fd;
  stream_ = KeyStream(escape_delay, &terminal_keys_);
}

// Reads what the terminal has sent, without waiting. `failed` is set when the terminal is
// gone (end of file, or an error other than an interruption).
bool TerminalInput::ReadAvailable(bool* failed) {
  char buffer[4096];
  const ssize_t count = read(fd_, buffer, sizeof buffer);
  last_check_ = std::chrono::steady_clock::now();
  checked_ = true;
  if (count > 0) {
    stream_.Add(std::string_view(buffer, static_cast<size_t>(count)), last_check_);
    return true;
  }
  if (count == 0 || (errno != EINTR && errno != EAGAIN)) *failed = true;
  return false;
}

void TerminalInput::Pump() {
  for (;;) {
    pollfd poll_fd{fd_, POLLIN, 0};
    if (poll(&poll_fd, 1, 0) <= 0 || (poll_fd.revents & POLLIN) == 0) break;
    bool failed = false;
    if (!ReadAvailable(&failed)) break;
  }
  stream_.Settle(std::chrono::steady_clock::now());
}

void TerminalInput::PumpForBreak() {
  const auto now = std::chrono::steady_clock::now();
  if (!checked_ || stream_.Holding() || now - last_check_ >= kBreakCheckInterval) {
    last_check_ = now;
    checked_ = true;
    Pump();
  }
}

bool TerminalInput::WaitForInput(bool* failed) {
  const sigset_t handled = RecordedSignals();
  timespec timeout{};
  timespec* wait_for = nullptr;  // nothing held: wait as long as it takes
  if (const auto left = stream_.TimeLeft(std::chrono::steady_clock::now())) {
    if (*left <= std::chrono::steady_clock::duration::zero()) {
      stream_.Settle(std::chrono::steady_clock::now());
      return false;
    }
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(*left).count();
    timeout.tv_sec = static_cast<time_t>(nanoseconds / 1000000000);
    timeout.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
    wait_for = &timeout;
  }
  // Signals stay blocked from the flag test to the wait, and ppoll lets them in only while
  // it waits, so none can slip in between and leave the wait asleep.
  sigset_t before;
  sigprocmask(SIG_BLOCK, &handled, &before);
  if (AnySignalRecorded()) {
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return false;
  }
  pollfd poll_fd{fd_, POLLIN, 0};
  const int ready = ppoll(&poll_fd, 1, wait_for, &before);
  const int wait_error = errno;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (ready < 0) {
    if (wait_error != EINTR) *failed = true;
    return false;
  }
  if (ready == 0) {  // the escape delay is over
    stream_.Settle(std::chrono::steady_clock::now());
    return false;
  }
  if ((poll_fd.revents & POLLIN) == 0) {  // hung up
    *failed = true;
    return false;
  }
  return ReadAvailable(failed);
}

void TerminalInput::Flush() {
  tcflush(fd_, TCIFLUSH);
  stream_.Clear();
}

}  // namespace velt
