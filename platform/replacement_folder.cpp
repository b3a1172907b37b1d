// The replacement folder on Linux: mkdtemp beside the target, openat(O_EXCL | O_NOFOLLOW) for
// each file, syncfs for all of them at once, renameat2 with RENAME_EXCHANGE or
// RENAME_NOREPLACE (two renames where the file system does not do those), and the old
// folder's removal, file by file, once it is known to be this writer's own.
#include "platform/replacement_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/temporary_cleanup.h"
#include "platform/write_target.h"

namespace velt {

namespace {

// Masks a mode down to the rwx bits, so setuid, setgid and sticky bits of an old folder are not
// carried over: 02750 gives 0750.
constexpr mode_t kPermissionBits = 0777;
// One try is used up each time the target appears or vanishes between choosing the rename mode and
// renaming; after the fourth, Commit gives up.
constexpr int kRenameTries = 4;

std::string ErrnoText(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// Errors that say the rename flags are not supported here, as opposed to this one rename having
// failed; they send Commit to the way with two plain renames.
bool FileSystemRefuses(int error) {
  return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// Whether the folder open as `folder` holds `marker`: a regular file of exactly its bytes.
bool HoldsMarker(int folder, const FolderMarker& marker) {
  // O_NOFOLLOW refuses a symlink under the marker's name, and O_NONBLOCK keeps the open from
  // waiting when a FIFO stands there; fstat then turns down whatever is not a regular file.
  const int fd =
      openat(folder, marker.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status {};
  bool holds = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
               status.st_size == static_cast<off_t>(marker.bytes.size());
  // One byte more than the marker, so a file that grew after fstat is noticed: for a 10-byte
  // marker the loop can read 11, and 11 is not the size asked for below.
  std::string bytes(marker.bytes.size() + 1, '\0');
  size_t got = 0;
  while (holds && got < bytes.size()) {
    const ssize_t read_now = read(fd, bytes.data() + got, bytes.size() - got);
    if (read_now < 0 && errno == EINTR) continue;
    if (read_now <= 0) break;
    got += static_cast<size_t>(read_now);
  }
  close(fd);
  return holds && got == marker.bytes.size() && bytes.compare(0, got, marker.bytes) == 0;
}

// Whether `path` itself (not followed) is a folder that holds the marker.
bool IsMarkedFolder(const std::string& path, const FolderMarker& marker) {
  // The marker is looked up through this descriptor, so the folder examined is the one opened
  // here, even if `path` is renamed meanwhile. A symlink at `path` fails the open.
  const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return false;
  const bool marked = HoldsMarker(folder, marker);
  close(folder);
  return marked;
}

std::string NotOurs(const FolderMarker& marker) {
  return "a folder that this command did not write (it holds no " + marker.name +
         "); it is never emptied or replaced";
}

// `error` has a meaning only when this returns false.
bool SyncFolder(const std::string& folder, int* error) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return false;
  }
  // EINVAL is what a file system gives when it cannot sync a folder at all; that counts as synced,
  // since no retry could do better.
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  *error = errno;
  // Closed after errno is saved, because close may change it.
  close(fd);
  return synced;
}

// Removes the old folder now at `path` when every entry is a regular file of this writer's;
// otherwise leaves it whole and says so in `warning`.
void RemoveOldFolder(const std::string& path, const FolderMarker& marker,
                     const std::function<bool(std::string_view)>& own_file, std::string* warning) {
  struct CloseFolder {
    void operator()(DIR* open_folder) const { closedir(open_folder); }
  };
  const std::unique_ptr<DIR, CloseFolder> folder(opendir(path.c_str()));
  if (folder == nullptr) {
    *warning = ErrnoText("the old folder is left at " + path, errno);
    return;
  }
  // The first pass only checks and collects; nothing is unlinked until every entry has passed, so
  // one foreign entry leaves the folder complete.
  std::vector<std::string> names;
  for (const dirent* entry; (entry = readdir(folder.get())) != nullptr;) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat status {};
    // Not followed: a symlink counts as foreign even when it leads to a regular file.
    const bool file =
        fstatat(dirfd(folder.get()), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(status.st_mode);
    if (!file || (name != marker.name && !own_file(name))) {
      *warning = "the old folder is left at " + path + ": it holds " + name +
                 ", which this command did not write";
      return;
    }
    if (name != marker.name) names.push_back(name);
  }
  names.push_back(marker.name);  // the marker last: a folder half removed is still this one's
  for (const std::string& name : names) {
    // An entry that is gone already is as good as removed, so ENOENT does not stop the loop.
    if (unlinkat(dirfd(folder.get()), name.c_str(), 0) != 0 && errno != ENOENT) {
      *warning = ErrnoText("the old folder is left at " + path + ": cannot remove " + name, errno);
      return;
    }
  }
  // rmdir takes only an empty folder, so a file added after the listing survives and the caller
  // gets a warning.
  if (rmdir(path.c_str()) != 0) *warning = ErrnoText("cannot remove the old folder " + path, errno);
}

}  // namespace

FolderFile::~FolderFile() { Close(); }

// The first failure sticks: later writes return false without touching the file, and Close reports
// it too, so a caller may write many pieces and check once at the end.
bool FolderFile::Write(std::string_view bytes) {
  if (failure_errno_ != 0) return false;
  if (descriptor_ < 0) {
    failure_errno_ = EBADF;
    return false;
  }
  const char* data = bytes.data();
  size_t size = bytes.size();
  // write may take only part of the bytes: of 100 with 60 taken, the next round offers the
  // remaining 40.
  while (size > 0) {
    const ssize_t wrote = write(descriptor_, data, size);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      failure_errno_ = errno;
      return false;
    }
    // No progress without an error would loop for ever, so it is recorded as a full disk.
    if (wrote == 0) {
      failure_errno_ = ENOSPC;
      return false;
    }
    data += wrote;
    size -= static_cast<size_t>(wrote);
  }
  return true;
}

// May be called again: with no descriptor left it only repeats the outcome. An earlier write error
// is kept over one from close. EINTR is no failure, as Linux has released the descriptor by then
// and a second close could hit another file.
bool FolderFile::Close() {
  if (descriptor_ < 0) return failure_errno_ == 0;
  if (close(descriptor_) != 0 && failure_errno_ == 0 && errno != EINTR) failure_errno_ = errno;
  descriptor_ = -1;
  return failure_errno_ == 0;
}

ReplacementFolder::~ReplacementFolder() { Abandon(); }

// An open descriptor_ marks a write in progress. Commit resets it before renaming, so the
// destructor does nothing after a Commit and cannot remove a folder already put in place.
void ReplacementFolder::Abandon() {
  if (descriptor_ < 0) return;
  close(descriptor_);
  descriptor_ = -1;
  EndSignalsHeld held;
  RemoveFlatFolder(temporary_.c_str());
  UnregisterTemporary(temporary_);
  temporary_.clear();
}

bool ReplacementFolder::Begin(const std::string& path, const FolderMarker& marker,
                              std::string* detail) {
  Abandon();
  struct stat link {};
  // lstat looks at the entry itself, so a symlink gets its own branch; ENOENT just means the
  // folder will be new.
  if (lstat(path.c_str(), &link) != 0) {
    if (errno != ENOENT) {
      *detail = ErrnoText(path + " cannot be looked at", errno);
      return false;
    }
    target_ = path;
  } else if (S_ISLNK(link.st_mode)) {
    struct stat named {};
    if (stat(path.c_str(), &named) != 0) {
      *detail = errno == ENOENT ? path + " is a symlink to nothing (dangling); it is not followed"
                                : ErrnoText(path + " is a symlink that cannot be followed", errno);
      return false;
    }
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                               &std::free);
    if (resolved == nullptr) {
      *detail = ErrnoText(path + " is a symlink that cannot be followed", errno);
      return false;
    }
    if (!S_ISDIR(named.st_mode)) {
      *detail = path + " is a symlink to " + KindName(KindOfEntry(resolved.get())) +
                ", not to a folder; only a folder that this command wrote is replaced";
      return false;
    }
    if (!IsMarkedFolder(resolved.get(), marker)) {
      *detail = path + " is a symlink to " + NotOurs(marker);
      return false;
    }
    // The resolved path becomes the target, so the temporary is made beside the real folder and
    // the rename leaves the symlink as it is.
    target_ = resolved.get();
  } else if (S_ISDIR(link.st_mode)) {
    if (!IsMarkedFolder(path, marker)) {
      *detail = path + " is " + NotOurs(marker);
      return false;
    }
    target_ = path;
  } else {
    *detail = path + " is " + KindName(KindOfEntry(path)) +
              ", not a folder; only a folder that this command wrote is replaced";
    return false;
  }

  // Held from the folder's making to its registration, so no signal leaves it behind.
  EndSignalsHeld held;
  // Beside the target because a rename cannot cross file systems. mkdtemp fills in the six X's in
  // place, so `pattern` holds the real name afterwards, such as out.tmp-a1B2c3 for out.
  std::string pattern = target_ + ".tmp-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    *detail = ErrnoText("cannot create a temporary folder beside " + target_, errno);
    return false;
  }
  if (!RegisterTemporaryFolder(pattern)) {
    rmdir(pattern.c_str());
    *detail = "cannot create a temporary folder beside " + target_ +
              ": too many temporary files at once, or too long a path";
    return false;
  }
  temporary_ = pattern;
  descriptor_ = open(temporary_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor_ < 0) {
    *detail = ErrnoText("cannot open the temporary folder " + temporary_, errno);
    RemoveFlatFolder(temporary_.c_str());
    UnregisterTemporary(temporary_);
    temporary_.clear();
    return false;
  }
  // umask can be read only by setting it, so the second call puts the old value back at once.
  const mode_t mask = umask(0);
  umask(mask);
  // mkdtemp makes the folder 0700, so the usual mode is worked out here for Commit to set: a umask
  // of 027 gives 0750.
  new_folder_mode_ = static_cast<unsigned>(kPermissionBits & ~mask);
  marker_ = marker;
  FolderFile file;
  // Goes to OpenNewFile directly, since CreateFile refuses the marker's name.
  if (!OpenNewFile(marker.name, &file, detail)) {
    Abandon();
    return false;
  }
  if (!file.Write(marker.bytes) || !file.Close()) {
    *detail = ErrnoText("cannot write " + temporary_ + "/" + marker.name, file.FailureErrno());
    // Comes after the message is built, because Abandon clears temporary_.
    Abandon();
    return false;
  }
  return true;
}

bool ReplacementFolder::OpenNewFile(const std::string& name, FolderFile* file,
                                    std::string* detail) {
  // Reusing a FolderFile closes its previous file and forgets that file's failure, so the caller
  // has to check Close before passing it in again.
  file->Close();
  file->failure_errno_ = 0;
  // O_EXCL makes a second file of the same name fail instead of overwriting the first.
  const int fd =
      openat(descriptor_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    *detail = ErrnoText("cannot create " + temporary_ + "/" + name, errno);
    return false;
  }
  file->descriptor_ = fd;
  return true;
}

bool ReplacementFolder::CreateFile(const std::string& name, FolderFile* file, std::string* detail) {
  if (descriptor_ < 0) {
    *detail = "no folder is being written";
    return false;
  }
  // Only a plain name directly in the folder is accepted: a slash could lead out of it or into a
  // subfolder, and the marker's name is taken since Begin.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name == marker_.name) {
    *detail = "\"" + name + "\" is not a name for a file of the folder";
    return false;
  }
  return OpenNewFile(name, file, detail);
}

bool ReplacementFolder::Commit(const std::function<bool(std::string_view name)>& own_file,
                               std::string* detail, std::string* warning,
                               const AtomicRename& atomic_rename) {
  if (descriptor_ < 0) {
    *detail = "no folder is being written";
    return false;
  }
  // Every file of the folder on the disk at once (a sync of each would cost a disk flush each).
  if (syncfs(descriptor_) != 0) {
    *detail = ErrnoText("cannot sync " + temporary_, errno);
    Abandon();
    return false;
  }
  struct stat old {};
  // A replacement keeps the permissions of the folder standing at the target now; otherwise the
  // mode from Begin applies.
  const mode_t mode = lstat(target_.c_str(), &old) == 0 && S_ISDIR(old.st_mode)
                          ? old.st_mode & kPermissionBits
                          : static_cast<mode_t>(new_folder_mode_);
  if (fchmod(descriptor_, mode) != 0) {
    *detail = ErrnoText("cannot set the mode of " + temporary_, errno);
    Abandon();
    return false;
  }
  // From here on Abandon does nothing, so each failure below has to remove and unregister the
  // temporary itself, mostly through `fail`.
  close(descriptor_);
  descriptor_ = -1;

  // Held to the end of Commit: after an exchange the registered name holds the old folder, and an
  // end signal before it is unregistered would have that removed as a temporary.
  EndSignalsHeld held;
  const auto fail = [&](const std::string& text) {
    *detail = text;
    RemoveFlatFolder(temporary_.c_str());
    UnregisterTemporary(temporary_);
    temporary_.clear();
    return false;
  };
  // What came out under the temporary's name after an exchange (the old folder, or whatever
  // stood at the target) is settled here.
  const auto settle = [&](const std::string& old_path) {
    // Checked after the exchange, since the target may have changed since Begin; the exchange
    // destroys nothing, so it can still be undone.
    if (!IsMarkedFolder(old_path, marker_)) {
      const std::string kind = KindOfEntry(old_path) == EntryKind::kFolder
                                   ? std::string("a folder without ") + marker_.name
                                   : KindName(KindOfEntry(old_path));
      // Exchanging back puts the new folder under the temporary's name again, which is where
      // `fail` removes it.
      if (atomic_rename(AT_FDCWD, old_path, target_, RenameMode::kExchange) == 0) {
        return fail(target_ + " became " + kind + " while the new folder was written; it is left " +
                    "as it stands");
      }
      // The name now holds something that is not this writer's, so it is unregistered and left.
      // The new folder stays at the target although the result is false.
      UnregisterTemporary(temporary_);
      *detail = target_ + " became " + kind +
                " while the new folder was written, and it cannot be put back: it is at " +
                old_path + " now";
      // `old_path` refers to temporary_ itself, so this must follow the message that uses it.
      temporary_.clear();
      return false;
    }
    UnregisterTemporary(temporary_);  // the name holds the old folder now, not a temporary
    RemoveOldFolder(old_path, marker_, own_file, warning);
    return true;
  };

  // An exchange needs an entry at both names and kNoReplace needs the target free; the loop
  // switches between them when the guess proves outdated.
  RenameMode rename_mode =
      KindOfEntry(target_) == EntryKind::kNothing ? RenameMode::kNoReplace : RenameMode::kExchange;
  bool placed = false;
  for (int attempt = 0; attempt < kRenameTries && !placed; ++attempt) {
    const int error = atomic_rename(AT_FDCWD, temporary_, target_, rename_mode);
    if (error == 0) {
      if (rename_mode == RenameMode::kExchange && !settle(temporary_)) return false;
      UnregisterTemporary(temporary_);
      placed = true;
    } else if (FileSystemRefuses(error)) {
      // Two renames: the old folder aside, the new one in its place.
      const EntryKind kind = KindOfEntry(target_);
      if (kind == EntryKind::kFolder) {
        // Plain renames have no exchange to undo, so the marker is checked before the old folder
        // is moved.
        if (!IsMarkedFolder(target_, marker_)) {
          return fail(target_ + " became " + NotOurs(marker_) +
                      " while the new folder was written");
        }
        const std::string aside = temporary_ + "-old";
        if (rename(target_.c_str(), aside.c_str()) != 0) {
          return fail(ErrnoText("cannot move the old folder " + target_ + " aside", errno));
        }
        if (rename(temporary_.c_str(), target_.c_str()) != 0) {
          // Saved first, because the rename that puts the old folder back may overwrite errno.
          const int moved_error = errno;
          rename(aside.c_str(), target_.c_str());
          return fail(ErrnoText("cannot rename the new folder to " + target_, moved_error));
        }
        UnregisterTemporary(temporary_);
        RemoveOldFolder(aside, marker_, own_file, warning);
      } else if (kind == EntryKind::kNothing) {
        if (rename(temporary_.c_str(), target_.c_str()) != 0) {
          return fail(ErrnoText("cannot rename the new folder to " + target_, errno));
        }
        UnregisterTemporary(temporary_);
      } else {
        return fail(target_ + " became " + KindName(kind) +
                    " while the new folder was written; it is left as it stands");
      }
      placed = true;
    } else if (rename_mode == RenameMode::kNoReplace && error == EEXIST) {
      rename_mode = RenameMode::kExchange;  // something appeared at the target meanwhile
    } else if (rename_mode == RenameMode::kExchange && error == ENOENT) {
      rename_mode = RenameMode::kNoReplace;  // the target went away meanwhile
    } else {
      return fail(ErrnoText("cannot rename the new folder to " + target_, error));
    }
  }
  if (!placed) {
    return fail(target_ + " kept changing while the new folder was put in place; it is left as " +
                "it stands");
  }
  temporary_.clear();
  int error = 0;
  // The rename lasts through a crash only once the parent folder is synced. The new folder is in
  // place already, so a failure here is a warning and not a false result.
  if (!SyncFolder(FolderOf(target_), &error)) {
    *warning =
        ErrnoText("the new folder is in place, but cannot sync the folder of " + target_, error);
  }
  return true;
}

}  // namespace velt
