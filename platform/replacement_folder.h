// A folder of files that the data tool writes in place of a target folder (the web edition's
// site), as replacement_file.h writes one file: a temporary folder made beside the target, its
// files written into it by name, and the whole put in the target's place in one step (an
// exchange of the two names, or a rename where nothing stands) only when every file is written
// and synced. Until then, and after any failure, the old folder stands as it was, and the
// temporary folder is gone at the end (also at an end signal, temporary_cleanup.h).
//
// A folder is replaced only when it is one that this writer made: each folder it makes holds
// a marker file of the caller's name and bytes, and a folder without it (an empty one too) is
// refused and never emptied. The old folder's own files are removed after the exchange; one
// that holds anything else (a file the caller does not name as its own, a subfolder) is left
// beside the new one, whole, and named. Flat: files only. Linux and POSIX side.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/file_replacement.h"

namespace velt {

// The file that marks a folder as this writer's: its name and its whole content.
struct FolderMarker {
  std::string name;
  std::string bytes;
};

// One file being written into the folder. Not copyable.
class FolderFile {
 public:
  FolderFile() = default;
  ~FolderFile();  // closes it (a file left unfinished goes with the folder)
  FolderFile(const FolderFile&) = delete;
  FolderFile& operator=(const FolderFile&) = delete;

  // Appends the bytes, however many write calls it takes. False at the first write that
  // fails and every call after it; the failure's errno is kept (FailureErrno).
  bool Write(std::string_view bytes);
  int FailureErrno() const { return failure_errno_; }
  // Closes the file; false (and FailureErrno) when a write or the close failed.
  bool Close();
  bool IsOpen() const { return descriptor_ >= 0; }

 private:
  friend class ReplacementFolder;
  int descriptor_ = -1;
  int failure_errno_ = 0;
};

class ReplacementFolder {
 public:
  ReplacementFolder() = default;
  ~ReplacementFolder();  // Abandon
  ReplacementFolder(const ReplacementFolder&) = delete;
  ReplacementFolder& operator=(const ReplacementFolder&) = delete;

  // Checks `path` as the place of the new folder: nothing stands there, or a folder holding
  // `marker` (a regular file of exactly its bytes), directly or at the end of symlinks (then
  // the folder the link names is replaced and the link stays). Refused, false with `detail`
  // and nothing made: a folder without the marker ("is a folder that this command did not
  // write (it holds no MARKER); it is never emptied or replaced"), a regular file, FIFO,
  // socket, device node, a symlink to any of them or to nothing. Then makes the temporary
  // folder "TARGET.tmp-XXXXXX" beside it (mode 0777 less the umask) and writes the marker
  // into it. A folder begun before is abandoned first.
  bool Begin(const std::string& path, const FolderMarker& marker, std::string* detail);

  // Makes the new file `name` in the folder, open for writing into `file` (closed first if
  // open). `name` is a plain name: not empty, no "/", not "." or "..", not the marker's. False
  // with `detail` when it cannot be made (a name used already, a full disk, ...).
  bool CreateFile(const std::string& name, FolderFile* file, std::string* detail);

  // Syncs the folder's files to the disk and puts the folder in place of the target, giving
  // it the old folder's permission bits when it replaces one. What stands at the target is
  // looked at again first, in the one step: where a folder without the marker, or anything
  // else, came there meanwhile, it is exchanged back and left as it stands (false,
  // "TARGET became ... while the new folder was written; it is left as it stands"). After
  // the exchange the old folder's files are removed when `own_file` says each is one this
  // writer made (the marker is); otherwise the old folder is left whole, at the temporary's
  // name, and true with `warning` naming it. False with `detail` on any failure before the
  // exchange; the target is as it was and the temporary removed.
  bool Commit(const std::function<bool(std::string_view name)>& own_file, std::string* detail,
              std::string* warning, const AtomicRename& atomic_rename = SystemAtomicRename);

  // Removes the temporary folder and its files; the target is untouched.
  void Abandon();

  bool IsOpen() const { return descriptor_ >= 0; }
  // The folder replaced: the path given to Begin, or the folder its symlink names.
  const std::string& TargetPath() const { return target_; }
  const std::string& TemporaryPath() const { return temporary_; }

 private:
  bool OpenNewFile(const std::string& name, FolderFile* file, std::string* detail);

  int descriptor_ = -1;  // the temporary folder, open
  std::string target_;
  std::string temporary_;
  FolderMarker marker_;
  unsigned new_folder_mode_ = 0;
};

}  // namespace velt
