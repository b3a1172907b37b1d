// The command launcher: runs an outside program while the viewer waits. The launch algorithm
// (save the heap's free-block table, hand memory back, load and run, take memory back,
// restore the table) is written once here against platform/loader/process_host.h, which the POSIX
// host and the simulated memory model of the tests implement.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/loader/process_host.h"
#include "support/short_string.h"

namespace velt {

// Results of RunCommand besides 0 (ran) and the loader's error codes (above 0).
inline constexpr int16_t kLaunchNoSaveRoom = -1;
inline constexpr int16_t kLaunchShrinkFailed = -2;
inline constexpr int16_t kLaunchRegainFailed = -3;
inline constexpr int16_t kLaunchTooLittleMemory = -4;

inline constexpr uint16_t kLaunchStackMargin = 1000;  // bytes
inline constexpr uint16_t kLaunchMinRelease = 20000;  // bytes

// Progress: phase 0 to 3 and its value. An empty function means no callback.
using LaunchCallback = std::function<void(uint8_t phase, uint16_t value)>;

class CommandLauncher {
 public:
  explicit CommandLauncher(ProcessHost& host);

  // Runs `command` (program name, then its parameters after the first blank), or through
  // the command interpreter named by COMSPEC when `use_shell` is true or the command empty.
  int16_t RunCommand(const ShortString& command, bool use_shell,
                     const LaunchCallback& callback = {});
  // The value of environment variable `name` (any case; "=" optional), the program's own
  // path for "==", else the empty text.
  ShortString GetEnvValue(const ShortString& name);

 private:
  // The size in bytes of the part of the heap's free-block table region (which starts at the
  // host's FreeTableStart) that lies inside the program's memory block: 0 when the table is
  // empty or lies outside.
  uint16_t SaveSize();
  // Where the program's memory block ends as far as the launcher knows: the heap's end, less
  // what a run whose regain failed left outside the block.
  uint32_t BlockTop();

  ProcessHost& host_;
  // Paragraphs by which the block falls short of the heap's end after runs that ended with
  // kLaunchRegainFailed; 0 while the block reaches the heap's end.
  uint32_t lost_paragraphs_ = 0;
};

}  // namespace velt
