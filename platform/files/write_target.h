// Where the data tool may put a new file, as the system sees it: a target path is written
// only where nothing stands yet or a regular file does (a symlink is followed to the regular
// file it names), files are told apart by device and inode, whatever path names them, and
// what stands at a path is named by its kind. Both writers of the data tool ask here first.
#pragma once

#include <cstdint>
#include <string>

namespace velt {

struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool known = false;  // false: nothing stands there, or it could not be looked at
};

// True when both name one file.
inline bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.device == b.device && a.inode == b.inode;
}

// What `path` names, symlinks followed.
FileIdentity IdentityOf(const std::string& path);

struct WriteTarget {
  std::string path;  // where the new file goes: `path` itself, or the file its symlink names
};

// What stands at a path itself, a symlink not followed.
enum class EntryKind {
  kNothing,
  kRegularFile,
  kFolder,
  kFifo,
  kSocket,
  kSymlink,
  kCharacterDevice,
  kBlockDevice,
  kOther,    // a kind of file this system has no name for
  kUnknown,  // it cannot be looked at
};

// The kind of a file of the mode `mode` (a stat's st_mode).
EntryKind KindOfMode(uint32_t mode);
// The kind of what stands at `path` (lstat).
EntryKind KindOfEntry(const std::string& path);
// The kind's name in messages: "a regular file", "nothing", "a folder", "a FIFO", "a socket",
// "a symlink", "a character device node", ...
const char* KindName(EntryKind kind);

// Checks `path` as the place of a new file. True with `target` when nothing stands there or a
// regular file does, directly or at the end of symlinks. False, with `detail` saying what
// stands there, for a folder, FIFO, socket or device node, a symlink to one of them or to
// nothing, and a path that cannot be looked at.
bool ResolveWriteTarget(const std::string& path, WriteTarget* target, std::string* detail);

// Opens the entry `name` of the folder open as `folder` for reading only when it is a regular
// file (not a symlink): looked at before it is opened, so no device node or FIFO is ever
// opened, and after, so it is the file looked at. The descriptor, or -1.
int OpenRegularFileAt(int folder, const std::string& name);

// Makes a write past the process's file-size limit (RLIMIT_FSIZE) fail with EFBIG, as a write
// to a full disk fails, instead of ending the process with SIGXFSZ.
void TreatFileSizeLimitAsWriteError();

}  // namespace velt
