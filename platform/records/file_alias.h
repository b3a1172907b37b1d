// A second name for a file, free of blanks and short, for callers that must pass a path where
// only such names fit (the record manager's Open takes a name up to the first blank, in at
// most 254 bytes). The file is held open and named by its descriptor, so the alias names the
// very file that was opened, whatever happens to its path. POSIX (Linux /proc) side.
#pragma once

#include <string>

namespace velt {

class FileAlias {
 public:
  FileAlias() = default;
  ~FileAlias();
  FileAlias(const FileAlias&) = delete;
  FileAlias& operator=(const FileAlias&) = delete;

  // Opens `path` for reading and makes its alias; false and `error` ("cannot open PATH:
  // reason") when it cannot be opened.
  bool Open(const std::string& path, std::string* error);
  // "/proc/self/fd/N" while open; empty before.
  const std::string& Name() const { return name_; }

 private:
  int fd_ = -1;
  std::string name_;
};

}  // namespace velt
