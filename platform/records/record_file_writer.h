// Writing new record manager files: one record at a time into a temporary file in the folder
// of the target, put in its place in one step (temporary_swap.h) only when every record is
// in. The reading side is record_file.h; no SQLite type appears here either.
#pragma once

#include <string>
#include <string_view>

#include "platform/files/temporary_swap.h"
#include "platform/records/record_file.h"

namespace velt {

// A new file written one record at a time, in one transaction, into a temporary file in the
// folder of `path`; Commit syncs it, puts it in place of `path` (ReplaceWithTemporary) and
// syncs the folder. Until then `path` is left as it was, and Abandon (or the destructor)
// removes the temporary, as does an end signal once RemoveTemporariesOnEndSignals is in
// place. The new file's mode is the rule of temporary_swap.h. Records may come in any
// order. Not copyable.
class RecordFileWriter {
 public:
  RecordFileWriter() = default;
  ~RecordFileWriter();
  RecordFileWriter(const RecordFileWriter&) = delete;
  RecordFileWriter& operator=(const RecordFileWriter&) = delete;

  // Makes the temporary file with the empty tables of `layout`. Only a regular file is ever
  // replaced (see ResolveWriteTarget): when `path` is a folder, FIFO, socket, device node or a
  // symlink to anything but a regular file, kNotRecordFile and nothing is made. A symlink to a
  // regular file is followed: that file is replaced, the temporary made in its folder.
  RecordFileResult Begin(const std::string& path, const RecordFileLayout& layout,
                         std::string* detail);
  // Adds one record. kBadRecord when it is not Layout().record_length bytes or its key was
  // added before (`detail` says which); kIoError when writing failed.
  RecordFileResult Add(std::string_view record, std::string* detail);
  // Makes the file `path`. kIoError with `detail` when anything fails, "PATH became a FIFO
  // while the new file was written; ..." when something other than a regular file stands at
  // the target now (it is left as it stands); `path` is then as it was and the temporary
  // removed, except after a failed sync of the folder, when the new file is in place. A
  // replacement that put the new file in place but finished with an error (the folder's
  // sync, the old file's removal) is kIoError too, `detail` saying so. `atomic_rename` is the
  // rename step (temporary_swap.h).
  RecordFileResult Commit(std::string* detail,
                          const AtomicRename& atomic_rename = SystemAtomicRename);
  void Abandon();

 private:
  void CloseDatabase();

  ::sqlite3* db_ = nullptr;
  ::sqlite3_stmt* insert_ = nullptr;
  std::string path_;
  std::string temporary_;  // empty when there is none
  int descriptor_ = -1;    // the temporary, held open from Begin to Commit
  unsigned new_file_mode_ = 0;
  RecordFileLayout layout_;
};

}  // namespace velt
