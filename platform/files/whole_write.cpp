// The write loop on write(2).
#include "platform/files/whole_write.h"

#include <unistd.h>

#include <cerrno>

namespace velt {

int WriteWhole(int descriptor, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t wrote = write(descriptor, data, size);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (wrote == 0) return ENOSPC;  // no progress and no reason: take it as a full disk
    data += wrote;
    size -= static_cast<size_t>(wrote);
  }
  return 0;
}

}  // namespace velt
