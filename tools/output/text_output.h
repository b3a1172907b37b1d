// Where a command that writes text or CSV (dump, export-csv, sample) puts it: standard output
// ("-", or no name given) or a named file. A file is written only where nothing stands or a
// regular file does (as every writing command), never over the command's own input, and the
// first failed write is named with the system's reason.
#pragma once

#include <fstream>
#include <ostream>
#include <string>

#include "platform/write_target.h"

namespace velt::tool {

class TextOutput {
 public:
  // Opens `path` ("-": `standard_output`). A file is refused, with `error` ("PATH: what
  // stands there" or "PATH: is the same file as the input ..."), where ResolveWriteTarget
  // refuses it or it is the file `input` (from `input_path`); nothing is made then.
  bool Open(const std::string& path, std::ostream& standard_output, const FileIdentity& input,
            const std::string& input_path, std::string* error);
  std::ostream& Stream() { return *stream_; }
  bool ToStandardOutput() const { return stream_ != &file_; }
  // What messages call it: "standard output" or the path.
  const std::string& Name() const { return name_; }
  // True while every write so far went through; at the first that failed, false with the
  // system's reason kept for Finish. Call after each write that matters.
  bool Good();
  // Flushes (and closes a file). False and `error` ("cannot write NAME: reason") when any
  // write failed.
  bool Finish(std::string* error);

 private:
  std::ofstream file_;
  std::ostream* stream_ = nullptr;
  std::string name_;
  int failure_errno_ = 0;
  bool failed_ = false;
};

}  // namespace velt::tool
