// Writing a run of bytes to a descriptor to its end: the one write loop of the data tool's
// file writers (file_writer.h, folder_writer.h), with its rule for what counts as a failure.
// POSIX side of the platform.
#pragma once

#include <cstddef>

namespace velt {

// Writes the `size` bytes at `data` to `descriptor`, going on after a short write and after
// EINTR. 0 when every byte went out; otherwise the errno value of the write that failed (the
// bytes before it went out), ENOSPC for a write that wrote nothing and gave no reason, as a
// full disk may. Nothing is asked of `descriptor` when `size` is 0.
int WriteWhole(int descriptor, const char* data, size_t size);

}  // namespace velt
