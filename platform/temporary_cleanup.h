// The data tool's temporary files, removed when a signal ends the process: a fixed table of
// their paths that a signal handler reads without allocating, the handlers that remove them
// and then end the process by the same signal, and the holding of those signals over the few
// calls that must not be cut in two. The writers (record_file_writer, replacement_file) make
// their temporaries through file_replacement.h, which registers them here, and the folder
// writer (replacement_folder) its temporary folder. POSIX (and Linux getdents64) side.
#pragma once

#include <cstddef>
#include <string>

namespace velt {

// At most this many temporaries are registered at once, each path shorter than
// kMaxTemporaryPath bytes.
inline constexpr int kMaxTemporaries = 16;
inline constexpr size_t kMaxTemporaryPath = 4096;

// Adds `path`, as given (a relative path is removed relative to the working folder of the
// moment: the data tool never changes it), to the files removed at an end signal. False, and
// nothing added, when the table is full or the path too long.
bool RegisterTemporary(const std::string& path);
// The same for a temporary folder of files (no subfolders): at an end signal its files are
// removed, then the folder.
bool RegisterTemporaryFolder(const std::string& path);
// Removes the files in the folder `path` (not its subfolders, which stay, and so then does
// the folder) and then the folder, with system calls only, as the signal handler does. False
// when the folder is not gone at the end.
bool RemoveFlatFolder(const char* path);
// Takes every entry of `path` off the table; nothing when it is not there.
void UnregisterTemporary(const std::string& path);
// How many paths are on the table now.
int RegisteredTemporaries();

// Installs a handler for every signal whose default action ends the process (in the table of
// signal_rules.h: every rule but kLeftAlone and kResize, so the break, the ends, the faults,
// SIGPIPE and SIGXFSZ) that has its default action now: one ignored (as under nohup, or
// SIGXFSZ after TreatFileSizeLimitAsWriteError) or handled already is left as it is.
// The handler removes every registered temporary, puts back the signal's default action and
// raises it again, so the process ends by that signal (the exit status a shell shows as
// 128 + N). Installing again changes nothing. Not for the viewer, whose signal rules differ.
void RemoveTemporariesOnEndSignals();

// While one lives, the asynchronous end signals (those above but the faults) are held pending:
// a handler never sees a temporary half made and unregistered, or exchanged with its target
// and not yet put back. They arrive when the outermost one goes. One thread only.
class EndSignalsHeld {
 public:
  EndSignalsHeld();
  ~EndSignalsHeld();
  EndSignalsHeld(const EndSignalsHeld&) = delete;
  EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;
};

}  // namespace velt
