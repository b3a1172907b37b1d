// The signal rules: the table of what each signal means, the recording handlers the terminal
// display installs and reads back, and the break's hand-over to a running outside program.
// The flags below are the one piece of global state: a handler has nowhere else to put what
// it saw.
#include "platform/signals/signal_rules.h"

#include <cerrno>

namespace velt {
namespace {

volatile sig_atomic_t g_break = 0;          // SIGINT
volatile sig_atomic_t g_resize = 0;         // SIGWINCH
volatile sig_atomic_t g_end = 0;            // the last end signal's number
volatile sig_atomic_t g_break_group = 0;    // while an outside program runs: its process group
volatile sig_atomic_t g_child_signals = 0;  // SIGCHLDs handled, wrapping

void OnRecordedSignal(int number) {
  if (number == SIGINT) {
    const pid_t group = static_cast<pid_t>(g_break_group);
    if (group > 0) {
      const int saved_errno = errno;
      kill(-group, SIGINT);
      errno = saved_errno;
    } else {
      g_break = 1;
    }
  } else if (number == SIGWINCH) {
    g_resize = 1;
  } else {
    g_end = number;
  }
}

// Wakes a wait that lets SIGCHLD in, and counts, for a wait that let it in elsewhere.
void OnChildSignal(int) {
  g_child_signals =
      static_cast<sig_atomic_t>((static_cast<unsigned>(g_child_signals) + 1u) & 0x7FFFFFFFu);
}

}  // namespace

SignalRule RuleOf(int number) {
  if (number >= SIGRTMIN && number <= SIGRTMAX) return SignalRule::kEnd;
  switch (number) {
    case SIGINT:
      return SignalRule::kBreak;
    case SIGWINCH:
      return SignalRule::kResize;
    case SIGBUS:
    case SIGSEGV:
    case SIGFPE:
    case SIGILL:
    case SIGABRT:
      return SignalRule::kFault;
    case SIGPIPE:
    case SIGXFSZ:
      return SignalRule::kIgnored;
    case SIGHUP:
    case SIGQUIT:
    case SIGTRAP:
    case SIGUSR1:
    case SIGUSR2:
    case SIGALRM:
    case SIGTERM:
    case SIGIO:  // also SIGPOLL
    case SIGXCPU:
    case SIGVTALRM:
    case SIGPROF:
    case SIGSYS:
#ifdef SIGSTKFLT
    case SIGSTKFLT:
#endif
#ifdef SIGPWR
    case SIGPWR:
#endif
      return SignalRule::kEnd;
    default:
      return SignalRule::kLeftAlone;
  }
}

std::vector<int> SignalsWithRule(SignalRule rule) {
  std::vector<int> numbers;
  for (int number = 1; number <= SIGRTMAX; ++number) {
    if (RuleOf(number) == rule) numbers.push_back(number);
  }
  return numbers;
}

sigset_t RecordedSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int number = 1; number <= SIGRTMAX; ++number) {
    const SignalRule rule = RuleOf(number);
    if (rule == SignalRule::kBreak || rule == SignalRule::kResize || rule == SignalRule::kEnd) {
      sigaddset(&set, number);
    }
  }
  return set;
}

void SignalRecorder::SaveActions() {
  saved_.clear();
  for (int number = 1; number <= SIGRTMAX; ++number) {
    const SignalRule rule = RuleOf(number);
    if (rule == SignalRule::kLeftAlone || rule == SignalRule::kFault) continue;
    struct sigaction action {};
    if (sigaction(number, nullptr, &action) == 0) saved_.emplace_back(number, action);
  }
}

void SignalRecorder::Install() {
  g_break = 0;
  g_resize = 0;
  g_end = 0;
  struct sigaction record {};
  record.sa_handler = OnRecordedSignal;
  sigemptyset(&record.sa_mask);
  record.sa_flags = 0;  // no restart: a wait for a key wakes up
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int number = 1; number <= SIGRTMAX; ++number) {
    switch (RuleOf(number)) {
      case SignalRule::kBreak:
      case SignalRule::kResize:
      case SignalRule::kEnd:
        sigaction(number, &record, nullptr);
        break;
      case SignalRule::kIgnored:
        sigaction(number, &ignore, nullptr);
        break;
      case SignalRule::kFault:
      case SignalRule::kLeftAlone:
        break;
    }
  }
}

void SignalRecorder::Restore() {
  for (const auto& [number, action] : saved_) sigaction(number, &action, nullptr);
  saved_.clear();
}

bool TakeBreakSignal() {
  const bool pressed = g_break != 0;
  g_break = 0;
  return pressed;
}

bool TakeResizeSignal() {
  const bool resized = g_resize != 0;
  g_resize = 0;
  return resized;
}

int TakeEndSignal() {
  const int number = g_end;
  g_end = 0;
  return number;
}

int PendingEndSignal() { return g_end; }

bool AnySignalRecorded() { return g_break != 0 || g_resize != 0 || g_end != 0; }

unsigned ChildSignalCount() { return static_cast<unsigned>(g_child_signals); }

ChildRunSignals::ChildRunSignals(pid_t group) {
  g_break_group = static_cast<sig_atomic_t>(group);
  struct sigaction action {};
  action.sa_handler = OnChildSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // stops reported too (no SA_NOCLDSTOP)
  sigaction(SIGCHLD, &action, &saved_child_action_);
}

ChildRunSignals::~ChildRunSignals() {
  sigaction(SIGCHLD, &saved_child_action_, nullptr);
  g_break_group = 0;
}

}  // namespace velt
