// The data tool's end signals around the moment a command puts its new target in place.
// Before it, an end signal ends the tool (its temporaries removed first, temporary_cleanup.h)
// and the old target stands. While the new target is put in place they wait. Once it stands,
// the command has done what it was asked: from then on no signal ends the tool, so that it
// finishes and says so. POSIX side of the platform.
#pragma once

#include "platform/files/temporary_cleanup.h"

namespace velt {

// Holds the end signals (those that RemoveTemporariesOnEndSignals handles, but the faults)
// for its life. At its end one that came meanwhile acts then, unless Committed was called.
class CommitSignals {
 public:
  CommitSignals() = default;
  ~CommitSignals() = default;
  CommitSignals(const CommitSignals&) = delete;
  CommitSignals& operator=(const CommitSignals&) = delete;

  // The new target stands: every end signal is ignored from now on, for the rest of the
  // process, and one held meanwhile is dropped. SIGPIPE is among them: a write to a pipe
  // whose reader is gone then fails with EPIPE instead.
  void Committed();

 private:
  EndSignalsHeld held_;
};

}  // namespace velt
