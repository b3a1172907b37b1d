// The fault handler and what it needs. Its state is the one process-wide record below: the modes
// and the text are written before the handler is installed and not changed while it is, and the
// handler makes only async-signal-safe calls.
#include "platform/signals/fault_restore.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/signals/signal_rules.h"

namespace velt {

namespace {

// What the fault handler needs, set while a FaultRestore is installed.
struct HandlerState {
  volatile sig_atomic_t fd = -1;          // the terminal, -1 when none
  volatile sig_atomic_t screen_held = 0;  // the display holds the full screen
  volatile sig_atomic_t text_length = 0;
  termios modes{};                              // the modes to put back
  char text[FaultRestore::kTextCapacity] = {};  // leave the full screen, show the cursor
};
HandlerState g_handler;

const std::vector<int>& FaultSignals() {
  static const std::vector<int> numbers = SignalsWithRule(SignalRule::kFault);
  return numbers;
}

void WriteAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<size_t>(written);
  }
}

// Only async-signal-safe calls: the modes back, the cursor shown, then the signal's own end.
void OnFaultSignal(int number) {
  const int saved_errno = errno;
  const int fd = g_handler.fd;
  if (fd >= 0) {
    tcsetattr(fd, TCSANOW, &g_handler.modes);
    if (g_handler.screen_held != 0) {
      WriteAll(fd, g_handler.text, static_cast<size_t>(g_handler.text_length));
    }
  }
  errno = saved_errno;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(number, &action, nullptr);
  raise(number);
}

}  // namespace

void FaultRestore::Install(int fd, const termios& modes, std::string_view leave_text) {
  const size_t length = leave_text.size() <= kTextCapacity ? leave_text.size() : 2;
  std::memcpy(g_handler.text, leave_text.data() + leave_text.size() - length, length);
  g_handler.text_length = static_cast<sig_atomic_t>(length);
  g_handler.modes = modes;
  g_handler.screen_held = 1;
  g_handler.fd = fd;
  struct sigaction action {};
  action.sa_handler = OnFaultSignal;
  sigfillset(&action.sa_mask);   // nothing else runs in between
  action.sa_flags = SA_NODEFER;  // the raise at its end takes effect at once
  saved_actions_.clear();
  for (int number : FaultSignals()) {
    struct sigaction saved {};
    sigaction(number, &action, &saved);
    saved_actions_.emplace_back(number, saved);
  }
}

void FaultRestore::SetScreenHeld(bool held) { g_handler.screen_held = held ? 1 : 0; }

void FaultRestore::Remove() {
  for (const auto& [number, saved] : saved_actions_) sigaction(number, &saved, nullptr);
  saved_actions_.clear();
  g_handler.fd = -1;
  g_handler.screen_held = 0;
}

}  // namespace velt
