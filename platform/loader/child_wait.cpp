// The wait for a program the process host runs. The recorded signals and SIGCHLD are let in
// only inside each wait and right after each look at the child, and the count of SIGCHLDs and
// the child's process descriptor make sure an end or a stop just after a look is seen.
#include "platform/loader/child_wait.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>

#include "platform/signals/signal_rules.h"

namespace velt {
namespace {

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

// A descriptor that turns readable when process `pid` (a child not yet reaped) has ended, or
// -1 where the kernel has none (before Linux 5.3).
int OpenProcessDescriptor(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

}  // namespace

RunEnd CollectOutput(pid_t pid, int fd, int tty, const sigset_t& wait_mask, int grace_ms,
                     OutputTail& tail, const std::function<void(pid_t)>& look_hook) {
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
      deadline = Clock::now() + std::chrono::milliseconds(grace_ms);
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

}  // namespace velt
