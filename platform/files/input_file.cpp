// The data tool's input files on POSIX: open (or a copy of standard input's descriptor),
// fstat for the identity (standard output's too), read(2) in the caller's chunks; isatty for
// standard error.
#include "platform/files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velt {

InputFile::~InputFile() {
  if (fd_ >= 0) close(fd_);
}

bool InputFile::Open(const std::string& path, std::string* error) {
  return Adopt(open(path.c_str(), O_RDONLY | O_CLOEXEC), path, error);
}

bool InputFile::OpenRegularFile(const std::string& path, std::string* error) {
  if (!Adopt(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), path, error)) return false;
  if (!regular_ || fcntl(fd_, F_SETFL, 0) != 0) {
    close(fd_);
    fd_ = -1;
    *error = "cannot read " + path + ": not a regular file";
    return false;
  }
  return true;
}

bool InputFile::OpenStandardInput(std::string* error) {
  return Adopt(fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0), "standard input", error);
}

// Takes `fd` (-1: the open failed, errno says why) as the file read from.
bool InputFile::Adopt(int fd, const std::string& name, std::string* error) {
  const int open_errno = errno;
  if (fd_ >= 0) close(fd_);
  identity_ = {};
  regular_ = false;
  path_ = name;
  fd_ = fd;
  if (fd_ < 0) {
    *error = "cannot read " + name + ": " + std::strerror(open_errno);
    return false;
  }
  struct stat status {};
  if (fstat(fd_, &status) == 0) {
    identity_ = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino), true};
    regular_ = S_ISREG(status.st_mode);
  }
  return true;
}

long InputFile::Read(char* into, size_t room, std::string* error) {
  if (fd_ < 0) {
    *error = "cannot read " + path_ + ": it is not open";
    return -1;
  }
  for (;;) {
    const ssize_t got = read(fd_, into, room);
    if (got >= 0) return static_cast<long>(got);
    if (errno == EINTR) continue;
    *error = "cannot read " + path_ + ": " + std::strerror(errno);
    return -1;
  }
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

FileIdentity StandardOutputIdentity() {
  struct stat status {};
  if (fstat(STDOUT_FILENO, &status) != 0) return {};
  return {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino), true};
}

}  // namespace velt
