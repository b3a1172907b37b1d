// A file the data tool reads from, a named file or its standard input, read in chunks of the
// caller's size so that no input is ever held whole, and known by its device and inode so
// that a command can refuse to write over the very file it reads (standard output's file too).
#pragma once

#include <cstddef>
#include <string>

#include "platform/files/write_target.h"

namespace velt {

class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens `path` for reading; false and `error` ("cannot read PATH: reason") when it cannot.
  bool Open(const std::string& path, std::string* error);
  // Opens `path` for reading only when it is a regular file, never waiting on a FIFO or a
  // device; false and `error` ("cannot read PATH: ...") otherwise.
  bool OpenRegularFile(const std::string& path, std::string* error);
  // Reads the process's standard input (a copy of its descriptor, closed here, so standard
  // input itself stays open), named "standard input" in errors; false and `error` when
  // standard input is closed.
  bool OpenStandardInput(std::string* error);
  // Up to `room` bytes into `into`: their count, 0 at the end, -1 when reading failed (then
  // `error` says why).
  long Read(char* into, size_t room, std::string* error);
  // The open file, as IdentityOf names files.
  const FileIdentity& Identity() const { return identity_; }
  // A regular file, which can be opened and read again (a FIFO or a terminal cannot).
  bool IsRegularFile() const { return regular_; }

 private:
  int fd_ = -1;
  std::string path_;
  FileIdentity identity_;
  bool regular_ = false;

  bool Adopt(int fd, const std::string& name, std::string* error);
};

// True when the process's standard error is a terminal (a progress line may be shown there).
bool StandardErrorIsTerminal();

// The file the process's standard output writes to (descriptor 1), as IdentityOf names files,
// so that a command can refuse to write over its own input through a redirection; not known
// when standard output is closed.
FileIdentity StandardOutputIdentity();

}  // namespace velt
