// The POSIX process host: runs an outside program with posix_spawn under the name exactly as
// given, feeds it /dev/null, collects the tail of its output through one pipe while it runs,
// waits for it, and builds the DOS-style environment block from environ.
#include "platform/posix_process_host.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

namespace velt {
namespace {

// The last bytes of a program's output, at most `limit` of them once taken.
class OutputTail {
 public:
  explicit OutputTail(size_t limit) : limit_(limit) {}

  void Append(const char* bytes, size_t count) {
    text_.append(bytes, count);
    if (text_.size() > 2 * limit_) DropFront(text_.size() - limit_);
  }

  // The tail, starting after a line end when the front was cut inside a line (a tail that
  // holds no line end at all is kept whole).
  std::string Take() {
    if (text_.size() > limit_) DropFront(text_.size() - limit_);
    if (cut_ && last_dropped_ != '\n') {
      const size_t line_end = text_.find('\n');
      if (line_end != std::string::npos) text_.erase(0, line_end + 1);
    }
    return std::move(text_);
  }

 private:
  void DropFront(size_t count) {
    last_dropped_ = text_[count - 1];
    cut_ = true;
    text_.erase(0, count);
  }

  size_t limit_;
  std::string text_;
  bool cut_ = false;
  char last_dropped_ = '\n';
};

// Reads what is there to read on `fd` into `tail`; false at the end of the output or on an
// error, true when the pipe is still open (or, with a non-blocking fd, simply empty now).
bool ReadSome(int fd, OutputTail& tail) {
  std::array<char, 16384> buffer;
  for (;;) {
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n > 0) {
      tail.Append(buffer.data(), static_cast<size_t>(n));
      return true;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

// Collects the output of child `pid` until it has ended. The child's end, not the pipe's
// end, stops the collection: a process it left running in the background may hold the pipe
// open for long after. Without a process descriptor it reads to the pipe's end instead.
void CollectOutput(pid_t pid, int fd, OutputTail& tail) {
  // By system call: the C library's own declaration lacks C linkage in some versions.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) {
    while (ReadSome(fd, tail)) {
    }
    return;
  }
  std::array<pollfd, 2> watch{{{fd, POLLIN, 0}, {pidfd, POLLIN, 0}}};
  for (;;) {
    if (poll(watch.data(), watch.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (watch[0].revents != 0 && !ReadSome(fd, tail)) break;
    if (watch[1].revents != 0) {
      // Ended: take what it left in the pipe without waiting for more.
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      while (ReadSome(fd, tail)) {
        pollfd again{fd, POLLIN, 0};
        if (poll(&again, 1, 0) <= 0) break;
      }
      break;
    }
  }
  close(pidfd);
}

void WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The arguments of a parameter line: the words between blanks.
std::vector<std::string> SplitAtBlanks(std::string_view line) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos < line.size()) {
    const size_t start = line.find_first_not_of(' ', pos);
    if (start == std::string_view::npos) break;
    const size_t end = std::min(line.find(' ', start), line.size());
    words.emplace_back(line.substr(start, end - start));
    pos = end;
  }
  return words;
}

std::string OwnPath() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < buffer.size()) {
      return std::string(buffer.data(), static_cast<size_t>(n));
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

uint16_t LoaderErrorCode(int error_number) {
  switch (error_number) {
    case ENOENT:
      return 2;
    case ENOTDIR:
      return 3;
    case EACCES:
    case EPERM:
      return 5;
    case ENOMEM:
    case EAGAIN:
      return 8;
    case ENOEXEC:
      return 11;
    default:
      return 31;
  }
}

PosixProcessHost::PosixProcessHost(OutputSink output, std::function<void()> hand_over,
                                   std::function<void()> take_back)
    : output_(std::move(output)),
      hand_over_(std::move(hand_over)),
      take_back_(std::move(take_back)) {}

bool PosixProcessHost::ResizeBlock(uint16_t paragraphs) {
  block_paragraphs_ = paragraphs;
  return true;
}

// The heap keeps no free-block table, so the launcher never asks for a save area.
bool PosixProcessHost::TakeHeapBlock(uint32_t, uint32_t*) { return false; }
void PosixProcessHost::GiveHeapBlock(uint32_t, uint32_t) {}
void PosixProcessHost::CopyBytes(uint32_t, uint32_t, uint32_t) {}

void PosixProcessHost::HandOver() {
  if (hand_over_) hand_over_();
}

void PosixProcessHost::TakeBack() {
  if (take_back_) take_back_();
}

uint16_t PosixProcessHost::LoadAndExecute(std::string_view program, std::string_view parameters) {
  if (program.empty() || program.find('\0') != std::string_view::npos) return 2;
  const bool has_slash = program.find('/') != std::string_view::npos;
  const std::string path = has_slash ? std::string(program) : "./" + std::string(program);

  // A directory is refused before the spawn, which may only notice it in the child.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    const int error = errno;
    if (error == ENOENT && has_slash) {
      const size_t slash = path.rfind('/');
      if (!IsFolder(slash == 0 ? std::string("/") : path.substr(0, slash))) return 3;
    }
    return LoaderErrorCode(error);
  }
  if (S_ISDIR(info.st_mode)) return 5;

  std::vector<std::string> words = SplitAtBlanks(parameters);
  words.insert(words.begin(), std::string(program));
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  std::array<int, 2> pipe_fds{};
  if (pipe2(pipe_fds.data(), O_CLOEXEC) != 0) return LoaderErrorCode(errno);
  const int read_fd = pipe_fds[0];
  const int write_fd = pipe_fds[1];

  // Standard output and error into the pipe first, then standard input from /dev/null, so
  // that a pipe end that happens to be descriptor 0, 1 or 2 is copied before it is replaced.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, write_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, write_fd, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = 0;
  // glibc reports a failed exec of the child as the result of posix_spawn itself.
  const int spawn_error =
      posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(write_fd);
  if (spawn_error != 0) {
    close(read_fd);
    return LoaderErrorCode(spawn_error);
  }

  OutputTail tail(kOutputTail);
  CollectOutput(pid, read_fd, tail);
  close(read_fd);
  WaitFor(pid);
  const std::string output = tail.Take();
  if (output_ && !output.empty()) output_(output);
  return 0;
}

std::string_view PosixProcessHost::EnvironmentBlock() {
  environment_.clear();
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (**entry == '\0') continue;  // an empty entry would end the block early
    environment_ += *entry;
    environment_ += '\0';
  }
  environment_ += '\0';
  environment_ += '\x01';
  environment_ += '\0';
  environment_ += OwnPath();
  environment_ += '\0';
  return environment_;
}

}  // namespace velt
