// The flush at the end of a command's standard output, errno kept from the first failed write.
#include "tools/output/standard_output.h"

#include <cerrno>
#include <cstring>

#include "tools/frame/exit_codes.h"
#include "tools/output/message_text.h"

namespace velt::tool {

std::string SystemErrorText(int error_number) {
  return error_number != 0 ? std::string(std::strerror(error_number))
                           : std::string("the system gave no reason");
}

int FinishStandardOutput(std::ostream& out, std::ostream& err, std::string_view command,
                         int exit_code) {
  // A write that failed before left its errno; a flush that fails now sets its own.
  if (out) errno = 0;
  out.flush();
  if (out) return exit_code;
  MessageLine(err, kToolName) << ' ' << command
                              << ": cannot write standard output: " << SystemErrorText(errno);
  return kExitFailure;
}

}  // namespace velt::tool
