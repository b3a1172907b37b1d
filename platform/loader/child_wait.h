// The wait for a program the process host runs: the loop that collects its output until it
// has ended, ends it when it stops or when this program must end, and never misses its end;
// then the reap and the drop of a break that was the run's.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <functional>

#include "platform/loader/child_output.h"

namespace velt {

// How a run ended.
enum class RunEnd {
  kEnded,    // by itself
  kStopped,  // it stopped itself and was ended
  kCut,      // this program is ending: the run was ended
};

// Collects the output of child `pid` (the leader of its own process group) until it has
// ended, and leaves it unreaped. The child's end, not the pipe's end, stops the collection:
// a process it left running in the background may hold the pipe open for long after. A child
// that stops is killed with its group; when an end signal is recorded (or the terminal `tty`
// hangs up, which counts as SIGHUP) the group gets SIGTERM and, after `grace_ms`, SIGKILL.
// The recorded signals and SIGCHLD are blocked by the caller; `wait_mask` lets them in, in
// each wait and after each look at the child.
//
// The child may stop or end just after a look, before the wait: its SIGCHLD is then let in
// after the look and spent before the wait, which would wait for good (the pipe gives no word
// when another process holds it, or the stopped child). The count of SIGCHLDs, read before
// the look, tells: when it moved, the loop looks again instead of waiting. The child's
// process descriptor, when there is one, wakes the wait at its end in any case.
// `look_hook`, when set, is called with `pid` after each look and before the wait after it.
RunEnd CollectOutput(pid_t pid, int fd, int tty, const sigset_t& wait_mask, int grace_ms,
                     OutputTail& tail, const std::function<void(pid_t)>& look_hook);

// Reaps child `pid`.
void WaitFor(pid_t pid);

// Drops a break sent to this program after the run's last wait: it was the run's.
void DropPendingBreak();

}  // namespace velt
