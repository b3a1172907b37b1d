// The end of a command that writes to standard output, and the system's reason for a failed
// write as the tool's messages give it.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace velt::tool {

// What the system says of `error_number` (an errno), or that it gave no reason (0).
std::string SystemErrorText(int error_number);

// The end of a command that wrote to standard output `out`: flushes it and returns
// `exit_code`, or names the failed write with the system's reason on `err` ("cannot write
// standard output: No space left on device") and returns kExitFailure.
int FinishStandardOutput(std::ostream& out, std::ostream& err, std::string_view command,
                         int exit_code);

}  // namespace velt::tool
