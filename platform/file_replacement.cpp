// The replacement of a target by a finished temporary on Linux: open(O_EXCL) of a random name
// beside the target, fchmod and fsync, renameat2 with RENAME_EXCHANGE or RENAME_NOREPLACE
// (check and rename where the file system does not do those), and the folder's fsync.
#include "platform/file_replacement.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/temporary_cleanup.h"
#include "platform/write_target.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif
#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif

namespace velt {
namespace {

constexpr mode_t kPermissionBits = 0777;
constexpr int kNameTries = 100;
constexpr int kRenameTries = 4;  // exchange and no-replace may each find the other's case

std::string ErrnoText(const char* what, const std::string& path, int error) {
  return std::string(what) + " " + path + ": " + std::strerror(error);
}

// Six letters or digits, different at each call.
std::string RandomSuffix() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // No entropy yet (early at boot): the clock, the process and a running state, stirred.
    static unsigned long state = 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    state += static_cast<unsigned long>(now.tv_nsec) + static_cast<unsigned long>(getpid());
    for (unsigned char& byte : bytes) {
      state = state * 6364136223846793005ul + 1442695040888963407ul;
      byte = static_cast<unsigned char>(state >> 56);
    }
  }
  std::string suffix;
  for (unsigned char byte : bytes) suffix += kLetters[byte % (sizeof kLetters - 1)];
  return suffix;
}

bool FileSystemRefuses(int error) {
  return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// A folder's entries made durable; a file system that cannot sync a folder (EINVAL) has
// nothing to sync.
bool SyncFolder(const std::string& folder, int* error) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return false;
  }
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  *error = errno;
  close(fd);
  return synced;
}

ReplaceResult Synced(const std::string& temporary, const std::string& target, std::string* detail) {
  UnregisterTemporary(temporary);
  int error = 0;
  if (SyncFolder(FolderOf(target), &error)) return ReplaceResult::kReplaced;
  *detail = ErrnoText("the new file is in place, but cannot sync the folder of", target, error);
  return ReplaceResult::kReplacedWithError;
}

std::string Became(const std::string& target, EntryKind kind) {
  return target + " became " + KindName(kind) + " while the new file was written; it is left " +
         "as it stands";
}

// Where the file system does not rename atomically either way: look, then rename.
ReplaceResult CheckAndRename(const std::string& temporary, const std::string& target,
                             std::string* detail) {
  const EntryKind kind = KindOfEntry(target);
  if (kind != EntryKind::kNothing && kind != EntryKind::kRegularFile) {
    *detail = Became(target, kind);
    return ReplaceResult::kNotReplaced;
  }
  if (rename(temporary.c_str(), target.c_str()) != 0) {
    *detail = ErrnoText("cannot rename the new file to", target, errno);
    return ReplaceResult::kNotReplaced;
  }
  return Synced(temporary, target, detail);
}

// After an exchange: the old target is under the temporary's name, the new file at `target`.
ReplaceResult SettleExchange(const std::string& temporary, const std::string& target,
                             std::string* detail, const AtomicRename& atomic_rename) {
  const EntryKind old_kind = KindOfEntry(temporary);
  if (old_kind == EntryKind::kRegularFile || old_kind == EntryKind::kNothing) {
    if (old_kind == EntryKind::kRegularFile && unlink(temporary.c_str()) != 0) {
      const int error = errno;
      UnregisterTemporary(temporary);
      *detail = ErrnoText("the new file is in place, but the old one is left as", temporary, error);
      return ReplaceResult::kReplacedWithError;
    }
    return Synced(temporary, target, detail);
  }
  // Not the regular file that was to be replaced: it goes back where it stood.
  if (atomic_rename(temporary, target, RenameMode::kExchange) == 0) {
    *detail = Became(target, old_kind);
    return ReplaceResult::kNotReplaced;
  }
  // The new file is dropped for it.
  if (rename(temporary.c_str(), target.c_str()) == 0) {
    *detail = Became(target, old_kind);
    return ReplaceResult::kNotReplaced;
  }
  const int error = errno;
  UnregisterTemporary(temporary);
  *detail = target + " became " + KindName(old_kind) +
            " while the new file was written, and it cannot be put back (" + std::strerror(error) +
            "): it is at " + temporary + " now";
  return ReplaceResult::kReplacedWithError;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool CreateTemporaryBeside(const std::string& target, TemporaryFile* temporary,
                           std::string* detail) {
  // Held from the file's making to its registration, so no signal leaves it behind.
  EndSignalsHeld held;
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    std::string path = target + ".tmp-" + RandomSuffix();
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      *detail = ErrnoText("cannot create a temporary file beside", target, errno);
      return false;
    }
    struct stat status {};
    const bool looked = fstat(fd, &status) == 0;
    const int look_error = errno;
    const mode_t mode = status.st_mode & kPermissionBits;
    // The owner writes the file (and SQLite opens it by name) whatever the umask left.
    const bool writable = looked && ((mode & 0600) == 0600 || fchmod(fd, mode | 0600) == 0);
    if (!writable || !RegisterTemporary(path)) {
      *detail = !looked     ? ErrnoText("cannot look at the temporary file", path, look_error)
                : !writable ? ErrnoText("cannot set the mode of", path, errno)
                            : "cannot create a temporary file beside " + target +
                                  ": too many temporary files at once, or too long a path";
      close(fd);
      unlink(path.c_str());
      return false;
    }
    *temporary = {std::move(path), fd, static_cast<unsigned>(mode)};
    return true;
  }
  *detail = "cannot create a temporary file beside " + target + ": every name tried was taken";
  return false;
}

bool FinishTemporary(int descriptor, unsigned new_file_mode, const std::string& temporary,
                     const std::string& target, std::string* detail) {
  mode_t mode = static_cast<mode_t>(new_file_mode) & kPermissionBits;
  struct stat old {};
  if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) mode = old.st_mode & kPermissionBits;
  if (fchmod(descriptor, mode) != 0) {
    *detail = ErrnoText("cannot set the mode of", temporary, errno);
    return false;
  }
  if (fsync(descriptor) != 0) {
    *detail = ErrnoText("cannot sync", temporary, errno);
    return false;
  }
  return true;
}

void RemoveTemporary(const std::string& temporary) {
  EndSignalsHeld held;
  unlink(temporary.c_str());
  UnregisterTemporary(temporary);
}

int SystemAtomicRename(const std::string& from, const std::string& to, RenameMode mode) {
#ifdef SYS_renameat2
  const unsigned flags = mode == RenameMode::kExchange ? RENAME_EXCHANGE : RENAME_NOREPLACE;
  if (syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) == 0) return 0;
  return errno;
#else
  (void)from;
  (void)to;
  (void)mode;
  return ENOSYS;
#endif
}

ReplaceResult ReplaceWithTemporary(const std::string& temporary, const std::string& target,
                                   std::string* detail, const AtomicRename& atomic_rename) {
  EndSignalsHeld held;
  RenameMode mode =
      KindOfEntry(target) == EntryKind::kNothing ? RenameMode::kNoReplace : RenameMode::kExchange;
  for (int attempt = 0; attempt < kRenameTries; ++attempt) {
    const int error = atomic_rename(temporary, target, mode);
    if (error == 0) {
      if (mode == RenameMode::kNoReplace) return Synced(temporary, target, detail);
      return SettleExchange(temporary, target, detail, atomic_rename);
    }
    if (FileSystemRefuses(error)) return CheckAndRename(temporary, target, detail);
    if (mode == RenameMode::kNoReplace && error == EEXIST) {
      mode = RenameMode::kExchange;  // something appeared at the target meanwhile
    } else if (mode == RenameMode::kExchange && error == ENOENT &&
               KindOfEntry(temporary) == EntryKind::kRegularFile) {
      mode = RenameMode::kNoReplace;  // the target went away meanwhile
    } else {
      *detail = ErrnoText("cannot rename the new file to", target, error);
      return ReplaceResult::kNotReplaced;
    }
  }
  *detail = target + " kept changing while the new file was put in place; it is left as it stands";
  return ReplaceResult::kNotReplaced;
}

}  // namespace velt
