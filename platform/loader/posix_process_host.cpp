// The POSIX process host: checks the name of the program to run and splits its parameter
// line, blocks the signals a run lets in only while it waits, then starts the program
// (child_start), waits for it while collecting its output (child_wait, child_output) and hands
// the output's tail on; and builds the DOS-style environment block from environ.
#include "platform/loader/posix_process_host.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#include "platform/loader/child_output.h"
#include "platform/loader/child_start.h"
#include "platform/loader/child_wait.h"
#include "platform/signals/signal_rules.h"

namespace velt {
namespace {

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
                                   std::function<void()> take_back, Foreground foreground)
    : output_(std::move(output)),
      hand_over_(std::move(hand_over)),
      take_back_(std::move(take_back)),
      foreground_(foreground) {}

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
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // The recorded signals and SIGCHLD are let in only while the run waits, from the spawn on.
  sigset_t blocked = RecordedSignals();
  sigaddset(&blocked, SIGCHLD);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &blocked, &before);
  if (PendingEndSignal() != 0) {  // this program is ending: nothing more is started
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return kRunCut;
  }
  const uint16_t code = Spawn(path, argv.data(), before);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return code;
}

uint16_t PosixProcessHost::Spawn(const std::string& path, char* const* argv,
                                 const sigset_t& wait_mask) {
  std::array<int, 2> pipe_fds{};
  if (pipe2(pipe_fds.data(), O_CLOEXEC) != 0) return LoaderErrorCode(errno);
  const int read_fd = pipe_fds[0];
  const int write_fd = pipe_fds[1];
  const int tty = foreground_ == Foreground::kGive ? ForegroundTerminal() : -1;

  pid_t pid = 0;
  const int spawn_error = StartChild(path, argv, write_fd, tty, &pid);
  close(write_fd);
  if (spawn_error != 0) {
    close(read_fd);
    if (tty >= 0) {  // the child may have taken the foreground before its exec failed
      TakeForegroundBack(tty);
      close(tty);
    }
    return LoaderErrorCode(spawn_error);
  }

  OutputTail tail(kOutputTail);
  RunEnd run_end = RunEnd::kEnded;
  {
    ChildRunSignals run_signals(pid);
    run_end = CollectOutput(pid, read_fd, tty, wait_mask, kEndGraceMs, tail, look_hook_);
    WaitFor(pid);
    DropPendingBreak();
  }
  close(read_fd);
  if (tty >= 0) {
    TakeForegroundBack(tty);
    close(tty);
  }
  if (run_end == RunEnd::kCut) return kRunCut;  // this program ends: the output is not shown
  const std::string output = tail.Take();
  if (output_ && !output.empty()) output_(output);
  return run_end == RunEnd::kEnded ? 0 : kRunCut;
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
