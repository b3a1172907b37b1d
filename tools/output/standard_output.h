// The tool's standard output: the buffer every command writes it through, which keeps the
// system's reason for the first write that failed, and the end of a run that flushes it and
// names a failed write with that reason.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace velt::tool {

// What the system says of `error_number` (an errno), or that it gave no reason (0).
std::string SystemErrorText(int error_number);

// Passes every byte on to `sink` (the process's standard output, or a test's stream) as it
// comes, and keeps errno at the first write or flush that fails, before a later call changes
// it. Once one failed, every later write fails too, so the stream over it stays failed.
class StandardOutputBuffer : public std::streambuf {
 public:
  explicit StandardOutputBuffer(std::streambuf* sink) : sink_(sink) {}

  bool Failed() const { return failed_; }
  // The errno of the first failure; 0 when the system gave no reason.
  int FailureErrno() const { return failure_errno_; }

 protected:
  int_type overflow(int_type byte) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  void Fail(int error_number);

  std::streambuf* sink_;
  bool failed_ = false;
  int failure_errno_ = 0;
};

// The end of a run that wrote to standard output `out`: flushes it and returns `exit_code`.
// When that is kExitOk but a write failed, names the failure with the system's reason on
// `err` ("forecast-data COMMAND: cannot write standard output: No space left on device") and
// returns kExitFailure; a command that failed has named its failure itself. The reason is
// the one `out`'s StandardOutputBuffer kept, when it writes through one, else errno after
// the flush.
// After `committed` (the command's new target stands) a reader gone away (EPIPE) is no
// failure: the command did what it was asked, and only its summary is lost. Any other
// failed write still is, and the message adds that the new target is in place.
int FinishStandardOutput(std::ostream& out, std::ostream& err, std::string_view command,
                         int exit_code, bool committed = false);

}  // namespace velt::tool
