// A folder of files that the data tool writes in place of a target folder (the web edition's
// site), as file_writer.h writes one file: a temporary folder made beside the target, its
// files written into it by name, and the whole put in the target's place in one step (an
// exchange of the two names) only when every file is written and synced. Until then, and
// after any failure, the old folder stands as it was, and the temporary folder is gone at the
// end (also at an end signal, temporary_cleanup.h).
//
// A folder is replaced only as far as this writer wrote it. Each folder it makes holds a
// marker file: the caller's text, then the folder's own device and inode, and a line for each
// file written into it (its name, inode, size and time of change). An old folder is replaced
// only when its marker names that very folder and everything in it is a file the marker lists,
// unchanged and with no second name; anything else in it (a file the writer did not write, or
// changed since, a subfolder, the file the caller says to keep) refuses the run, naming it,
// and nothing is moved or removed. A marker copied into another folder names another folder,
// and a copied file is another inode: neither makes anything this writer's. Flat: files only.
// Every step goes through the target's parent folder held open, comparing device and inode
// before anything is removed. Linux and POSIX side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/temporary_swap.h"
#include "platform/files/write_target.h"

namespace velt {

// The file that marks a folder as this writer's: its name and the text it begins with.
struct FolderMarker {
  std::string name;
  std::string bytes;
};

class FolderWriter;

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
  // Closes the file and lists it in the folder's marker; false (and FailureErrno) when a write
  // or the close failed.
  bool Close();
  bool IsOpen() const { return descriptor_ >= 0; }

 private:
  friend class FolderWriter;
  int descriptor_ = -1;
  int failure_errno_ = 0;
  FolderWriter* folder_ = nullptr;
  std::string name_;
};

class FolderWriter {
 public:
  FolderWriter() = default;
  ~FolderWriter();  // Abandon
  FolderWriter(const FolderWriter&) = delete;
  FolderWriter& operator=(const FolderWriter&) = delete;

  // Checks `path` as the place of the new folder. Trailing slashes and "./" steps are dropped
  // ("site/", ".//site//" name "site"); a path that ends in "." or ".." or names "/" is
  // refused. Then nothing stands there, or a folder that this writer wrote (see above),
  // directly or at the end of symlinks (then the folder the link names is replaced and the
  // link stays). Refused, false with `detail` and nothing made: a folder whose marker is
  // missing or not its own ("is a folder that this command did not write (...); it is never
  // emptied or replaced"), a folder holding anything else ("PATH holds NAME, which this
  // command did not write; ..."), or the file `keep` ("... is the data file ..."), a regular
  // file, FIFO, socket, device node, a symlink to any of them or to nothing. What a killed run
  // left beside the same target (a temporary folder of this writer's, known by its marker and
  // locked by no run) is removed first. Then makes the temporary folder "TARGET.tmp-XXXXXX"
  // (".velt-XXXXXX" beside a name too long for that) beside it (mode 0777 less the umask) and
  // begins the marker in it. A folder begun before is abandoned first.
  bool Begin(const std::string& path, const FolderMarker& marker, const FileIdentity& keep,
             std::string* detail);

  // Makes the new file `name` in the folder, open for writing into `file` (closed first if
  // open). `name` is a plain name: not empty, no "/" or line feed, not "." or "..", not the
  // marker's. False with `detail` when it cannot be made (a name used already, a full disk,
  // ...).
  bool CreateFile(const std::string& name, FolderFile* file, std::string* detail);

  // Finishes the marker, syncs the folder's files to the disk and puts the folder in place of
  // the target, giving it the old folder's permission bits when it replaces one. The two names
  // are exchanged, and what came out under the temporary's name is looked at: where it is not
  // the old folder looked at in Begin (by device and inode), or now holds anything this writer
  // did not write, it is exchanged back and left as it stands (false, "TARGET became ... while
  // the new folder was written; it is left as it stands" or "... holds NAME ..."). Otherwise
  // the old folder's listed files are removed through it, then it. Where the file system does
  // not exchange, the old folder is emptied of its listed files in place, the marker last, and
  // the new one renamed over it: there is always a folder at the target. False with `detail`
  // on any failure before the new folder is in place; the target is then as it was and the
  // temporary removed. True with `warning` when the new folder is in place but the old one
  // could not all be removed, or the parent folder not synced.
  bool Commit(std::string* detail, std::string* warning,
              const AtomicRename& atomic_rename = SystemAtomicRename);

  // Removes the temporary folder and its files; the target is untouched.
  void Abandon();

  bool IsOpen() const { return descriptor_ >= 0; }
  // Whether the last Commit put the new folder in place.
  bool Committed() const { return committed_; }
  // The folder replaced: the path given to Begin (its slashes tidied), or the folder its
  // symlink names.
  const std::string& TargetPath() const { return target_; }
  const std::string& TemporaryPath() const { return temporary_; }

 private:
  friend class FolderFile;
  bool OpenNewFile(const std::string& name, FolderFile* file, std::string* detail);
  // Lists a closed file in the marker.
  void Listed(const std::string& name, int descriptor);
  bool WriteMarker(std::string_view bytes);

  int descriptor_ = -1;  // the temporary folder, open
  int parent_ = -1;      // the folder that holds the target and the temporary
  int marker_fd_ = -1;   // the marker being written
  int marker_error_ = 0;
  std::string target_;
  std::string target_name_;
  std::string temporary_;
  std::string temporary_name_;
  FolderMarker marker_;
  FileIdentity keep_;
  FileIdentity old_;     // the old folder looked at in Begin; not known where none stood
  std::string pending_;  // marker lines not written yet
  int64_t files_ = 0;
  unsigned new_folder_mode_ = 0;
  bool committed_ = false;
};

// The tidy form of a folder's path: repeated and trailing slashes and "./" steps dropped.
// False with `detail` when it ends in "." or "..", is empty, or is "/" itself.
bool TidyFolderPath(const std::string& path, std::string* tidy, std::string* detail);

}  // namespace velt
