// The end signals ignored once a command's new target stands. Setting a signal's action to
// "ignore" also drops it when it is pending (POSIX), so one held over the commit never acts.
#include "platform/files/commit_signals.h"

#include <signal.h>

#include "platform/signals/signal_rules.h"

namespace velt {

void CommitSignals::Committed() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int number = 1; number <= SIGRTMAX; ++number) {
    const SignalRule rule = RuleOf(number);
    if (rule == SignalRule::kBreak || rule == SignalRule::kEnd || rule == SignalRule::kIgnored) {
      sigaction(number, &ignore, nullptr);
    }
  }
}

}  // namespace velt
