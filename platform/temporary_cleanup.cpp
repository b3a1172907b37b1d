// The table of temporaries and its signal handler. The table, and the depth and saved mask of
// the held signals, are the one piece of global state here: a handler has nowhere else to
// find what it must remove. The handler only reads flags and calls unlink, sigaction and
// raise, all async-signal-safe.
#include "platform/temporary_cleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/signal_rules.h"

namespace velt {
namespace {

struct Slot {
  volatile sig_atomic_t used;  // set only once `path` is complete
  volatile sig_atomic_t folder;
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

void RemoveTemporariesAndEnd(int number) {
  for (Slot& slot : g_slots) {
    if (slot.used == 0) continue;
    if (slot.folder != 0) {
      RemoveFlatFolder(slot.path);
    } else {
      unlink(slot.path);
    }
  }
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(number, &default_action, nullptr);
  // Blocked while this handler runs: delivered, with its default action, as it returns. A
  // fault comes back at once on its own when its instruction runs again.
  raise(number);
}

bool Register(const std::string& path, bool folder) {
  if (path.empty() || path.size() >= kMaxTemporaryPath) return false;
  EndSignalsHeld held;
  for (Slot& slot : g_slots) {
    if (slot.used != 0) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.folder = folder ? 1 : 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.used = 1;
    return true;
  }
  return false;
}

}  // namespace

bool RegisterTemporary(const std::string& path) { return Register(path, false); }

bool RegisterTemporaryFolder(const std::string& path) { return Register(path, true); }

bool RemoveFlatFolder(const char* path) {
  const int folder = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder >= 0) {
    // Entries unlinked while the folder is read may move the rest: read it again from the
    // start until a pass finds no file left.
    for (int pass = 0; pass < 8 && UnlinkFilesOnce(folder) > 0; ++pass) {
      lseek(folder, 0, SEEK_SET);
    }
    close(folder);
  }
  return rmdir(path) == 0 || errno == ENOENT;
}

void UnregisterTemporary(const std::string& path) {
  EndSignalsHeld held;
  for (Slot& slot : g_slots) {
    if (slot.used != 0 && path == slot.path) slot.used = 0;
  }
}

int RegisteredTemporaries() {
  int count = 0;
  for (const Slot& slot : g_slots) count += slot.used != 0 ? 1 : 0;
  return count;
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
