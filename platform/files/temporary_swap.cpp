// The replacement of a target by a finished temporary on Linux: openat(O_EXCL) of a random name
// in the target's folder held open, flock and an extended attribute that mark it as in use and
// as this tool's, fchown, fchmod and fsync, renameat2 with RENAME_EXCHANGE or RENAME_NOREPLACE
// in that folder (check and rename where the file system does not do those), device and inode
// compared before anything is removed, and the folder's fsync.
#include "platform/files/temporary_swap.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string_view>

#include "platform/files/temporary_cleanup.h"
#include "platform/files/write_target.h"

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
constexpr size_t kSuffixLength = 6;
constexpr char kLongForm[] = ".tmp-";
constexpr char kShortForm[] = ".velt-";
// The mark of a temporary of this tool: "DEVICE:INODE:TARGET", its own identity and the name
// of the target it was made for.
constexpr char kMarkAttribute[] = "user.velt.temporary";
constexpr size_t kDefaultNameMax = 255;

std::string ErrnoText(const char* what, const std::string& path, int error) {
  return std::string(what) + " " + path + ": " + std::strerror(error);
}

bool FileSystemRefuses(int error) {
  return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

std::string NameIn(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// `name` beside `target`: in its folder, as the target's path names that folder.
std::string PathBeside(const std::string& target, const std::string& name) {
  const size_t slash = target.rfind('/');
  return slash == std::string::npos ? name : target.substr(0, slash + 1) + name;
}

std::string MarkOf(const struct stat& status, const std::string& target_name) {
  return std::to_string(static_cast<uint64_t>(status.st_dev)) + ":" +
         std::to_string(static_cast<uint64_t>(status.st_ino)) + ":" + target_name;
}

struct Look {
  EntryKind kind = EntryKind::kNothing;
  uint64_t device = 0;
  uint64_t inode = 0;
};

// What stands at `name` in the folder open as `folder`, a symlink not followed.
Look LookAt(int folder, const std::string& name) {
  struct stat status {};
  if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return {errno == ENOENT ? EntryKind::kNothing : EntryKind::kUnknown, 0, 0};
  }
  return {KindOfMode(status.st_mode), static_cast<uint64_t>(status.st_dev),
          static_cast<uint64_t>(status.st_ino)};
}

bool SameLook(const Look& a, const Look& b) {
  return a.kind == b.kind && a.device == b.device && a.inode == b.inode;
}

// Removes what a killed run left beside `target_name` in the folder open as `folder`: each
// entry of a temporary's name that is a regular file with one name, marked for itself and that
// target, and locked by no run. Any other entry is left as it stands.
void RemoveLeftovers(int folder, const std::string& target_name) {
  std::vector<std::string> names;
  if (!NamesInFolder(folder, &names)) return;
  for (const std::string& name : names) {
    if (!HasTemporaryShape(name, target_name)) continue;
    const int fd = OpenRegularFileAt(folder, name);
    if (fd < 0) continue;
    struct stat status {};
    char mark[512];
    const ssize_t length =
        fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1
            ? fgetxattr(fd, kMarkAttribute, mark, sizeof mark)
            : -1;
    const bool ours =
        length > 0 && std::string(mark, static_cast<size_t>(length)) == MarkOf(status, target_name);
    if (ours && flock(fd, LOCK_EX | LOCK_NB) == 0) {
      const Look now = LookAt(folder, name);
      if (now.kind == EntryKind::kRegularFile &&
          now.device == static_cast<uint64_t>(status.st_dev) &&
          now.inode == static_cast<uint64_t>(status.st_ino)) {
        unlinkat(folder, name.c_str(), 0);
      }
    }
    close(fd);
  }
}

// A folder's entries made durable; a file system that cannot sync a folder (EINVAL) has
// nothing to sync.
bool SyncFolder(int folder, int* error) {
  const bool synced = fsync(folder) == 0 || errno == EINVAL;
  *error = errno;
  return synced;
}

ReplaceResult Synced(int folder, const std::string& temporary, const std::string& target,
                     std::string* detail) {
  int error = 0;
  const bool synced = SyncFolder(folder, &error);
  UnregisterTemporary(temporary);  // closes `folder`
  if (synced) return ReplaceResult::kReplaced;
  *detail = ErrnoText("the new file is in place, but cannot sync the folder of", target, error);
  return ReplaceResult::kReplacedWithError;
}

// What a replacement says when `what` ("a FIFO", "another file") stands at the target in
// place of what was to be replaced.
std::string Became(const std::string& target, std::string_view what) {
  return target + " became " + std::string(what) +
         " while the new file was written; it is left as it stands";
}

// The names and the folder of one replacement.
struct Step {
  int folder;
  std::string temporary_name;
  std::string target_name;
};

// Where the file system does not rename atomically either way: look, then rename.
ReplaceResult CheckAndRename(const Step& step, const std::string& temporary,
                             const std::string& target, std::string* detail) {
  const EntryKind kind = LookAt(step.folder, step.target_name).kind;
  if (kind != EntryKind::kNothing && kind != EntryKind::kRegularFile) {
    *detail = Became(target, KindName(kind));
    return ReplaceResult::kNotReplaced;
  }
  if (renameat(step.folder, step.temporary_name.c_str(), step.folder, step.target_name.c_str()) !=
      0) {
    *detail = ErrnoText("cannot rename the new file to", target, errno);
    return ReplaceResult::kNotReplaced;
  }
  return Synced(step.folder, temporary, target, detail);
}

// After an exchange: what stood at the target (looked at as `looked`) is under the
// temporary's name, the new file at the target.
ReplaceResult SettleExchange(const Step& step, const Look& looked, const std::string& temporary,
                             const std::string& target, std::string* detail,
                             const AtomicRename& atomic_rename) {
  const Look old = LookAt(step.folder, step.temporary_name);
  if (old.kind == EntryKind::kNothing) return Synced(step.folder, temporary, target, detail);
  if (old.kind == EntryKind::kRegularFile && SameLook(old, looked)) {
    if (unlinkat(step.folder, step.temporary_name.c_str(), 0) != 0) {
      const int error = errno;
      UnregisterTemporary(temporary);
      *detail = ErrnoText("the new file is in place, but the old one is left as", temporary, error);
      return ReplaceResult::kReplacedWithError;
    }
    return Synced(step.folder, temporary, target, detail);
  }
  // Not the regular file that was to be replaced: it goes back where it stood.
  const std::string what =
      old.kind == EntryKind::kRegularFile ? std::string("another file") : KindName(old.kind);
  const std::string became = Became(target, what);
  if (atomic_rename(step.folder, step.temporary_name, step.target_name, RenameMode::kExchange) ==
      0) {
    *detail = became;
    return ReplaceResult::kNotReplaced;
  }
  // The new file is dropped for it.
  if (renameat(step.folder, step.temporary_name.c_str(), step.folder, step.target_name.c_str()) ==
      0) {
    *detail = became;
    return ReplaceResult::kNotReplaced;
  }
  const int error = errno;
  UnregisterTemporary(temporary);
  *detail = target + " became " + what + " while the new file was written, and it cannot be put " +
            "back (" + std::strerror(error) + "): it is at " + temporary + " now";
  return ReplaceResult::kReplacedWithError;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string RandomSuffix() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[kSuffixLength];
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

std::string TemporaryNameFor(const std::string& target_name, const std::string& suffix,
                             size_t name_max) {
  const std::string long_form = target_name + kLongForm + suffix;
  return long_form.size() <= name_max ? long_form : kShortForm + suffix;
}

bool NamesInFolder(int folder, std::vector<std::string>* names) {
  const int listing = dup(folder);
  if (listing < 0) return false;
  struct CloseFolder {
    void operator()(DIR* open_folder) const { closedir(open_folder); }
  };
  const std::unique_ptr<DIR, CloseFolder> entries(fdopendir(listing));
  if (entries == nullptr) {
    const int error = errno;
    close(listing);
    errno = error;
    return false;
  }
  rewinddir(entries.get());
  for (const dirent* entry; (entry = readdir(entries.get())) != nullptr;) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names->emplace_back(name);
  }
  return true;
}

bool HasTemporaryShape(const std::string& name, const std::string& target_name) {
  const auto suffix_at = [&](size_t at) {
    if (name.size() != at + kSuffixLength) return false;
    for (size_t index = at; index < name.size(); ++index) {
      const char c = name[index];
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
        return false;
      }
    }
    return true;
  };
  const std::string long_prefix = target_name + kLongForm;
  if (name.compare(0, long_prefix.size(), long_prefix) == 0 && suffix_at(long_prefix.size())) {
    return true;
  }
  return name.compare(0, sizeof kShortForm - 1, kShortForm) == 0 &&
         suffix_at(sizeof kShortForm - 1);
}

bool CreateTemporaryBeside(const std::string& target, TemporaryFile* temporary,
                           std::string* detail) {
  const std::string target_name = NameIn(target);
  // Held from the file's making to its registration, so no signal leaves it behind.
  EndSignalsHeld held;
  const int folder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    *detail = ErrnoText("cannot create a temporary file beside", target, errno);
    return false;
  }
  RemoveLeftovers(folder, target_name);
  const long limit = fpathconf(folder, _PC_NAME_MAX);
  const size_t name_max = limit > 0 ? static_cast<size_t>(limit) : kDefaultNameMax;
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    const std::string name = TemporaryNameFor(target_name, RandomSuffix(), name_max);
    const int fd =
        openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      *detail = ErrnoText("cannot create a temporary file beside", target, errno);
      close(folder);
      return false;
    }
    std::string path = PathBeside(target, name);
    struct stat status {};
    const bool looked = fstat(fd, &status) == 0;
    const int look_error = errno;
    const mode_t mode = status.st_mode & kPermissionBits;
    // The owner writes the file (and SQLite opens it by name) whatever the umask left.
    const bool writable = looked && ((mode & 0600) == 0600 || fchmod(fd, mode | 0600) == 0);
    const int write_error = errno;
    // Where the file system keeps no such attribute the file is unmarked: a later run then
    // leaves it alone.
    if (writable) {
      const std::string mark = MarkOf(status, target_name);
      fsetxattr(fd, kMarkAttribute, mark.data(), mark.size(), 0);
      flock(fd, LOCK_EX | LOCK_NB);
    }
    TemporaryEntry entry;
    entry.path = path;
    entry.folder = writable ? dup(folder) : -1;
    entry.lock = writable ? dup(fd) : -1;
    entry.device = static_cast<uint64_t>(status.st_dev);
    entry.inode = static_cast<uint64_t>(status.st_ino);
    const bool registered = writable && entry.folder >= 0 && entry.lock >= 0;
    if (!registered || !RegisterTemporaryEntry(entry)) {
      if (!registered) {
        if (entry.folder >= 0) close(entry.folder);
        if (entry.lock >= 0) close(entry.lock);
      }
      *detail = !looked       ? ErrnoText("cannot look at the temporary file", path, look_error)
                : !writable   ? ErrnoText("cannot set the mode of", path, write_error)
                : !registered ? ErrnoText("cannot create a temporary file beside", target, errno)
                              : "cannot create a temporary file beside " + target +
                                    ": too many temporary files at once, or too long a path";
      close(fd);
      unlinkat(folder, name.c_str(), 0);
      close(folder);
      return false;
    }
    close(folder);
    *temporary = {std::move(path), fd, static_cast<unsigned>(mode)};
    return true;
  }
  close(folder);
  *detail = "cannot create a temporary file beside " + target + ": every name tried was taken";
  return false;
}

bool FinishTemporary(int descriptor, unsigned new_file_mode, const std::string& temporary,
                     const std::string& target, std::string* detail) {
  mode_t mode = static_cast<mode_t>(new_file_mode) & kPermissionBits;
  int folder = -1;
  std::string name;
  uint64_t device = 0;
  uint64_t inode = 0;
  struct stat old {};
  const bool registered = FindTemporary(temporary, &folder, &name, &device, &inode);
  const bool old_file =
      registered ? fstatat(folder, NameIn(target).c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0
                 : lstat(target.c_str(), &old) == 0;
  if (old_file && S_ISREG(old.st_mode)) {
    mode = old.st_mode & kPermissionBits;
    struct stat now {};
    // The owner and group where the process may give them (EPERM: it may not; the new file
    // stays the process's own).
    if (fstat(descriptor, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        fchown(descriptor, old.st_uid, old.st_gid) != 0 && errno != EPERM) {
      *detail = ErrnoText("cannot set the owner of", temporary, errno);
      return false;
    }
  }
  if (fchmod(descriptor, mode) != 0) {
    *detail = ErrnoText("cannot set the mode of", temporary, errno);
    return false;
  }
  // The mark goes before the file becomes the target.
  if (fremovexattr(descriptor, kMarkAttribute) != 0 && errno != ENODATA && errno != ENOTSUP &&
      errno != EOPNOTSUPP) {
    *detail = ErrnoText("cannot unmark", temporary, errno);
    return false;
  }
  if (fsync(descriptor) != 0) {
    *detail = ErrnoText("cannot sync", temporary, errno);
    return false;
  }
  return true;
}

void RemoveTemporary(const std::string& temporary) { RemoveRegisteredTemporary(temporary); }

int SystemAtomicRename(int folder, const std::string& from, const std::string& to,
                       RenameMode mode) {
#ifdef SYS_renameat2
  if (mode == RenameMode::kReplace) {
    return renameat(folder, from.c_str(), folder, to.c_str()) == 0 ? 0 : errno;
  }
  const unsigned flags = mode == RenameMode::kExchange ? RENAME_EXCHANGE : RENAME_NOREPLACE;
  if (syscall(SYS_renameat2, folder, from.c_str(), folder, to.c_str(), flags) == 0) return 0;
  return errno;
#else
  if (mode == RenameMode::kReplace) {
    return renameat(folder, from.c_str(), folder, to.c_str()) == 0 ? 0 : errno;
  }
  (void)folder;
  (void)from;
  (void)to;
  (void)mode;
  return ENOSYS;
#endif
}

ReplaceResult ReplaceWithTemporary(const std::string& temporary, const std::string& target,
                                   std::string* detail, const AtomicRename& atomic_rename) {
  EndSignalsHeld held;
  Step step{-1, NameIn(temporary), NameIn(target)};
  uint64_t device = 0;
  uint64_t inode = 0;
  std::string registered_name;
  if (!FindTemporary(temporary, &step.folder, &registered_name, &device, &inode) ||
      step.folder < 0 || FolderOf(temporary) != FolderOf(target)) {
    *detail = "cannot rename the new file to " + target + ": it is not a temporary beside it";
    return ReplaceResult::kNotReplaced;
  }
  // The temporary is still the file that was made: nothing else is ever put in place.
  const Look made = LookAt(step.folder, step.temporary_name);
  if (made.kind != EntryKind::kRegularFile || made.device != device || made.inode != inode) {
    *detail = "cannot rename the new file to " + target + ": " + temporary +
              " is not the file that was written any more";
    return ReplaceResult::kNotReplaced;
  }
  Look looked = LookAt(step.folder, step.target_name);
  RenameMode mode =
      looked.kind == EntryKind::kNothing ? RenameMode::kNoReplace : RenameMode::kExchange;
  for (int attempt = 0; attempt < kRenameTries; ++attempt) {
    const int error = atomic_rename(step.folder, step.temporary_name, step.target_name, mode);
    if (error == 0) {
      if (mode == RenameMode::kNoReplace) return Synced(step.folder, temporary, target, detail);
      return SettleExchange(step, looked, temporary, target, detail, atomic_rename);
    }
    if (FileSystemRefuses(error)) return CheckAndRename(step, temporary, target, detail);
    if (mode == RenameMode::kNoReplace && error == EEXIST) {
      mode = RenameMode::kExchange;  // something appeared at the target meanwhile
    } else if (mode == RenameMode::kExchange && error == ENOENT &&
               LookAt(step.folder, step.temporary_name).kind == EntryKind::kRegularFile) {
      mode = RenameMode::kNoReplace;  // the target went away meanwhile
    } else {
      *detail = ErrnoText("cannot rename the new file to", target, error);
      return ReplaceResult::kNotReplaced;
    }
    looked = LookAt(step.folder, step.target_name);
  }
  *detail = target + " kept changing while the new file was put in place; it is left as it stands";
  return ReplaceResult::kNotReplaced;
}

}  // namespace velt
