// The replacement folder on Linux: mkdirat beside the target in its parent folder held open,
// openat(O_EXCL | O_NOFOLLOW) for each file and a marker line for it, syncfs for all of them at
// once, renameat2 with RENAME_EXCHANGE or RENAME_NOREPLACE in the parent (the old folder
// emptied in place and the new one renamed over it where the file system does not do those),
// and the old folder's removal, file by file through its descriptor, once the marker shows
// each file is one this writer made.
#include "platform/files/folder_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/files/temporary_cleanup.h"
#include "platform/files/whole_write.h"

namespace velt {

namespace {

// Read, write and execute for owner, group and others; the setuid, setgid and sticky bits of an
// old folder are not carried over.
constexpr mode_t kPermissionBits = 0777;
// How often Commit tries the rename while something keeps appearing at or vanishing from the
// target.
constexpr int kRenameTries = 4;
constexpr int kNameTries = 100;
// Both the size of one read of a marker and the amount of waiting lines at which Listed writes
// them out.
constexpr size_t kMarkerChunk = size_t{64} * 1024;
// Far above what a real line needs: a name of 255 bytes, each escaped to three characters, takes
// 765.
constexpr size_t kLongestLine = 4096;
// Used where fpathconf gives no limit for the parent folder.
constexpr size_t kDefaultNameMax = 255;

std::string ErrnoText(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// The errors taken to mean that the file system or kernel does not do the asked kind of rename, on
// which Commit turns to a plain one. Other errors are about the entries themselves.
bool FileSystemRefuses(int error) {
  return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// The last step of a path: "/srv/site" gives "site", and "site" gives itself.
std::string NameIn(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name in a marker line: every byte that is not a visible ASCII character, and the percent
// sign, as %XX.
std::string Escaped(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Spaces separate a line's fields and a line feed ends it, so neither may stand in a name as
    // it is. "a b%" becomes "a%20b%25".
    if (byte <= 0x20 || byte >= 0x7f || byte == '%') {
      text += '%';
      text += kHex[byte >> 4];
      text += kHex[byte & 0xf];
    } else {
      text += c;
    }
  }
  return text;
}

// The reverse of Escaped. It takes only upper-case digits, as Escaped writes them, and refuses a
// cut-off escape and an empty name.
bool Unescaped(std::string_view text, std::string* name) {
  name->clear();
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '%') {
      *name += text[at];
      continue;
    }
    // Both digits must be there: in "%2" at is 0 and the size 2, so it is refused; "%20" with size
    // 3 passes.
    if (at + 2 >= text.size()) return false;
    unsigned value = 0;
    for (size_t digit = at + 1; digit <= at + 2; ++digit) {
      const char c = text[digit];
      value <<= 4;
      if (c >= '0' && c <= '9') {
        value |= static_cast<unsigned>(c - '0');
      } else if (c >= 'A' && c <= 'F') {
        value |= static_cast<unsigned>(c - 'A' + 10);
      } else {
        return false;
      }
    }
    *name += static_cast<char>(value);
    // Steps over the two digits; the loop's own step takes the percent sign.
    at += 2;
  }
  return !name->empty();
}

// Splits `line` at single spaces into exactly `count` fields.
bool Fields(std::string_view line, size_t count, std::vector<std::string_view>* fields) {
  fields->clear();
  size_t at = 0;
  // Takes all fields but the last; what remains is the last one, which may hold no further space.
  // Two spaces in a row give an empty field, which Number and Unescaped refuse.
  while (fields->size() + 1 < count) {
    const size_t space = line.find(' ', at);
    if (space == std::string_view::npos) return false;
    fields->push_back(line.substr(at, space - at));
    at = space + 1;
  }
  fields->push_back(line.substr(at));
  return fields->back().find(' ') == std::string_view::npos;
}

bool Number(std::string_view text, uint64_t* value) {
  // The largest 64-bit value, 18446744073709551615, has 20 digits.
  if (text.empty() || text.size() > 20) return false;
  uint64_t result = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t next = result * 10 + static_cast<uint64_t>(c - '0');
    // A result that wrapped round does not divide back. For 18446744073709551616 the last step
    // wraps to 0, and 0 / 10 is not 1844674407370955161.
    if (next / 10 != result) return false;
    result = next;
  }
  *value = result;
  return true;
}

// The marker's lines, read in chunks from an open file.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}
  // Reads exactly `bytes.size()` bytes and compares them.
  bool Expect(std::string_view bytes) {
    std::string got;
    // The expected bytes may span several chunks, so they are gathered until there are enough; a
    // file that ends sooner does not match. Reading goes on right after them, so Next starts at
    // the following byte.
    while (got.size() < bytes.size()) {
      if (!Fill()) return false;
      const size_t take = std::min(bytes.size() - got.size(), buffer_.size() - at_);
      got.append(buffer_, at_, take);
      at_ += take;
    }
    return got == bytes;
  }
  // The next line without its line feed; false at the end (or a line too long, or a last
  // line without its line feed: then `whole` is false).
  bool Next(std::string* line) {
    line->clear();
    for (;;) {
      if (at_ == buffer_.size() && !Fill()) {
        whole_ = line->empty();
        return false;
      }
      const size_t feed = buffer_.find('\n', at_);
      const size_t end = feed == std::string::npos ? buffer_.size() : feed;
      // A line cut by the end of a chunk is put together here: its first part is appended, the
      // next turn fills the buffer, and the rest follows.
      line->append(buffer_, at_, end - at_);
      at_ = end;
      // Keeps a file without line feeds from being gathered whole in memory.
      if (line->size() > kLongestLine) {
        whole_ = false;
        return false;
      }
      if (feed != std::string::npos) {
        ++at_;
        return true;
      }
    }
  }
  bool Whole() const { return whole_; }

 private:
  // The bytes of buffer_ from at_ on are unread. A new chunk replaces the buffer only when none
  // are left, so no byte is lost.
  bool Fill() {
    if (at_ < buffer_.size()) return true;
    buffer_.resize(kMarkerChunk);
    ssize_t got = 0;
    do {
      got = read(fd_, buffer_.data(), buffer_.size());
    } while (got < 0 && errno == EINTR);
    // Cut to what was read, because the other methods take the buffer's size as the end of the
    // data.
    buffer_.resize(got > 0 ? static_cast<size_t>(got) : 0);
    at_ = 0;
    if (got < 0) whole_ = false;
    return got > 0;
  }

  int fd_;
  std::string buffer_;
  size_t at_ = 0;
  bool whole_ = true;
};

// One line of a marker after its text.
struct MarkerLine {
  // The lines' shapes are "folder DEVICE INODE NAME", "made INODE NAME", "file INODE SIZE SECONDS
  // NANOSECONDS NAME" and "end COUNT". FileLine, Begin, OpenNewFile and Commit write them;
  // ParseLine must be kept in step with all four.
  enum Kind { kFolder, kMade, kFile, kEnd } kind = kEnd;
  uint64_t device = 0;                    // kFolder
  uint64_t inode = 0;                     // kFolder, kMade, kFile
  uint64_t size = 0;                      // kFile
  uint64_t seconds = 0, nanoseconds = 0;  // kFile: the time of its last change
  uint64_t count = 0;                     // kEnd
  std::string name;                       // kFolder: the target's; kMade, kFile: the file's
};

// Sets only the fields of the line's own kind. ReadMarker uses one MarkerLine for all lines, so
// the other fields may still hold an earlier line's values: look at `kind` first.
bool ParseLine(const std::string& line, MarkerLine* parsed) {
  std::vector<std::string_view> fields;
  const std::string_view text(line);
  if (text.starts_with("folder ")) {
    parsed->kind = MarkerLine::kFolder;
    return Fields(text, 4, &fields) && Number(fields[1], &parsed->device) &&
           Number(fields[2], &parsed->inode) && Unescaped(fields[3], &parsed->name);
  }
  if (text.starts_with("made ")) {
    parsed->kind = MarkerLine::kMade;
    return Fields(text, 3, &fields) && Number(fields[1], &parsed->inode) &&
           Unescaped(fields[2], &parsed->name);
  }
  if (text.starts_with("file ")) {
    parsed->kind = MarkerLine::kFile;
    return Fields(text, 6, &fields) && Number(fields[1], &parsed->inode) &&
           Number(fields[2], &parsed->size) && Number(fields[3], &parsed->seconds) &&
           Number(fields[4], &parsed->nanoseconds) && Unescaped(fields[5], &parsed->name);
  }
  if (text.starts_with("end ")) {
    parsed->kind = MarkerLine::kEnd;
    return Fields(text, 2, &fields) && Number(fields[1], &parsed->count);
  }
  return false;
}

// The casts to unsigned are the same as in IsListedFile, so a value written here compares equal
// when read back. A file "a b" of 5 bytes gives "file 77 5 1700000000 0 a%20b" for inode 77.
std::string FileLine(const std::string& name, const struct stat& status) {
  return "file " + std::to_string(static_cast<uint64_t>(status.st_ino)) + " " +
         std::to_string(static_cast<uint64_t>(status.st_size)) + " " +
         std::to_string(static_cast<uint64_t>(status.st_mtim.tv_sec)) + " " +
         std::to_string(static_cast<uint64_t>(status.st_mtim.tv_nsec)) + " " + Escaped(name) + "\n";
}

// An identity that is not known matches no file, so no old folder, or no file to keep, needs no
// case of its own.
bool IsIdentity(const struct stat& status, const FileIdentity& identity) {
  return identity.known && static_cast<uint64_t>(status.st_dev) == identity.device &&
         static_cast<uint64_t>(status.st_ino) == identity.inode;
}

FileIdentity IdentityOfStatus(const struct stat& status) {
  return {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino), true};
}

// Why the folder open as `folder` is not this writer's, or empty when its marker is its own:
// the marker's text, then its own folder line, well formed to the end. `each` sees every line
// after the folder line and may stop the reading by returning false.
template <typename Each>
std::string ReadMarker(int folder, const FolderMarker& marker, bool finished, Each&& each) {
  // The answer for every failure up to and including the folder line: until that line is read,
  // nothing ties the marker to this writer.
  std::string none = "it holds no " + marker.name + " of its own";
  const int fd = OpenRegularFileAt(folder, marker.name);
  if (fd < 0) return none;
  struct stat status {};
  struct stat self {};
  // The folder's own status is needed as well, since the marker must name the device and inode of
  // the folder it lies in.
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || fstat(folder, &self) != 0) {
    close(fd);
    return none;
  }
  LineReader reader(fd);
  std::string line;
  MarkerLine parsed;
  std::string why;
  if (!reader.Expect(marker.bytes) || !reader.Next(&line) || !ParseLine(line, &parsed) ||
      parsed.kind != MarkerLine::kFolder) {
    why = none;
  } else if (parsed.device != static_cast<uint64_t>(self.st_dev) ||
             parsed.inode != static_cast<uint64_t>(self.st_ino)) {
    // A marker copied into another folder, or a folder copied with its marker, has another inode
    // and is refused. A rename keeps the inode, so the marker stays good when the temporary
    // becomes the target.
    why = "its " + marker.name + " was written for another folder";
  } else {
    bool ended = false;
    bool stopped = false;
    while (why.empty() && !stopped && reader.Next(&line)) {
      // The end line must be the last: anything after it counts as damage, as does a line of no
      // known shape.
      if (ended || !ParseLine(line, &parsed)) {
        why = "its " + marker.name + " is damaged";
        break;
      }
      ended = parsed.kind == MarkerLine::kEnd;
      // `each` acts on a line before the later ones are checked. A caller that removes files in it
      // must have had the marker read through before, or accept acting on part of it.
      stopped = !each(parsed);
    }
    // When `each` stopped the reading, the rest was not looked at, so neither this check nor the
    // next one can judge it.
    if (why.empty() && !stopped && !reader.Whole()) why = "its " + marker.name + " is damaged";
    if (why.empty() && !stopped && finished && !ended) {
      why = "its " + marker.name + " is unfinished";
    }
  }
  close(fd);
  return why;
}

// Whether the entry `name` of `folder`, looked at as `status`, is the file a "file" line lists.
bool IsListedFile(const struct stat& status, const MarkerLine& line) {
  // The inode, size and time of last change together show a file that was replaced or written to
  // since. A second hard link also rules it out, as the same file is then in use under another
  // name.
  return S_ISREG(status.st_mode) && status.st_nlink == 1 &&
         static_cast<uint64_t>(status.st_ino) == line.inode &&
         static_cast<uint64_t>(status.st_size) == line.size &&
         static_cast<uint64_t>(status.st_mtim.tv_sec) == line.seconds &&
         static_cast<uint64_t>(status.st_mtim.tv_nsec) == line.nanoseconds;
}

// Whether the folder open as `folder` (shown as `shown`) is one this writer finished and holds
// nothing else: every listed file unchanged, with one name, not `keep`, and no other entry.
// False with `detail` naming the first thing that is not.
bool JudgeOldFolder(int folder, const std::string& shown, const FolderMarker& marker,
                    const FileIdentity& keep, std::string* detail) {
  // Two passes: first every file the marker lists must be as it was listed, then every entry in
  // the folder must be one of those. `listed` holds the inodes that passed the first.
  std::vector<uint64_t> listed;
  std::string problem;
  const std::string why = ReadMarker(folder, marker, true, [&](const MarkerLine& line) {
    if (line.kind != MarkerLine::kFile) return true;
    struct stat status {};
    if (fstatat(folder, line.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      return true;  // removed since: nothing of it to lose
    }
    // Asked before the comparison with the line, so that the data file is named as such whatever
    // its state.
    if (IsIdentity(status, keep)) {
      problem =
          shown + " holds the data file as " + line.name + "; keep the data file outside the site";
    } else if (!IsListedFile(status, line)) {
      problem = shown + "/" + line.name +
                (S_ISREG(status.st_mode) && status.st_nlink > 1
                     ? " has another name as well (a hard link)"
                     : " was changed after this command wrote it") +
                "; it is left as it stands: move it out of the folder, or write the site into " +
                "another";
    } else {
      listed.push_back(line.inode);
    }
    // Stops at the first problem, the one that is reported.
    return problem.empty();
  });
  if (!why.empty()) {
    *detail = shown + " is a folder that this command did not write (" + why +
              "); it is never emptied or replaced";
    return false;
  }
  if (!problem.empty()) {
    *detail = problem;
    return false;
  }
  // In order, as binary_search below needs it.
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> names;
  if (!NamesInFolder(folder, &names)) {
    *detail = ErrnoText("cannot read the folder " + shown, errno);
    return false;
  }
  // Finds what the marker does not know. With listed inodes 12 and 15, an entry of inode 20 is
  // refused. A listed file renamed inside the folder is refused too: its old name was not found,
  // so its inode never came into `listed`.
  for (const std::string& name : names) {
    if (name == marker.name) continue;
    struct stat status {};
    const bool looked = fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    if (looked && IsIdentity(status, keep)) {
      *detail = shown;
      detail->append(" holds the data file as ").append(name);
      detail->append("; keep the data file outside the site");
      return false;
    }
    // An entry that cannot be looked at counts as foreign, and so does one that is not a regular
    // file, such as a subfolder.
    if (!looked || !S_ISREG(status.st_mode) ||
        !std::binary_search(listed.begin(), listed.end(), static_cast<uint64_t>(status.st_ino))) {
      *detail = shown;
      detail->append(" holds ").append(name);
      *detail +=
          ", which this command did not write; it is left as it stands: move it out of the "
          "folder, or write the site into another";
      return false;
    }
  }
  return true;
}

// Removes, through the folder open as `folder`, each file its marker lists that is still the
// very file listed (for a leftover, each file it made), then the marker. False when something
// could not be removed; `problem` says what.
bool RemoveListedFiles(int folder, const FolderMarker& marker, bool finished,
                       std::string* problem) {
  // Removes as it reads, so for a finished folder JudgeOldFolder has to come first; Commit does
  // that through still_ours.
  bool removed = true;
  const std::string why = ReadMarker(folder, marker, finished, [&](const MarkerLine& line) {
    // A finished folder goes by its "file" lines. A leftover goes by its "made" lines, written
    // before the content, because a run that was killed may not have listed the file whole.
    if (line.kind != (finished ? MarkerLine::kFile : MarkerLine::kMade)) return true;
    struct stat status {};
    if (fstatat(folder, line.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return true;
    // The leftover's check leaves out size and time: a "made" line has neither, and the file may
    // have grown after it.
    const bool own = finished ? IsListedFile(status, line)
                              : S_ISREG(status.st_mode) && status.st_nlink == 1 &&
                                    static_cast<uint64_t>(status.st_ino) == line.inode;
    // ENOENT means that the file went in the meantime, which is what was wanted. After another
    // error the remaining files are still tried.
    if (own && unlinkat(folder, line.name.c_str(), 0) != 0 && errno != ENOENT) {
      *problem = ErrnoText("cannot remove " + line.name, errno);
      removed = false;
    }
    return true;
  });
  if (!why.empty()) {
    *problem = why;
    return false;
  }
  // The marker stays while a listed file could not be removed, and goes last otherwise, so that
  // the folder can still be told as this writer's.
  if (!removed) return false;
  if (unlinkat(folder, marker.name.c_str(), 0) != 0 && errno != ENOENT) {
    *problem = ErrnoText("cannot remove " + marker.name, errno);
    return false;
  }
  return true;
}

// Removes what a killed run left beside `target_name` in the folder open as `parent`: each
// folder of a temporary's name whose marker names it and that target, locked by no run.
void RemoveLeftoverFolders(int parent, const std::string& target_name, const FolderMarker& marker) {
  // Tidying is a help, not a condition: when the parent cannot be read, Begin goes on without it.
  std::vector<std::string> names;
  if (!NamesInFolder(parent, &names)) return;
  for (const std::string& name : names) {
    if (!HasTemporaryShape(name, target_name)) continue;
    // Opened without following a symlink, and worked on through this descriptor, so a later change
    // of the name does not lead the removal elsewhere.
    const int folder =
        openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) continue;
    std::string target_of;
    const std::string why =
        ReadMarker(folder, marker, false, [&](const MarkerLine&) { return false; });
    // The folder line itself names the target.
    {
      // ReadMarker does not hand the folder line to its callback, so the marker is opened a second
      // time for the target's name in it.
      const int fd = OpenRegularFileAt(folder, marker.name);
      if (fd >= 0) {
        LineReader reader(fd);
        std::string line;
        MarkerLine parsed;
        if (reader.Expect(marker.bytes) && reader.Next(&line) && ParseLine(line, &parsed)) {
          target_of = parsed.name;
        }
        close(fd);
      }
    }
    struct stat status {};
    std::string problem;
    // Begin locks its temporary folder in the same way, so a folder that another run is still
    // writing refuses the lock and is passed over. The lock goes when the process that held it
    // ends.
    if (why.empty() && target_of == target_name && flock(folder, LOCK_EX | LOCK_NB) == 0 &&
        fstat(folder, &status) == 0 && RemoveListedFiles(folder, marker, false, &problem)) {
      // The folder is removed by name, so the name must still lead to the folder that was emptied
      // and not to one put there since.
      struct stat now {};
      if (fstatat(parent, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
          now.st_dev == status.st_dev && now.st_ino == status.st_ino) {
        unlinkat(parent, name.c_str(), AT_REMOVEDIR);  // fails, and stays, when anything is left
      }
    }
    close(folder);
  }
}

}  // namespace

// Drops empty and "." steps: "./a//b/" becomes "a/b" and "/x/./y" becomes "/x/y". A ".." step is
// kept, since taking out "a/.." would lead to another place where `a` is a symlink.
bool TidyFolderPath(const std::string& path, std::string* tidy, std::string* detail) {
  const bool absolute = !path.empty() && path[0] == '/';
  std::vector<std::string> steps;
  size_t at = 0;
  std::string last;
  // Runs up to and including the path's size, so that the step after the last slash is taken too;
  // `at` then becomes size + 1 and the loop ends.
  while (at <= path.size()) {
    const size_t slash = std::min(path.find('/', at), path.size());
    const std::string step = path.substr(at, slash - at);
    if (!step.empty()) last = step;
    if (!step.empty() && step != ".") steps.push_back(step);
    at = slash + 1;
  }
  // `last` remembers a closing "." that `steps` leaves out, so "a/." is refused like "a/..".
  // Neither ends in a name that could be renamed in a parent folder.
  if (last == "." || last == ".." || steps.empty()) {
    *detail = path.empty() ? std::string("an empty path names no folder")
                           : path + " names no folder of its own (it ends in . or .., or is /); " +
                                 "name the site's folder itself, as in ../site";
    return false;
  }
  tidy->clear();
  if (absolute) *tidy = "/";
  for (size_t index = 0; index < steps.size(); ++index) {
    if (index > 0) *tidy += '/';
    *tidy += steps[index];
  }
  return true;
}

FolderFile::~FolderFile() { Close(); }

bool FolderFile::Write(std::string_view bytes) {
  // After a failed write the file has a gap, so later writes are refused and the first errno is
  // kept for Close.
  if (failure_errno_ != 0) return false;
  if (descriptor_ < 0) {
    failure_errno_ = EBADF;
    return false;
  }
  failure_errno_ = WriteWhole(descriptor_, bytes.data(), bytes.size());
  return failure_errno_ == 0;
}

// Must be called before the writer's Commit and while that writer lives: it is what puts the
// file's "file" line into the marker. A file without that line is taken for a foreign entry when
// the folder is next judged.
bool FolderFile::Close() {
  if (descriptor_ < 0) return failure_errno_ == 0;
  // Before the descriptor is closed, as Listed reads the size and time from it, and after the last
  // write, as both must be final.
  if (folder_ != nullptr) folder_->Listed(name_, descriptor_);
  if (close(descriptor_) != 0 && failure_errno_ == 0 && errno != EINTR) failure_errno_ = errno;
  descriptor_ = -1;
  // Cut loose from the writer, so a further Close lists nothing again and just repeats the result.
  folder_ = nullptr;
  return failure_errno_ == 0;
}

FolderWriter::~FolderWriter() { Abandon(); }

// An open descriptor_ means that a temporary folder stands and is to be removed. Code that has put
// the folder in place, or must leave it, closes descriptor_ first and sets it to -1; this then
// only closes the parent.
void FolderWriter::Abandon() {
  if (marker_fd_ >= 0) close(marker_fd_);
  marker_fd_ = -1;
  if (descriptor_ >= 0) {
    close(descriptor_);
    descriptor_ = -1;
    // Held so that a signal's own removal of temporaries does not cut into this one.
    EndSignalsHeld held;
    RemoveRegisteredTemporary(temporary_);
    temporary_.clear();
  }
  if (parent_ >= 0) close(parent_);
  parent_ = -1;
  pending_.clear();
}

// Goes on after short writes. The first error stays in marker_error_ and turns every later call
// into a failure, so a marker with a gap is never continued; Commit reports it.
bool FolderWriter::WriteMarker(std::string_view bytes) {
  while (marker_error_ == 0 && !bytes.empty()) {
    const ssize_t wrote = write(marker_fd_, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // A write that takes nothing sets no errno and would repeat for ever, so it is counted as a
      // full disk.
      marker_error_ = wrote < 0 ? errno : ENOSPC;
      break;
    }
    bytes.remove_prefix(static_cast<size_t>(wrote));
  }
  return marker_error_ == 0;
}

void FolderWriter::Listed(const std::string& name, int descriptor) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0) {
    if (marker_error_ == 0) marker_error_ = errno;
    return;
  }
  // Lines wait in pending_ to save write calls. They go out with the next "made" line, with the
  // "end" line, or below once 64 KiB have gathered.
  pending_ += FileLine(name, status);
  ++files_;
  if (pending_.size() >= kMarkerChunk) {
    WriteMarker(pending_);
    pending_.clear();
  }
}

bool FolderWriter::Begin(const std::string& path, const FolderMarker& marker,
                         const FileIdentity& keep, std::string* detail) {
  // A folder begun before is dropped first; then the state of that run is cleared, above all
  // marker_error_, which would refuse every write.
  Abandon();
  committed_ = false;
  files_ = 0;
  marker_error_ = 0;
  old_ = {};
  keep_ = keep;
  marker_ = marker;
  std::string tidy;
  if (!TidyFolderPath(path, &tidy, detail)) return false;
  struct stat link {};
  // lstat looks at the name itself, so a symlink is told from the folder behind it and each gets
  // its own answer.
  if (lstat(tidy.c_str(), &link) != 0) {
    if (errno != ENOENT) {
      *detail = ErrnoText(tidy + " cannot be looked at", errno);
      return false;
    }
    target_ = tidy;
  } else if (S_ISLNK(link.st_mode)) {
    struct stat named {};
    if (stat(tidy.c_str(), &named) != 0) {
      *detail = errno == ENOENT ? tidy + " is a symlink to nothing (dangling); it is not followed"
                                : ErrnoText(tidy + " is a symlink that cannot be followed", errno);
      return false;
    }
    // Given no buffer, realpath allocates the result with malloc, hence the release with free.
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(tidy.c_str(), nullptr),
                                                               &std::free);
    if (resolved == nullptr) {
      *detail = ErrnoText(tidy + " is a symlink that cannot be followed", errno);
      return false;
    }
    if (!S_ISDIR(named.st_mode)) {
      *detail = tidy + " is a symlink to " + KindName(KindOfEntry(resolved.get())) +
                ", not to a folder; only a folder that this command wrote is replaced";
      return false;
    }
    // The folder behind the link is the one replaced, and its temporary is made beside it, so the
    // link stays as it is.
    target_ = resolved.get();
    // The root has no parent in which something could be renamed over it.
    if (target_ == "/") {
      *detail = tidy + " is a symlink to /; only a folder that this command wrote is replaced";
      return false;
    }
  } else if (S_ISDIR(link.st_mode)) {
    target_ = tidy;
  } else {
    *detail = tidy + " is " + KindName(KindOfEntry(tidy)) +
              ", not a folder; only a folder that this command wrote is replaced";
    return false;
  }
  target_name_ = NameIn(target_);
  // Kept open until the end: the renames work on names inside this descriptor, so they stay in
  // this folder even if its path is renamed meanwhile.
  parent_ = open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent_ < 0) {
    *detail = ErrnoText("cannot create a temporary folder beside " + target_, errno);
    return false;
  }
  // Before the new temporary is made, so that what a killed run left does not add up and its space
  // is free for this one.
  RemoveLeftoverFolders(parent_, target_name_, marker_);
  // target_ has any symlink resolved already, so a symlink found here was put there since and is
  // refused.
  const int old =
      openat(parent_, target_name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (old >= 0) {
    struct stat status {};
    const std::string shown = tidy == target_ ? tidy : tidy + " (a symlink to " + target_ + ")";
    const bool ours =
        fstat(old, &status) == 0 && JudgeOldFolder(old, shown, marker_, keep_, detail);
    // Commit compares what it finds at the target with this identity. Left unknown, it says that
    // there was no old folder.
    if (ours) old_ = IdentityOfStatus(status);
    close(old);
    if (!ours) {
      Abandon();
      return false;
    }
  } else if (errno != ENOENT) {
    *detail = ErrnoText(target_ + " cannot be opened", errno);
    Abandon();
    return false;
  }

  // Held from the folder's making to its registration, so no signal leaves it behind.
  EndSignalsHeld held;
  // fpathconf returns -1 when there is no fixed limit or it fails.
  const long limit = fpathconf(parent_, _PC_NAME_MAX);
  const size_t name_max = limit > 0 ? static_cast<size_t>(limit) : kDefaultNameMax;
  // umask can be read only by setting it, so it is set to 0 and put back at once.
  const mode_t mask = umask(0);
  umask(mask);
  // With a mask of 022 this is 0755. It is used only in Commit, and only when no old folder gives
  // its mode.
  new_folder_mode_ = static_cast<unsigned>(kPermissionBits & ~mask);
  for (int attempt = 0; attempt < kNameTries && descriptor_ < 0; ++attempt) {
    const std::string name = TemporaryNameFor(target_name_, RandomSuffix(), name_max);
    // Closed to other users while it is being filled; Commit sets the final mode.
    if (mkdirat(parent_, name.c_str(), 0700) != 0) {
      // Only a taken name is worth another try with a new suffix; any other error would come
      // again.
      if (errno == EEXIST) continue;
      *detail = ErrnoText("cannot create a temporary folder beside " + target_, errno);
      Abandon();
      return false;
    }
    const int fd = openat(parent_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || fstat(fd, &status) != 0) {
      *detail = ErrnoText("cannot open the temporary folder beside " + target_, errno);
      // After the message is made, because close may change errno.
      if (fd >= 0) close(fd);
      unlinkat(parent_, name.c_str(), AT_REMOVEDIR);
      Abandon();
      return false;
    }
    // Tells the RemoveLeftoverFolders of other runs that this folder is in use.
    flock(fd, LOCK_EX | LOCK_NB);
    const size_t slash = target_.rfind('/');
    // The path beside the target: for "/srv/site" it is "/srv/" and the name, for "site" the name
    // alone.
    temporary_ = slash == std::string::npos ? name : target_.substr(0, slash + 1) + name;
    temporary_name_ = name;
    // The register gets duplicates, so it does not depend on parent_ and descriptor_, which this
    // class closes by itself. A duplicate shares the lock, which lasts until the last of them is
    // closed.
    TemporaryEntry entry{temporary_,
                         dup(parent_),
                         dup(fd),
                         static_cast<uint64_t>(status.st_dev),
                         static_cast<uint64_t>(status.st_ino),
                         true};
    if (entry.folder < 0 || entry.lock < 0 || !RegisterTemporaryEntry(entry)) {
      // descriptor_ is not set yet, so Abandon would not remove the folder; it is done here while
      // it is still empty.
      close(fd);
      unlinkat(parent_, name.c_str(), AT_REMOVEDIR);
      temporary_.clear();
      *detail = "cannot create a temporary folder beside " + target_ +
                ": too many temporary files at once, or too long a path";
      Abandon();
      return false;
    }
    // From here on Abandon removes the folder. This also ends the loop, whose condition asks for a
    // descriptor below 0.
    descriptor_ = fd;
    // The marker is the folder's first file, so whatever a killed run leaves after this can be
    // told as its own.
    marker_fd_ = openat(descriptor_, marker_.name.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (marker_fd_ < 0 || !WriteMarker(marker_.bytes + "folder " +
                                       std::to_string(static_cast<uint64_t>(status.st_dev)) + " " +
                                       std::to_string(static_cast<uint64_t>(status.st_ino)) + " " +
                                       Escaped(target_name_) + "\n")) {
      *detail = ErrnoText("cannot write " + temporary_ + "/" + marker_.name,
                          marker_fd_ < 0 ? errno : marker_error_);
      Abandon();
      return false;
    }
  }
  if (descriptor_ < 0) {
    *detail = "cannot create a temporary folder beside " + target_ + ": every name tried was taken";
    Abandon();
    return false;
  }
  return true;
}

bool FolderWriter::OpenNewFile(const std::string& name, FolderFile* file, std::string* detail) {
  // Closing the previous file lists it in this folder's marker, if it was one of this writer's.
  file->Close();
  // This forgets the previous file's failure, so a caller must have closed that file and looked at
  // the result before.
  file->failure_errno_ = 0;
  // O_EXCL makes a name good for one file only: a second one of the same name fails with EEXIST
  // instead of overwriting the first.
  const int fd =
      openat(descriptor_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    *detail = ErrnoText("cannot create " + temporary_ + "/" + name, errno);
    return false;
  }
  struct stat status {};
  // The line that makes it this writer's, should the run be killed before it is listed whole.
  if (fstat(fd, &status) != 0 ||
      !WriteMarker(pending_ + "made " + std::to_string(static_cast<uint64_t>(status.st_ino)) + " " +
                   Escaped(name) + "\n")) {
    // WriteMarker leaves its error in marker_error_; when that is 0, it was fstat that failed and
    // errno is its own.
    const int error = marker_error_ != 0 ? marker_error_ : errno;
    close(fd);
    unlinkat(descriptor_, name.c_str(), 0);
    *detail = ErrnoText("cannot write " + temporary_ + "/" + marker_.name, error);
    return false;
  }
  // Written out just now, ahead of the "made" line.
  pending_.clear();
  file->descriptor_ = fd;
  file->folder_ = this;
  file->name_ = name;
  return true;
}

bool FolderWriter::CreateFile(const std::string& name, FolderFile* file, std::string* detail) {
  if (descriptor_ < 0) {
    *detail = "no folder is being written";
    return false;
  }
  // A slash would lead out of the folder or into a subfolder, which the marker cannot list, and
  // the marker's own name is taken.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\n') != std::string::npos || name == marker_.name) {
    *detail = "\"" + name + "\" is not a name for a file of the folder";
    return false;
  }
  return OpenNewFile(name, file, detail);
}

// Finishes the marker, syncs, sets the mode, then swaps the folder in by rename. Until the rename,
// a failure removes the temporary and leaves the target alone. `committed_` turns true only in
// `finish`, and what fails after the new folder stands goes to `warning`.
bool FolderWriter::Commit(std::string* detail, std::string* warning,
                          const AtomicRename& atomic_rename) {
  committed_ = false;
  if (descriptor_ < 0) {
    *detail = "no folder is being written";
    return false;
  }
  const auto abandon = [&](const std::string& text) {
    *detail = text;
    Abandon();
    return false;
  };
  // With two files listed this ends the marker in "end 2". Without the line a later run calls the
  // marker unfinished and does not replace the folder.
  WriteMarker(pending_ + "end " + std::to_string(files_) + "\n");
  pending_.clear();
  // Closed before the sync, so that a write error that shows only at close still stops the commit.
  // After EINTR the descriptor is closed all the same on Linux.
  const int marker_closed = close(marker_fd_);
  marker_fd_ = -1;
  if (marker_error_ == 0 && marker_closed != 0 && errno != EINTR) marker_error_ = errno;
  if (marker_error_ != 0) {
    return abandon(ErrnoText("cannot write " + temporary_ + "/" + marker_.name, marker_error_));
  }
  // Every file of the folder on the disk at once (a sync of each would cost a disk flush each).
  if (syncfs(descriptor_) != 0) return abandon(ErrnoText("cannot sync " + temporary_, errno));
  // An old folder passes its mode on: with 0750 the new one gets 0750. It is set before the
  // rename, so the new folder never stands at the target with the temporary's 0700.
  struct stat old {};
  const mode_t mode =
      fstatat(parent_, target_name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(old.st_mode)
          ? old.st_mode & kPermissionBits
          : static_cast<mode_t>(new_folder_mode_);
  if (fchmod(descriptor_, mode) != 0) {
    return abandon(ErrnoText("cannot set the mode of " + temporary_, errno));
  }

  // From here to the return, a signal could otherwise end the process between the exchange and the
  // check or removal of the old folder.
  EndSignalsHeld held;
  const char* temporary_name = temporary_name_.c_str();
  const char* target_name = target_name_.c_str();
  // Whether the folder at `name` is the old folder looked at in Begin, and holds still nothing
  // but what this writer wrote; `why` says otherwise.
  const auto still_ours = [&](const char* name, int* opened, std::string* why) {
    *opened = openat(parent_, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status {};
    // The identity is compared first: a different folder is reported as such, however its content
    // looks. The opened descriptor is the caller's to close, whether this returns true or false.
    if (*opened < 0 || fstat(*opened, &status) != 0 || !IsIdentity(status, old_)) {
      struct stat named {};
      const EntryKind kind = fstatat(parent_, name, &named, AT_SYMLINK_NOFOLLOW) != 0
                                 ? EntryKind::kNothing
                             : S_ISDIR(named.st_mode) ? EntryKind::kFolder
                             : S_ISREG(named.st_mode) ? EntryKind::kRegularFile
                             : S_ISLNK(named.st_mode) ? EntryKind::kSymlink
                                                      : EntryKind::kOther;
      *why = target_ + " became " +
             (kind == EntryKind::kFolder ? std::string("another folder") : KindName(kind)) +
             " while the new folder was written; it is left as it stands";
      return false;
    }
    // Judged afresh, because files may have been added or changed since Begin looked.
    return JudgeOldFolder(*opened, target_, marker_, keep_, why);
  };
  const auto put_back = [&](const std::string& why) {
    // A second exchange undoes the first, so what stood at the target returns and the new folder
    // comes back to the temporary's name.
    if (atomic_rename(parent_, temporary_name_, target_name_, RenameMode::kExchange) == 0) {
      // Back under the temporary's name is the new folder, unless another process renamed
      // something to the target in between: that is left whole where it came, and named.
      struct stat back {};
      struct stat made {};
      if (fstat(descriptor_, &made) == 0 &&
          (fstatat(parent_, temporary_name, &back, AT_SYMLINK_NOFOLLOW) != 0 ||
           back.st_dev != made.st_dev || back.st_ino != made.st_ino)) {
        // Taken off the register before Abandon asks for the removal, because the name now holds
        // something that is not this writer's.
        UnregisterTemporary(temporary_);
        const std::string moved = temporary_;
        abandon(why);
        *detail = why + "; what stood at " + target_ + " at that moment was renamed meanwhile, " +
                  "and is left whole at " + moved;
        return false;
      }
      return abandon(why);
    }
    *detail = why + "; and it cannot be put back: it is at " + temporary_ + " now";
    // The name holds what stood at the target and must not be removed: it leaves the register, and
    // descriptor_ is closed here so that Abandon skips its removal.
    UnregisterTemporary(temporary_);
    temporary_.clear();
    close(descriptor_);
    descriptor_ = -1;
    Abandon();
    return false;
  };
  const auto finish = [&] {
    committed_ = true;
    // After an exchange this was done already; after the other renames it is the first time. The
    // temporary's name no longer holds the new folder.
    UnregisterTemporary(temporary_);
    temporary_.clear();
    close(descriptor_);
    descriptor_ = -1;
    // The sync makes the rename itself last through a crash. EINVAL comes from file systems that
    // cannot sync a folder, and a warning set earlier is kept.
    if (fsync(parent_) != 0 && errno != EINVAL && warning->empty()) {
      *warning = ErrnoText("cannot sync the folder of " + target_, errno);
    }
    Abandon();
    return true;
  };

  // With an old folder the two names are swapped in one step; without one the rename must fail if
  // anything has appeared at the target.
  RenameMode rename_mode = old_.known ? RenameMode::kExchange : RenameMode::kNoReplace;
  for (int attempt = 0; attempt < kRenameTries; ++attempt) {
    // Gives 0 or the errno of the failure. The loop goes round again only when the target appeared
    // or vanished, each time with the other mode.
    const int error = atomic_rename(parent_, temporary_name_, target_name_, rename_mode);
    if (error == 0 && rename_mode == RenameMode::kNoReplace) return finish();
    if (error == 0) {
      // The old folder is under the temporary's name now: the new one stands.
      int opened = -1;
      std::string why;
      // Looked at after the exchange and not before: whatever was at the target at that moment is
      // now under the temporary's name, and is checked before anything of it is removed.
      const bool ours = still_ours(temporary_name, &opened, &why);
      if (!ours) {
        if (opened >= 0) close(opened);
        return put_back(why);
      }
      UnregisterTemporary(temporary_);  // the name holds the old folder now, not a temporary
      std::string problem;
      // The new folder stands already, so trouble with the old one is a warning and not a failure.
      if (RemoveListedFiles(opened, marker_, true, &problem)) {
        struct stat now {};
        if (fstatat(parent_, temporary_name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            IsIdentity(now, old_) && unlinkat(parent_, temporary_name, AT_REMOVEDIR) != 0) {
          *warning = ErrnoText("the old folder is left at " + temporary_, errno);
        }
      } else {
        *warning = "the old folder is left at " + temporary_ + ": " + problem;
      }
      close(opened);
      return finish();
    }
    if (FileSystemRefuses(error)) {
      if (!old_.known) {
        // Where the rename cannot refuse an existing target by itself, the target is looked at
        // first.
        if (KindOfEntry(target_) != EntryKind::kNothing) {
          return abandon(target_ + " became " + KindName(KindOfEntry(target_)) +
                         " while the new folder was written; it is left as it stands");
        }
        const int renamed =
            atomic_rename(parent_, temporary_name_, target_name_, RenameMode::kReplace);
        if (renamed != 0) {
          return abandon(ErrnoText("cannot rename the new folder to " + target_, renamed));
        }
        return finish();
      }
      // No exchange: the old folder is emptied of its own files where it stands, and the new
      // one renamed over it, so a folder stands at the target at every moment.
      int opened = -1;
      std::string why;
      if (!still_ours(target_name, &opened, &why)) {
        if (opened >= 0) close(opened);
        return abandon(why);
      }
      std::string problem;
      // A rename puts a folder over another only when that one is empty, so the listed files and
      // the marker must go first. If anything else is left in it, the rename fails and is
      // reported.
      const bool emptied = RemoveListedFiles(opened, marker_, true, &problem);
      close(opened);
      if (!emptied) return abandon("cannot empty the old folder " + target_ + ": " + problem);
      const int renamed =
          atomic_rename(parent_, temporary_name_, target_name_, RenameMode::kReplace);
      if (renamed != 0) {
        return abandon(ErrnoText(
            "the old folder " + target_ + " is emptied, but the new one cannot be renamed to it",
            renamed));
      }
      return finish();
    }
    if (rename_mode == RenameMode::kNoReplace && error == EEXIST) {
      // Something appeared at the target meanwhile: it is looked at as an old folder would be.
      const int appeared =
          openat(parent_, target_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      struct stat status {};
      std::string why = target_ + " became " + KindName(KindOfEntry(target_)) +
                        " while the new folder was written; it is left as it stands";
      // An appeared folder is accepted only under the same rules as one found by Begin, the data
      // file included.
      const bool ours = appeared >= 0 && fstat(appeared, &status) == 0 &&
                        JudgeOldFolder(appeared, target_, marker_, keep_, &why);
      if (appeared >= 0) close(appeared);
      if (!ours) return abandon(why);
      // Now there is an old folder: the next try exchanges it, and still_ours compares it with
      // this identity.
      old_ = IdentityOfStatus(status);
      rename_mode = RenameMode::kExchange;
    } else if (rename_mode == RenameMode::kExchange && error == ENOENT) {
      // If it was the temporary that went and not the target, the next try fails with ENOENT
      // again, which in the kNoReplace mode ends in the last branch.
      old_ = {};
      rename_mode = RenameMode::kNoReplace;  // the target went away meanwhile
    } else {
      return abandon(ErrnoText("cannot rename the new folder to " + target_, error));
    }
  }
  // Reached when all four tries met a change, for example a target that appears, vanishes, appears
  // and vanishes again.
  return abandon(target_ + " kept changing while the new folder was put in place; it is left as " +
                 "it stands");
}

}  // namespace velt
