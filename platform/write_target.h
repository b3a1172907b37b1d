// Where the data tool may put a new file, as the system sees it: a target path is written
// only where nothing stands yet or a regular file does (a symlink is followed to the regular
// file it names), and files are told apart by device and inode, whatever path names them.
// The record file writer and the tool's text writes both ask here first.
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
  std::string path;     // where the new file goes: `path` itself, or the file its symlink names
  bool exists = false;  // a regular file stands there now
};

// Checks `path` as the place of a new file. True with `target` when nothing stands there or a
// regular file does, directly or at the end of symlinks. False, with `detail` saying what
// stands there, for a folder, FIFO, socket or device node, a symlink to one of them or to
// nothing, and a path that cannot be looked at.
bool ResolveWriteTarget(const std::string& path, WriteTarget* target, std::string* detail);

// Makes a write past the process's file-size limit (RLIMIT_FSIZE) fail with EFBIG, as a write
// to a full disk fails, instead of ending the process with SIGXFSZ.
void TreatFileSizeLimitAsWriteError();

}  // namespace velt
