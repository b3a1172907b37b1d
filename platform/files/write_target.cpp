// The checks of a new file's place: lstat and stat of the target, realpath of a symlink's
// regular file, the opening of a regular file only, and the file-size signal.
#include "platform/files/write_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace velt {

// Sorts file modes into kinds and lets through only places where nothing or a regular file stands.
// The mode test below is the base: the lookup by path and the refusal texts both go through it.
// Resolving a target looks at the path itself first and follows it only when it is a symlink,
// filling either the target or the detail. Opening an entry checks its mode directly, once before
// and once after the open. No data is shared between calls; only the signal setting at the end
// acts on the whole process.
EntryKind KindOfMode(uint32_t mode) {
  if (S_ISREG(mode)) return EntryKind::kRegularFile;
  if (S_ISDIR(mode)) return EntryKind::kFolder;
  if (S_ISFIFO(mode)) return EntryKind::kFifo;
  if (S_ISSOCK(mode)) return EntryKind::kSocket;
  if (S_ISLNK(mode)) return EntryKind::kSymlink;
  if (S_ISCHR(mode)) return EntryKind::kCharacterDevice;
  if (S_ISBLK(mode)) return EntryKind::kBlockDevice;
  return EntryKind::kOther;
}

namespace {

// What a file of mode `mode` (not a symlink) is, for a refusal; empty for a regular file.
std::string KindOf(mode_t mode) {
  const EntryKind kind = KindOfMode(mode);
  if (kind == EntryKind::kRegularFile) return {};
  return KindName(kind);
}

// Ends a sentence begun by the caller: "is " + "a FIFO" + this reads "is a FIFO, not a regular
// file; only a regular file is replaced".
constexpr char kRefused[] = ", not a regular file; only a regular file is replaced";

}  // namespace

EntryKind KindOfEntry(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) == 0) return KindOfMode(status.st_mode);
  // Only ENOENT counts as nothing there. Other failures, such as ENOTDIR for a path below a
  // regular file, say nothing sure about the entry.
  return errno == ENOENT ? EntryKind::kNothing : EntryKind::kUnknown;
}

const char* KindName(EntryKind kind) {
  switch (kind) {
    case EntryKind::kNothing:
      return "nothing";
    case EntryKind::kRegularFile:
      return "a regular file";
    case EntryKind::kFolder:
      return "a folder";
    case EntryKind::kFifo:
      return "a FIFO";
    case EntryKind::kSocket:
      return "a socket";
    case EntryKind::kSymlink:
      return "a symlink";
    case EntryKind::kCharacterDevice:
      return "a character device node";
    case EntryKind::kBlockDevice:
      return "a block device node";
    case EntryKind::kOther:
      return "a file of another kind";
    case EntryKind::kUnknown:
      break;
  }
  return "something that cannot be looked at";
}

FileIdentity IdentityOf(const std::string& path) {
  struct stat status {};
  // The empty result has `known` false, so SameFile denies a match even between two failed
  // lookups, whose numbers are both 0.
  if (stat(path.c_str(), &status) != 0) return {};
  return {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino), true};
}

bool ResolveWriteTarget(const std::string& path, WriteTarget* target, std::string* detail) {
  struct stat link {};
  if (lstat(path.c_str(), &link) != 0) {
    // ENOENT also comes when a parent folder is missing, so true does not promise that the file
    // can be created.
    if (errno == ENOENT) {
      *target = {path};
      return true;
    }
    *detail = std::string("cannot be looked at: ") + std::strerror(errno);
    return false;
  }
  if (!S_ISLNK(link.st_mode)) {
    const std::string kind = KindOf(link.st_mode);
    if (!kind.empty()) {
      *detail = "is " + kind + kRefused;
      return false;
    }
    *target = {path};
    return true;
  }
  struct stat named {};
  // stat follows the whole chain of links, so `named` describes its end; a loop fails here with
  // ELOOP.
  if (stat(path.c_str(), &named) != 0) {
    *detail = errno == ENOENT
                  ? std::string("is a symlink to nothing (dangling); it is not followed")
                  : std::string("is a symlink that cannot be followed: ") + std::strerror(errno);
    return false;
  }
  const std::string kind = KindOf(named.st_mode);
  if (!kind.empty()) {
    *detail = "is a symlink to " + kind + kRefused;
    return false;
  }
  // The new file goes where the regular file stands, so the rename stays in its folder.
  const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                             &std::free);
  if (resolved == nullptr) {
    *detail = std::string("is a symlink that cannot be followed: ") + std::strerror(errno);
    return false;
  }
  *target = {resolved.get()};
  return true;
}

int OpenRegularFileAt(int folder, const std::string& name) {
  struct stat looked {};
  if (fstatat(folder, name.c_str(), &looked, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(looked.st_mode)) {
    return -1;
  }
  // The entry may change after the look: O_NOFOLLOW then refuses a symlink, and O_NONBLOCK keeps
  // the open from waiting on a FIFO's writer.
  const int fd =
      openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat opened {};
  // Device and inode must both match, so another regular file put under the name in between is
  // refused too.
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != looked.st_dev ||
      opened.st_ino != looked.st_ino) {
    close(fd);
    return -1;
  }
  return fd;
}

// Ignoring the signal holds for the whole process and is kept across exec; WriteWhole then returns
// EFBIG.
void TreatFileSizeLimitAsWriteError() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace velt
