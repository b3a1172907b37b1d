// The program's signal rules in one place: what each signal number means to the viewer (the
// break, a resize, an end, a fault, ignored, left alone), the handlers that record the break,
// the resize and the ends for the display to act on, and the hand-over of the break to an
// outside program's process group for the length of its run. POSIX side of the platform.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <utility>
#include <vector>

namespace velt {

enum class SignalRule {
  kLeftAlone,  // its own action kept: KILL, STOP, CONT, CHLD, URG, TSTP, TTIN, TTOU, and the
               // numbers below SIGRTMIN that the C library keeps for itself
  kBreak,      // SIGINT: the break, as Ctrl-C
  kResize,     // SIGWINCH: the terminal changed its size
  kEnd,        // any other signal whose default action ends the process: the program ends
               // through its exit hooks (terminal given back, last picture in view), 128 + N
  kFault,      // a synchronous fault or an abort (BUS, SEGV, FPE, ILL, ABRT): the terminal is
               // given back in the handler itself and the signal then ends the program
  kIgnored,    // PIPE, XFSZ: the failing write reports EPIPE or EFBIG instead
};

// The rule of signal `number`; kLeftAlone for numbers that are no signal.
SignalRule RuleOf(int number);

// Every signal number (1 to SIGRTMAX) whose rule is `rule`, in increasing order.
std::vector<int> SignalsWithRule(SignalRule rule);

// The break, resize and end signals: the set a wait blocks from its flag test to the wait
// itself (and lets in only while it waits), so that none arrives unseen in between.
sigset_t RecordedSignals();

// The handlers of the break, the resize and the ends, which record what arrived, and the
// ignoring of the kIgnored signals. One installer at a time.
class SignalRecorder {
 public:
  // Keeps the actions in place now, for Restore.
  void SaveActions();
  // Forgets anything recorded before and installs the handlers (no restart of interrupted
  // calls, so a wait wakes up).
  void Install();
  // Puts back the actions kept by SaveActions, and forgets them: a second Restore does nothing.
  void Restore();

 private:
  std::vector<std::pair<int, struct sigaction>> saved_;
};

// What the handlers recorded. The Take calls forget what they report.
bool TakeBreakSignal();
bool TakeResizeSignal();
int TakeEndSignal();     // the number of the last end signal, 0 when none came
int PendingEndSignal();  // the same, left recorded
bool AnySignalRecorded();

// How many SIGCHLDs have been handled while a ChildRunSignals was in place, counted from the
// start and wrapping. A wait reads it before it looks at the child, and waits only when it
// is unchanged once the pending signals are let in: a change means the child stopped or
// ended after the look.
unsigned ChildSignalCount();

// For the length of an outside program's run. A break this program receives (typed while the
// program is not the terminal's foreground, or sent with kill) is sent on to process group
// `group` instead of being recorded: the break belongs to the program that runs. SIGCHLD is
// caught and counted (ChildSignalCount), so a wait that lets it in wakes when the program
// stops or ends, and one let in at another moment is not lost. Both are put back when the
// object goes. Block RecordedSignals() and SIGCHLD before making one.
class ChildRunSignals {
 public:
  explicit ChildRunSignals(pid_t group);
  ~ChildRunSignals();

  ChildRunSignals(const ChildRunSignals&) = delete;
  ChildRunSignals& operator=(const ChildRunSignals&) = delete;

 private:
  struct sigaction saved_child_action_ {};
};

}  // namespace velt
