// The table of temporaries and its signal handler. The table, and the depth and saved mask of
// the held signals, are the one piece of global state here: a handler has nowhere else to
// find what it must remove. The handler only reads flags and calls fstatat, openat, unlinkat,
// sigaction and raise, all async-signal-safe.
#include "platform/files/temporary_cleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/signals/signal_rules.h"

namespace velt {
namespace {

struct Slot {
  volatile sig_atomic_t used;  // set only once the rest is complete
  volatile sig_atomic_t folder;
  int folder_fd;
  int lock_fd;
  uint64_t device;
  uint64_t inode;
  size_t name_at;  // where the name in its folder begins in `path`
  char path[kMaxTemporaryPath];
};

Slot g_slots[kMaxTemporaries];
int g_hold_depth = 0;
sigset_t g_mask_before_hold;

// The signals whose default action ends the process: these get the handler.
bool EndsTheProcess(int number) {
  const SignalRule rule = RuleOf(number);
  return rule != SignalRule::kLeftAlone && rule != SignalRule::kResize;
}

// The ones held over a critical step: all but the synchronous faults, which come from this
// process's own code and are never to be held.
sigset_t HeldSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int number = 1; number <= SIGRTMAX; ++number) {
    if (EndsTheProcess(number) && RuleOf(number) != SignalRule::kFault) sigaddset(&set, number);
  }
  return set;
}

bool IsIdentity(const struct stat& status, uint64_t device, uint64_t inode) {
  return static_cast<uint64_t>(status.st_dev) == device &&
         static_cast<uint64_t>(status.st_ino) == inode;
}

// One pass over the folder's entries, each file among them unlinked; the count unlinked.
int UnlinkFilesOnce(int folder) {
  // The kernel's struct linux_dirent64: inode (8 bytes), offset (8), record length (2),
  // type (1), the name with its zero.
  constexpr size_t kLengthAt = 16;
  constexpr size_t kTypeAt = 18;
  constexpr size_t kNameAt = 19;
  constexpr unsigned char kFolderType = 4;  // DT_DIR
  alignas(8) char buffer[8192];
  int unlinked = 0;
  for (;;) {
    const long got = syscall(SYS_getdents64, folder, buffer, sizeof buffer);
    if (got <= 0) return unlinked;
    for (long at = 0; at < got;) {
      const char* entry = buffer + at;
      unsigned short length = 0;
      std::memcpy(&length, entry + kLengthAt, sizeof length);
      if (length == 0) return unlinked;
      const char* name = entry + kNameAt;
      const bool dots = name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
      if (!dots && static_cast<unsigned char>(entry[kTypeAt]) != kFolderType &&
          unlinkat(folder, name, 0) == 0) {
        ++unlinked;
      }
      at += length;
    }
  }
}

// Removes what the slot names, through its folder, when it is still the registered file.
void RemoveSlot(const Slot& slot) {
  if (slot.folder_fd < 0) return;
  const char* name = slot.path + slot.name_at;
  if (slot.folder != 0) {
    RemoveFlatFolderAt(slot.folder_fd, name, slot.device, slot.inode);
    return;
  }
  struct stat status {};
  if (fstatat(slot.folder_fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
      IsIdentity(status, slot.device, slot.inode)) {
    unlinkat(slot.folder_fd, name, 0);
  }
}

void CloseSlot(Slot& slot) {
  slot.used = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (slot.folder_fd >= 0) close(slot.folder_fd);
  if (slot.lock_fd >= 0) close(slot.lock_fd);
  slot.folder_fd = -1;
  slot.lock_fd = -1;
}

void RemoveTemporariesAndEnd(int number) {
  for (Slot& slot : g_slots) {
    if (slot.used != 0) RemoveSlot(slot);
  }
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(number, &default_action, nullptr);
  // Blocked while this handler runs: delivered, with its default action, as it returns. A
  // fault comes back at once on its own when its instruction runs again.
  raise(number);
}

Slot* SlotOf(const std::string& path) {
  for (Slot& slot : g_slots) {
    if (slot.used != 0 && path == slot.path) return &slot;
  }
  return nullptr;
}

}  // namespace

bool RegisterTemporaryEntry(const TemporaryEntry& entry) {
  const auto refuse = [&] {
    if (entry.folder >= 0) close(entry.folder);
    if (entry.lock >= 0) close(entry.lock);
    return false;
  };
  if (entry.path.empty() || entry.path.size() >= kMaxTemporaryPath) return refuse();
  EndSignalsHeld held;
  for (Slot& slot : g_slots) {
    if (slot.used != 0) continue;
    std::memcpy(slot.path, entry.path.c_str(), entry.path.size() + 1);
    const size_t slash = entry.path.rfind('/');
    slot.name_at = slash == std::string::npos ? 0 : slash + 1;
    slot.folder = entry.is_folder ? 1 : 0;
    slot.folder_fd = entry.folder;
    slot.lock_fd = entry.lock;
    slot.device = entry.device;
    slot.inode = entry.inode;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.used = 1;
    return true;
  }
  return refuse();
}

bool FindTemporary(const std::string& path, int* folder, std::string* name, uint64_t* device,
                   uint64_t* inode) {
  const Slot* slot = SlotOf(path);
  if (slot == nullptr) return false;
  *folder = slot->folder_fd;
  *name = slot->path + slot->name_at;
  *device = slot->device;
  *inode = slot->inode;
  return true;
}

void RemoveRegisteredTemporary(const std::string& path) {
  EndSignalsHeld held;
  Slot* slot = SlotOf(path);
  if (slot == nullptr) return;
  RemoveSlot(*slot);
  CloseSlot(*slot);
}

bool RemoveFlatFolderAt(int parent, const char* name, uint64_t device, uint64_t inode) {
  const int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return errno == ENOENT;
  struct stat status {};
  if (fstat(folder, &status) != 0 || !IsIdentity(status, device, inode)) {
    close(folder);
    return false;  // another folder under that name now: not this one's to empty
  }
  // Entries unlinked while the folder is read may move the rest: read it again from the
  // start until a pass finds no file left.
  for (int pass = 0; pass < 8 && UnlinkFilesOnce(folder) > 0; ++pass) {
    lseek(folder, 0, SEEK_SET);
  }
  close(folder);
  if (fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!IsIdentity(status, device, inode)) return false;
  return unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
}

void UnregisterTemporary(const std::string& path) {
  EndSignalsHeld held;
  for (Slot& slot : g_slots) {
    if (slot.used != 0 && path == slot.path) CloseSlot(slot);
  }
}

void RemoveTemporariesOnEndSignals() {
  struct sigaction handler {};
  handler.sa_handler = RemoveTemporariesAndEnd;
  handler.sa_flags = SA_RESTART;
  // No second end signal runs the handler while it runs.
  sigemptyset(&handler.sa_mask);
  for (int number = 1; number <= SIGRTMAX; ++number) {
    if (EndsTheProcess(number)) sigaddset(&handler.sa_mask, number);
  }
  for (int number = 1; number <= SIGRTMAX; ++number) {
    if (!EndsTheProcess(number)) continue;
    struct sigaction now {};
    if (sigaction(number, nullptr, &now) != 0) continue;
    // Ignored on purpose by whoever started the process, or handled already (a sanitizer's
    // runtime handles the faults): left as it is.
    if ((now.sa_flags & SA_SIGINFO) != 0 || now.sa_handler != SIG_DFL) continue;
    sigaction(number, &handler, nullptr);
  }
}

EndSignalsHeld::EndSignalsHeld() {
  if (g_hold_depth++ > 0) return;
  const sigset_t held = HeldSignals();
  pthread_sigmask(SIG_BLOCK, &held, &g_mask_before_hold);
}

EndSignalsHeld::~EndSignalsHeld() {
  if (--g_hold_depth > 0) return;
  pthread_sigmask(SIG_SETMASK, &g_mask_before_hold, nullptr);
}

}  // namespace velt
