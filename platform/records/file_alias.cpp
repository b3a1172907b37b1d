// The alias of an open file: its descriptor's entry under /proc/self/fd.
#include "platform/records/file_alias.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velt {

FileAlias::~FileAlias() {
  if (fd_ >= 0) close(fd_);
}

bool FileAlias::Open(const std::string& path, std::string* error) {
  if (fd_ >= 0) close(fd_);
  name_.clear();
  // Not O_NONBLOCK-free for a FIFO: the record manager refuses what is not a regular file.
  fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  name_ = "/proc/self/fd/" + std::to_string(fd_);
  return true;
}

}  // namespace velt
