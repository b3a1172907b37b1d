// The replacement file on POSIX: write(2) on the temporary's descriptor, then fsync, close
// and the replacement step of temporary_swap.h.
#include "platform/files/file_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/temporary_swap.h"
#include "platform/files/whole_write.h"
#include "platform/files/write_target.h"

namespace velt {

// A writer that goes out of scope without a Commit drops its temporary here; after a Commit
// nothing is open and this does nothing.
FileWriter::~FileWriter() { Abandon(); }

// An open descriptor is the sign that a temporary is still to be removed. failure_errno_ is left
// alone, so FailureErrno still answers afterwards.
void FileWriter::Abandon() {
  if (descriptor_ < 0) return;
  close(descriptor_);
  descriptor_ = -1;
  RemoveTemporary(temporary_);
  temporary_.clear();
}

bool FileWriter::Begin(const std::string& path, std::string* detail) {
  Abandon();
  failure_errno_ = 0;
  WriteTarget target;
  if (!ResolveWriteTarget(path, &target, detail)) return false;
  TemporaryFile temporary;
  if (!CreateTemporaryBeside(target.path, &temporary, detail)) return false;
  // The members change only once both steps went through, so a Begin that fails leaves the writer
  // closed.
  descriptor_ = temporary.descriptor;
  temporary_ = temporary.path;
  new_file_mode_ = temporary.mode;
  name_ = path;
  target_ = target.path;
  return true;
}

bool FileWriter::Write(const char* data, size_t size) {
  if (failure_errno_ != 0) return false;
  if (descriptor_ < 0) {
    failure_errno_ = EBADF;
    return false;
  }
  failure_errno_ = WriteWhole(descriptor_, data, size);
  return failure_errno_ == 0;
}

bool FileWriter::Commit(std::string* detail) {
  committed_ = false;
  // A Commit without a Begin is reported like a failed write, with EBADF; an earlier write's errno
  // is kept.
  if (descriptor_ < 0 && failure_errno_ == 0) failure_errno_ = EBADF;
  if (failure_errno_ != 0) {
    *detail = "cannot write " + name_ + ": " + std::strerror(failure_errno_);
    Abandon();
    return false;
  }
  if (!FinishTemporary(descriptor_, new_file_mode_, temporary_, target_, detail)) {
    Abandon();
    return false;
  }
  const int closed = close(descriptor_);
  descriptor_ = -1;
  if (closed != 0 && errno != EINTR) {  // a delayed write error (NFS); EINTR: closed anyway
    failure_errno_ = errno;
    *detail = "cannot write " + name_ + ": " + std::strerror(failure_errno_);
    RemoveTemporary(temporary_);
    temporary_.clear();
    return false;
  }
  const ReplaceResult replaced = ReplaceWithTemporary(temporary_, target_, detail);
  // Only kNotReplaced leaves the temporary to remove. With any result other than kReplaced and
  // kNotReplaced the new file stands, so committed_ is true while Commit returns false.
  if (replaced == ReplaceResult::kNotReplaced) RemoveTemporary(temporary_);
  committed_ = replaced != ReplaceResult::kNotReplaced;
  temporary_.clear();
  return replaced == ReplaceResult::kReplaced;
}

}  // namespace velt
