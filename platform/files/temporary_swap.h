// Putting a finished new file in place of its target in one step: the temporary made beside
// the target, its mode, the exchange (or the rename where nothing stands) that leaves no
// moment between looking at the target and replacing it, and the sync of the folder. Both
// writers of the data tool (record_file_writer.h, file_writer.h) go through here.
// Linux and POSIX side of the platform.
//
// The mode of a new file, one rule for every file the data tool writes: a file that replaces
// a regular file takes that file's permission bits (mode & 0777; not its set-id or sticky
// bits) and, as far as the process may set them, its owner and group; a file where none stood
// gets 0666 less the umask (the kernel's own rule for a new file, and the folder's default ACL
// where it has one).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace velt {

// A temporary file being written: its path, its open descriptor, and the mode it keeps when
// no regular file stands at the target at the end (0666 less the umask).
struct TemporaryFile {
  std::string path;
  int descriptor = -1;
  unsigned mode = 0;
};

// Six letters or digits, different at each call: the random part of a temporary's name.
std::string RandomSuffix();
// The name of a temporary beside the target named `target_name` (in its folder), for the
// random `suffix`: "TARGET.tmp-XXXXXX", or ".velt-XXXXXX" where that would be longer than a
// name may be (`name_max` bytes).
std::string TemporaryNameFor(const std::string& target_name, const std::string& suffix,
                             size_t name_max);
// Whether `name` has the shape of a temporary of `target_name`'s (either form, a suffix of six
// letters or digits).
bool HasTemporaryShape(const std::string& name, const std::string& target_name);
// The names in the folder open as `folder` but "." and "..", read through a copy of the
// descriptor (the folder's own stays where it was). False with errno set when it cannot be read.
bool NamesInFolder(int folder, std::vector<std::string>* names);

// Makes an empty file beside `target` (a path as ResolveWriteTarget gives it), named as
// TemporaryNameFor says, open for reading and writing, registered for removal at an end signal
// (temporary_cleanup.h) with its folder held open, and locked (flock) while it is registered.
// It is marked as this tool's temporary of that target (an extended attribute naming its
// device, inode and target) where the file system keeps such attributes. First, what a run
// that was killed left beside the same target is removed: only files of a temporary's name
// that bear that mark for themselves and that target, have no second name and are locked by
// no one. While it is written its owner may read and write it whatever the umask. False with
// `detail` ("cannot create a temporary file beside TARGET: reason") when it cannot be made;
// nothing is left then.
bool CreateTemporaryBeside(const std::string& target, TemporaryFile* temporary,
                           std::string* detail);

// Readies a finished temporary for ReplaceWithTemporary: gives the file open as `descriptor`
// the mode of the rule above (`new_file_mode` when no regular file stands at `target`) and,
// where a regular file stands there, its owner and group as far as the process may set them
// (EPERM is no failure), takes off the temporary's mark and syncs it to the disk. The
// descriptor stays open. False with `detail` ("cannot set the mode of PATH: reason", "cannot
// sync PATH: reason", PATH being `temporary`).
bool FinishTemporary(int descriptor, unsigned new_file_mode, const std::string& temporary,
                     const std::string& target, std::string* detail);

// Removes the registered temporary through its folder, when its name still names the file
// that was made (nothing when it is gone already), and takes it off the table of temporaries
// removed at an end signal.
void RemoveTemporary(const std::string& temporary);

// The two renames of one call that ReplaceWithTemporary makes (Linux renameat2).
enum class RenameMode {
  kExchange,   // both names must exist; they trade places atomically
  kNoReplace,  // fails with EEXIST when `to` exists
  kReplace,    // a plain rename(2): what stands at `to` (a file, or an empty folder) goes
};
// One such rename of two names in the folder open as `folder`: 0, or the errno value of the
// failure. EINVAL, ENOSYS and ENOTSUP mean that the file system (or the kernel) does not do it.
using AtomicRename =
    std::function<int(int folder, const std::string& from, const std::string& to, RenameMode mode)>;
// The system's renameat2, through syscall() (the C library may lack the wrapper).
int SystemAtomicRename(int folder, const std::string& from, const std::string& to, RenameMode mode);

enum class ReplaceResult {
  kReplaced,           // the new file stands at the target, the old one is gone, the folder synced
  kNotReplaced,        // the target stands as it was; the temporary is still the new file (or gone)
                       // and still registered: the caller removes it (RemoveTemporary)
  kReplacedWithError,  // the new file stands at the target, but a later step failed (the
                       // folder's sync, the old file's removal): `detail` says which
};

// Makes the finished `temporary` (beside `target`, in its folder) the file `target`, with
// no gap between looking at the target and replacing it, every step through the folder held
// open since the temporary was made (so a folder moved or swapped meanwhile is not the one
// worked in): where something stands at `target`, its device and inode are looked at, the two
// names are exchanged, and what came out under the temporary's name is looked at: the regular
// file that was looked at (the old one) is removed; anything else (a FIFO, socket, folder,
// device node, symlink, or another file, put there meanwhile) is exchanged back, left as it
// stands, and the result is kNotReplaced with `detail` "TARGET became KIND while the new file
// was written; it is left as it stands". Where nothing stands, the rename refuses to replace;
// if something appeared in between (EEXIST), the exchange is tried instead. Where
// `atomic_rename` says the file system does not do these renames, the target is looked at
// (absent or a regular file, not a symlink) and the temporary renamed over it, as in a system
// without them. Then the folder is synced. The end signals are held throughout, so a signal
// never removes what stands under the temporary's name while it is not the new file. On
// kReplaced and kReplacedWithError the temporary's name is done with and unregistered.
ReplaceResult ReplaceWithTemporary(const std::string& temporary, const std::string& target,
                                   std::string* detail,
                                   const AtomicRename& atomic_rename = SystemAtomicRename);

// The folder that holds `path` ("." for a bare name).
std::string FolderOf(const std::string& path);

}  // namespace velt
