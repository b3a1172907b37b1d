// A file of text or bytes that the data tool writes in place of its target: written by
// descriptor into a temporary beside the target, and put in the target's place in one step
// (temporary_swap.h) only when the whole of it is written and synced. Until then, and
// after any failure, the old target stands byte for byte and the temporary is gone at the
// end. The tool's output streams are built on it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velt {

class FileWriter {
 public:
  FileWriter() = default;
  ~FileWriter();  // Abandon
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Checks `path` as the record file writer does (ResolveWriteTarget): a folder, FIFO,
  // socket, device node, or a symlink to one of them or to nothing is refused, false with
  // `detail` saying what stands there ("is a FIFO, not a regular file; ..."), and nothing is
  // made. A symlink to a regular file is followed: that file is replaced, the temporary made
  // in its folder. Then makes the temporary (false with "cannot create a temporary file
  // beside TARGET: reason" when it cannot). A file begun before is abandoned first.
  bool Begin(const std::string& path, std::string* detail);
  // Appends `size` bytes, however many write calls it takes. False at the first write that
  // fails, and at every call after it: the failure's errno is kept (FailureErrno) for Commit.
  bool Write(const char* data, size_t size);
  bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
  // 0 while every write went through; else the errno of the first that failed (EFBIG past
  // the file-size limit, ENOSPC on a full disk, EBADF when no file was begun).
  int FailureErrno() const { return failure_errno_; }
  // Between a Begin that succeeded and Commit or Abandon.
  bool IsOpen() const { return descriptor_ >= 0; }
  // The file being replaced: the path given to Begin, or the regular file its symlink names.
  const std::string& TargetPath() const { return target_; }

  // Syncs and closes the temporary and puts it in place of the target (ReplaceWithTemporary).
  // False with `detail` when a write failed ("cannot write PATH: File too large", PATH as
  // given to Begin) or any later step did ("cannot sync ...", "TARGET became a FIFO while the
  // new file was written; it is left as it stands", ...): the target is then as it was and the
  // temporary removed, except after a failed sync of the folder, when the new file is in
  // place. The file is closed either way.
  bool Commit(std::string* detail);
  // Whether the last Commit put the new file at the target (true also when a later step, the
  // folder's sync, failed and Commit said so).
  bool Committed() const { return committed_; }
  // Closes and removes the temporary; the target is untouched. Nothing when none is open.
  void Abandon();

 private:
  int descriptor_ = -1;
  std::string name_;    // as given to Begin, for messages
  std::string target_;  // the regular file replaced
  std::string temporary_;
  unsigned new_file_mode_ = 0;
  int failure_errno_ = 0;
  bool committed_ = false;
};

}  // namespace velt
