// The output pipe of a program the process host runs, read into a bounded tail that starts
// at a line start once its front has been cut.
#include "platform/loader/child_output.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace velt {

bool ReadSome(int fd, OutputTail& tail) {
  std::array<char, 16384> buffer;
  for (;;) {
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n > 0) {
      tail.Append(buffer.data(), static_cast<size_t>(n));
      return true;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

void DrainOutput(int fd, OutputTail& tail) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  while (ReadSome(fd, tail)) {
    pollfd again{fd, POLLIN, 0};
    if (poll(&again, 1, 0) <= 0) break;
  }
}

}  // namespace velt
