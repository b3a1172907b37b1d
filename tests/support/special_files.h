// For tests: the special files that a test makes in its own temporary folder (a FIFO, a
// listening socket's name, a device node when run as root), and a folder's listing with
// each entry's kind, so a test can see that nothing was created or replaced.
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace velt::testing {

inline bool MakeFifo(const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; }

// A Unix socket bound to `path` (closed again: the name stays a socket).
inline bool MakeSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  close(fd);
  return bound;
}

// A character device node with the numbers of the null device; only root may make one.
inline bool MakeDeviceNode(const std::string& path) {
  return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

inline bool RunningAsRoot() { return geteuid() == 0; }

// Each entry of `folder` (not followed) by name, with its kind and, for a regular file, its
// bytes.
inline std::map<std::string, std::string> FolderEntries(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const fs::file_status status = entry.symlink_status();
    std::string state = std::to_string(static_cast<int>(status.type()));
    if (fs::is_symlink(status)) state += " -> " + fs::read_symlink(entry.path()).string();
    if (fs::is_regular_file(status)) {
      std::string bytes;
      if (FILE* file = std::fopen(entry.path().c_str(), "rb")) {
        char block[4096];
        for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) {
          bytes.append(block, got);
        }
        std::fclose(file);
      }
      state += " " + bytes;
    }
    entries[entry.path().filename().string()] = state;
  }
  return entries;
}

}  // namespace velt::testing
