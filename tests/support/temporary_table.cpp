// For tests: registering, counting and removing through the table of temporaries' public
// calls.
#include "tests/support/temporary_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/files/temporary_cleanup.h"

namespace velt {
namespace {

// `path` cut into its folder, opened (-1 when it cannot be), and its name there.
struct PlaceOf {
  int folder = -1;
  std::string name;
};

PlaceOf Place(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string parent = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  PlaceOf place;
  place.name = slash == std::string::npos ? path : path.substr(slash + 1);
  place.folder = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return place;
}

}  // namespace

bool RegisterTemporary(const std::string& path) {
  TemporaryEntry entry;
  entry.path = path;
  if (!path.empty() && path.size() < kMaxTemporaryPath) {
    const PlaceOf place = Place(path);
    struct stat status {};
    if (place.folder >= 0 &&
        fstatat(place.folder, place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
      entry.folder = place.folder;
      entry.device = static_cast<uint64_t>(status.st_dev);
      entry.inode = static_cast<uint64_t>(status.st_ino);
    } else if (place.folder >= 0) {
      close(place.folder);  // nothing there to know it by: never removed
    }
  }
  return RegisterTemporaryEntry(entry);
}

int RegisteredTemporaries() {
  // Entries with no folder: the signal handler passes them by.
  int free_entries = 0;
  for (; free_entries < kMaxTemporaries; ++free_entries) {
    TemporaryEntry probe;
    probe.path = "\n(free entry " + std::to_string(free_entries) + ")";
    if (!RegisterTemporaryEntry(probe)) break;
  }
  for (int index = 0; index < free_entries; ++index) {
    UnregisterTemporary("\n(free entry " + std::to_string(index) + ")");
  }
  return kMaxTemporaries - free_entries;
}

bool RemoveFlatFolder(const std::string& path) {
  const PlaceOf place = Place(path);
  if (place.folder < 0) return errno == ENOENT;
  struct stat status {};
  bool removed = true;
  if (fstatat(place.folder, place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    removed =
        RemoveFlatFolderAt(place.folder, place.name.c_str(), static_cast<uint64_t>(status.st_dev),
                           static_cast<uint64_t>(status.st_ino));
  } else {
    removed = errno == ENOENT;
  }
  close(place.folder);
  return removed;
}

}  // namespace velt
