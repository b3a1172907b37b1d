// The text output of dump, export-csv and sample: the target's checks, and errno kept from
// the moment the stream first fails (later calls, the record file's among them, may change it).
#include "tools/output/text_output.h"

#include <cerrno>

#include "tools/input/input_paths.h"
#include "tools/output/standard_output.h"

namespace velt::tool {

bool TextOutput::Open(const std::string& path, std::ostream& standard_output,
                      const FileIdentity& input, const std::string& input_path,
                      std::string* error) {
  if (IsStandardStream(path)) {
    stream_ = &standard_output;
    name_ = "standard output";
    return true;
  }
  name_ = path;
  WriteTarget target;
  std::string detail;
  if (!ResolveWriteTarget(path, &target, &detail) ||
      !TargetIsNotInput(input, input_path, path, &detail)) {
    *error = path + ": " + detail;
    return false;
  }
  errno = 0;
  file_.open(target.path, std::ios::binary | std::ios::trunc);
  if (!file_) {
    *error = "cannot write " + path + ": " + SystemErrorText(errno);
    return false;
  }
  stream_ = &file_;
  return true;
}

bool TextOutput::Good() {
  if (failed_) return false;
  if (*stream_) return true;
  failure_errno_ = errno;
  failed_ = true;
  return false;
}

bool TextOutput::Finish(std::string* error) {
  if (Good()) {
    errno = 0;
    stream_->flush();
    if (ToStandardOutput()) {
      Good();
    } else if (Good()) {
      file_.close();
      Good();
    }
  }
  if (!failed_) return true;
  *error = "cannot write " + name_ + ": " + SystemErrorText(failure_errno_);
  return false;
}

}  // namespace velt::tool
