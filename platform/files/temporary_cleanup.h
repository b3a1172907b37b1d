// The data tool's temporary files, removed when a signal ends the process: a fixed table of
// them that a signal handler reads without allocating, the handlers that remove them and then
// end the process by the same signal, and the holding of those signals over the few calls that
// must not be cut in two. Each temporary is known by the folder that holds it (kept open), its
// name there and its device and inode: it is removed through that folder, and only while the
// name still names that very file, whatever has happened to the paths meanwhile. The writers
// make their temporaries through temporary_swap.h, which registers them here, and the folder
// writer (replacement_folder) its temporary folder. POSIX (and Linux getdents64) side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velt {

// At most this many temporaries are registered at once, each path shorter than
// kMaxTemporaryPath bytes.
inline constexpr int kMaxTemporaries = 16;
inline constexpr size_t kMaxTemporaryPath = 4096;

// One temporary, as it is registered. `folder` is a descriptor of the folder that holds it,
// `lock` one of the temporary itself, holding an flock(2) lock that tells a later run that
// the temporary is in use; the table owns both from registration (closes them when the
// entry goes, also when registration fails). `path` is the temporary's path as the writer
// names it, the key of the table.
struct TemporaryEntry {
  std::string path;
  int folder = -1;
  int lock = -1;
  uint64_t device = 0;
  uint64_t inode = 0;
  bool is_folder = false;  // a folder of files (no subfolders) rather than a file
};

// Adds `entry` to the files removed at an end signal. False, and nothing added (its
// descriptors closed), when the table is full or the path empty or too long.
bool RegisterTemporaryEntry(const TemporaryEntry& entry);
// The descriptor of the folder that holds the registered temporary `path`, and its name and
// identity there; false when `path` is not registered. The descriptor stays the table's.
bool FindTemporary(const std::string& path, int* folder, std::string* name, uint64_t* device,
                   uint64_t* inode);
// Removes the registered temporary `path` (a file, or a flat folder and its files) through its
// folder, when its name still names the registered file, and takes it off the table. Nothing
// when it is not registered.
void RemoveRegisteredTemporary(const std::string& path);
// Removes the files of the folder `name` in the folder open as `parent` when it is the folder
// of `device` and `inode` (its subfolders stay, and so then does the folder), then the folder,
// with system calls only, as the signal handler does. False when the folder is not gone.
bool RemoveFlatFolderAt(int parent, const char* name, uint64_t device, uint64_t inode);
// Takes every entry of `path` off the table (closing its descriptors); nothing when it is not
// there.
void UnregisterTemporary(const std::string& path);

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
