// The standard output buffer that keeps a failed write's errno, and the flush at the end of a
// run.
#include "tools/output/standard_output.h"

#include <cerrno>
#include <cstring>

#include "tools/base/exit_codes.h"
#include "tools/base/message_text.h"

namespace velt::tool {

std::string SystemErrorText(int error_number) {
  return error_number != 0 ? std::string(std::strerror(error_number))
                           : std::string("the system gave no reason");
}

void StandardOutputBuffer::Fail(int error_number) {
  if (failed_) return;
  failed_ = true;
  failure_errno_ = error_number;
}

StandardOutputBuffer::int_type StandardOutputBuffer::overflow(int_type byte) {
  if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
  if (failed_) return traits_type::eof();
  errno = 0;
  if (sink_ == nullptr ||
      traits_type::eq_int_type(sink_->sputc(traits_type::to_char_type(byte)), traits_type::eof())) {
    Fail(errno);
    return traits_type::eof();
  }
  return byte;
}

std::streamsize StandardOutputBuffer::xsputn(const char* bytes, std::streamsize count) {
  if (failed_) return 0;
  errno = 0;
  const std::streamsize written = sink_ != nullptr ? sink_->sputn(bytes, count) : 0;
  if (written != count) Fail(errno);
  return written;
}

int StandardOutputBuffer::sync() {
  if (failed_) return -1;
  errno = 0;
  if (sink_ == nullptr || sink_->pubsync() != 0) {
    Fail(errno);
    return -1;
  }
  return 0;
}

int FinishStandardOutput(std::ostream& out, std::ostream& err, std::string_view command,
                         int exit_code, bool committed) {
  // A write that failed before left its errno; a flush that fails now sets its own.
  if (out) errno = 0;
  out.flush();
  // A command that failed named its failure, a failed write of its own output among them.
  if (out || exit_code != kExitOk) return exit_code;
  const auto* kept = dynamic_cast<const StandardOutputBuffer*>(out.rdbuf());
  const int reason = kept != nullptr && kept->Failed() ? kept->FailureErrno() : errno;
  if (committed && reason == EPIPE) return exit_code;
  {
    MessageLine line(err, kToolName);
    if (!command.empty()) line << ' ' << command;
    line << ": cannot write standard output: " << SystemErrorText(reason);
    if (committed) line << "; what the command wrote is in place";
  }
  return kExitFailure;
}

}  // namespace velt::tool
