// Tests of the POSIX process host: programs in a temporary folder run by exact name with
// their arguments, their output captured for the sink, the loader codes of every failure,
// an empty standard input, long output, the signal state and environment a child gets, a
// child that stops itself, an end signal or a break for this program during a run, and the
// environment block.
#include "platform/loader/posix_process_host.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/signals/signal_rules.h"
#include "tests/support/forked_child.h"
#include "tests/support/special_files.h"

namespace velt {
namespace {

namespace fs = std::filesystem;

// Started as a child by ProbeGetsItsNameEnvironmentAndDefaultSignals (the variable below set),
// this test program writes what it received and ends before any test runs.
const bool kProbeReported = [] {
  const char* report = std::getenv("VELT_PROBE_REPORT");
  if (report == nullptr) return false;
  std::ofstream out(report);
  std::ifstream cmdline("/proc/self/cmdline");
  std::string arg;
  while (std::getline(cmdline, arg, '\0')) out << "arg:" << arg << "\n";
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigBlk:", 0) == 0 || line.rfind("SigIgn:", 0) == 0) out << line << "\n";
  }
  const char* mark = std::getenv("VELT_PROBE_MARK");
  out << "mark:" << (mark != nullptr ? mark : "") << "\n";
  out.close();
  _exit(0);
}();

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class PosixProcessHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velt-launch-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    old_folder_ = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(old_folder_);
    fs::remove_all(folder_);
  }

  // Writes `text` as file `name` of the folder, runnable unless `runnable` is false.
  fs::path Write(const std::string& name, const std::string& text, bool runnable = true) {
    fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, runnable ? fs::perms::owner_all : fs::perms::owner_read);
    return path;
  }

  uint16_t Run(const std::string& program, const std::string& parameters) {
    return host_.LoadAndExecute(program, parameters);
  }

  fs::path folder_;
  fs::path old_folder_;
  std::vector<std::string> delivered_;
  int hand_overs_ = 0;
  int take_backs_ = 0;
  PosixProcessHost host_{[this](std::string_view text) { delivered_.emplace_back(text); },
                         [this] { ++hand_overs_; }, [this] { ++take_backs_; }};
};

constexpr const char* kShowArgs =
    "#!/bin/sh\n"
    "cd \"$(dirname \"$0\")\"\n"
    "echo \"$#\" > args.txt\n"
    "for a in \"$@\"; do echo \"[$a]\" >> args.txt; done\n"
    "echo to-out\n"
    "echo to-err >&2\n"
    "exit 3\n";

TEST_F(PosixProcessHostTest, RunsAScriptByItsPathWithWordsOfTheParameterLine) {
  const fs::path script = Write("show", kShowArgs);
  EXPECT_EQ(Run(script.string(), "  one  two three "), 0);  // the exit status is not kept
  EXPECT_EQ(ReadFile(folder_ / "args.txt"), "3\n[one]\n[two]\n[three]\n");
  EXPECT_EQ(delivered_, std::vector<std::string>{"to-out\nto-err\n"});
}

TEST_F(PosixProcessHostTest, RunsABareNameFromTheCurrentFolderWithoutAShell) {
  Write("Butil", kShowArgs);
  fs::current_path(folder_);
  EXPECT_EQ(Run("Butil", " -stop"), 0);
  EXPECT_EQ(ReadFile(folder_ / "args.txt"), "1\n[-stop]\n");
  EXPECT_EQ(Run("Butil", " *; echo x"), 0);  // no shell: no globbing, no command lists
  EXPECT_EQ(ReadFile(folder_ / "args.txt"), "3\n[*;]\n[echo]\n[x]\n");
  EXPECT_EQ(Run("Butil", ""), 0);
  EXPECT_EQ(ReadFile(folder_ / "args.txt"), "0\n");
}

TEST_F(PosixProcessHostTest, LoaderCodesOfFailures) {
  Write("plain", "#!/bin/sh\necho hi\n", false);
  Write("tool.sh", "#!/bin/sh\necho hi\n");
  Write("garbage", std::string("\x01\x02\x03\x04 no program here\n"), true);
  fs::create_directory(folder_ / "folder");
  fs::current_path(folder_);
  const std::pair<std::string, uint16_t> kCases[] = {
      {"", 2},
      {"missing", 2},
      {(folder_ / "missing").string(), 2},
      {"nofolder/x", 3},
      {(folder_ / "nofolder" / "x").string(), 3},
      {"plain/x", 3},  // a file where a folder should be
      {"plain", 5},    // no run bit
      {"folder", 5},
      {(folder_ / "folder").string(), 5},
      {"garbage", 11},
      {"sh", 2},    // on PATH only: no path search
      {"tool", 2},  // only "tool.sh" exists: no added extension
  };
  for (const auto& [name, code] : kCases) EXPECT_EQ(Run(name, " a"), code) << name;
  EXPECT_TRUE(delivered_.empty());
}

TEST(LoaderErrorCode, MapsSystemErrors) {
  const std::pair<int, uint16_t> kCases[] = {
      {ENOENT, 2}, {ENOTDIR, 3},  {EACCES, 5}, {EPERM, 5}, {ENOMEM, 8},
      {EAGAIN, 8}, {ENOEXEC, 11}, {E2BIG, 31}, {EIO, 31},  {ELOOP, 31},
  };
  for (const auto& [error, code] : kCases) EXPECT_EQ(LoaderErrorCode(error), code) << error;
}

TEST_F(PosixProcessHostTest, StandardInputIsEmpty) {
  const fs::path script =
      Write("reader", "#!/bin/sh\nif read line; then echo \"read:$line\"; else echo eof; fi\n");
  EXPECT_EQ(Run(script.string(), ""), 0);
  EXPECT_EQ(delivered_, std::vector<std::string>{"eof\n"});
}

TEST_F(PosixProcessHostTest, LongOutputKeepsTheTailFromALineStart) {
  // About 1 MB: the numbers 1 to 150000, one a line.
  const fs::path script = Write("count", "#!/bin/sh\nseq 1 150000\n");
  EXPECT_EQ(Run(script.string(), ""), 0);
  ASSERT_EQ(delivered_.size(), 1u);
  const std::string& tail = delivered_[0];
  EXPECT_LE(tail.size(), PosixProcessHost::kOutputTail);
  EXPECT_GT(tail.size(), PosixProcessHost::kOutputTail - 8);
  const int first = std::stoi(tail.substr(0, tail.find('\n')));
  std::string expected;
  for (int n = first; n <= 150000; ++n) expected += std::to_string(n) + "\n";
  EXPECT_EQ(tail, expected);
}

TEST_F(PosixProcessHostTest, ABackgroundProcessHoldingTheOutputDoesNotHoldTheRun) {
  const fs::path script =
      Write("resident", "#!/bin/sh\nsleep 300 &\necho $! > \"$(dirname \"$0\")/pid\"\necho up\n");
  EXPECT_EQ(Run(script.string(), ""), 0);
  EXPECT_EQ(delivered_, std::vector<std::string>{"up\n"});
  const pid_t sleeper = static_cast<pid_t>(std::stol(ReadFile(folder_ / "pid")));
  ASSERT_GT(sleeper, 0);
  kill(sleeper, SIGTERM);
}

TEST_F(PosixProcessHostTest, ProbeGetsItsNameEnvironmentAndDefaultSignals) {
  ASSERT_FALSE(kProbeReported);
  fs::create_symlink(fs::read_symlink("/proc/self/exe"), folder_ / "probe");
  const fs::path report = folder_ / "report.txt";
  setenv("VELT_PROBE_REPORT", report.c_str(), 1);
  setenv("VELT_PROBE_MARK", "passed on", 1);
  // Block one signal and ignore another here; the child starts with neither.
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigset_t old_mask;
  sigprocmask(SIG_BLOCK, &usr1, &old_mask);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction old_action {};
  sigaction(SIGUSR2, &ignore, &old_action);
  fs::current_path(folder_);

  const uint16_t code = Run("probe", " a  b");

  sigaction(SIGUSR2, &old_action, nullptr);
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  unsetenv("VELT_PROBE_REPORT");
  unsetenv("VELT_PROBE_MARK");
  EXPECT_EQ(code, 0);
  std::istringstream lines(ReadFile(report));
  std::vector<std::string> args;
  uint64_t blocked = ~uint64_t{0};
  uint64_t ignored = ~uint64_t{0};
  std::string mark = "(none)";
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("arg:", 0) == 0) args.push_back(line.substr(4));
    if (line.rfind("SigBlk:", 0) == 0) blocked = std::stoull(line.substr(7), nullptr, 16);
    if (line.rfind("SigIgn:", 0) == 0) ignored = std::stoull(line.substr(7), nullptr, 16);
    if (line.rfind("mark:", 0) == 0) mark = line.substr(5);
  }
  EXPECT_EQ(args, (std::vector<std::string>{"probe", "a", "b"}));
  EXPECT_EQ(blocked, 0u);
  // Signals 1 to 31; the C library keeps two real-time signals of its own above them.
  EXPECT_EQ(ignored & 0x7FFFFFFFu, 0u);
  EXPECT_EQ(mark, "passed on");
}

// The state letter of process `pid` in /proc (R, S, T, Z, ...), or 0 when there is none.
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return 0;
  const size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? 0 : text[close + 2];
}

// Whether process `pid` ends: is gone, or only a zombie waiting for its new parent, neither
// running nor stopped. A killed process may take a moment to die; its process descriptor
// turns readable when it has (a minute at most, as a safety net).
bool Ended(pid_t pid) {
  if (pid <= 0) return false;
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return errno == ESRCH;
  pollfd gone{fd, POLLIN, 0};
  int ready = 0;
  while ((ready = poll(&gone, 1, 60000)) < 0 && errno == EINTR) {
  }
  close(fd);
  return ready == 1;
}

pid_t ReadPid(const fs::path& path) {
  const std::string text = ReadFile(path);
  return text.empty() ? 0 : static_cast<pid_t>(std::stol(text));
}

// A program that stops itself is ended and reaped; the run is a failure and what it wrote
// before is shown. Its standard streams closed or not, by SIGSTOP or SIGTSTP.
TEST_F(PosixProcessHostTest, AProgramThatStopsItselfIsEndedAndFails) {
  const struct {
    const char* name;
    const char* body;
    const char* shown;
  } kCases[] = {
      {"sigstop", "echo before; kill -STOP $$; echo after", "before\n"},
      {"sigtstp", "echo before; kill -TSTP $$; echo after", "before\n"},
      {"closed", "exec >/dev/null 2>&1; kill -STOP $$; echo after", ""},
      {"grandchild", "sleep 300 & echo $! >sleeper; echo before; kill -STOP $$", "before\n"},
  };
  fs::current_path(folder_);
  for (const auto& row : kCases) {
    delivered_.clear();
    fs::remove(folder_ / "pid");
    fs::remove(folder_ / "sleeper");
    const fs::path script =
        Write(row.name, std::string("#!/bin/sh\necho $$ >pid\n") + row.body + "\n");
    EXPECT_EQ(Run(script.string(), ""), PosixProcessHost::kRunCut) << row.name;
    const std::vector<std::string> shown =
        *row.shown == '\0' ? std::vector<std::string>{} : std::vector<std::string>{row.shown};
    EXPECT_EQ(delivered_, shown) << row.name;
    const pid_t child = ReadPid(folder_ / "pid");
    ASSERT_GT(child, 0) << row.name;
    EXPECT_EQ(ProcessState(child), 0) << row.name;  // reaped
    if (fs::exists(folder_ / "sleeper")) {
      EXPECT_TRUE(Ended(ReadPid(folder_ / "sleeper"))) << row.name;
    }
  }
}

// Blocks until the writer of FIFO `path` has written and closed it.
void WaitForWriter(const fs::path& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  char byte = 0;
  for (;;) {
    const ssize_t got = read(fd, &byte, 1);
    if (got == 0 || (got < 0 && errno != EINTR)) break;
  }
  close(fd);
}

// The program ends (or stops) at the very moment between the host's look at it and the wait
// that follows: its SIGCHLD comes while the look's result says it runs, and the output pipe,
// held by a process it left in the background (or by the stopped program), gives no word.
// The run sees the end all the same. A run that missed it would wait for good: the child that
// runs the host is then ended by an alarm, and the case fails.
TEST_F(PosixProcessHostTest, AnEndOrAStopRightAfterTheLookIsSeen) {
  constexpr unsigned kHangBoundSeconds = 10;  // a safety net only: a run takes milliseconds
  const struct {
    const char* name;
    int signal;  // sent by the look hook, which then waits for its effect
    int state;   // that effect, for waitid
    uint16_t code;
    bool group_ended;  // the background process is ended with the program
  } kCases[] = {
      {"ends", SIGKILL, WEXITED, 0, false},
      {"stops", SIGSTOP, WSTOPPED, PosixProcessHost::kRunCut, true},
  };
  fs::current_path(folder_);
  const fs::path script =
      Write("late", "#!/bin/sh\nsleep 300 & echo $! >sleeper\necho >ready\nexec sleep 300\n");
  for (const auto& row : kCases) {
    fs::remove(folder_ / "sleeper");
    fs::remove(folder_ / "ready");
    ASSERT_TRUE(testing::MakeFifo((folder_ / "ready").string())) << row.name;
    testing::ForkedChild child;
    ASSERT_TRUE(child.Start([&](const testing::ChildPipes& pipes) {
      alarm(kHangBoundSeconds);
      // The program must not hold the report open past this child's end.
      fcntl(pipes.report, F_SETFD, FD_CLOEXEC);
      fcntl(pipes.word, F_SETFD, FD_CLOEXEC);
      std::string output;
      PosixProcessHost host([&output](std::string_view text) { output += text; }, nullptr, nullptr);
      bool done = false;
      host.SetLookHook([&](pid_t pid) {
        if (done) return;
        done = true;
        pipes.Say(std::to_string(pid) + "\n");
        WaitForWriter(folder_ / "ready");  // the program is past its background start
        kill(pid, row.signal);
        siginfo_t info{};
        while (waitid(P_PID, static_cast<id_t>(pid), &info, row.state | WNOWAIT) != 0 &&
               errno == EINTR) {
        }
      });
      const uint16_t code = host.LoadAndExecute(script.string(), "");
      pipes.Say(std::to_string(code) + "\n" + output);
      return 0;
    })) << row.name;
    const pid_t program = static_cast<pid_t>(std::stol("0" + child.ReadLine()));
    const std::string said = child.ReadRest();
    const int status = child.Wait();
    if (program > 0) kill(-program, SIGKILL);  // what is left of its group, in any case
    EXPECT_FALSE(testing::EndedBySignal(status, SIGALRM))
        << row.name << ": the run never saw its program " << row.name;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << row.name;
    EXPECT_GT(program, 0) << row.name;
    EXPECT_EQ(said, std::to_string(row.code) + "\n") << row.name;  // no output
    if (row.group_ended) {
      EXPECT_TRUE(Ended(ReadPid(folder_ / "sleeper"))) << row.name;
    }
  }
}

// Runs with the display's signal handlers in place, as in the viewer.
class PosixProcessHostSignalTest : public PosixProcessHostTest {
 protected:
  void SetUp() override {
    PosixProcessHostTest::SetUp();
    recorder_.SaveActions();
    recorder_.Install();
  }
  void TearDown() override {
    recorder_.Restore();
    TakeBreakSignal();
    TakeEndSignal();
    PosixProcessHostTest::TearDown();
  }
  SignalRecorder recorder_;
};

// An end signal for this program while a program runs (here sent by the program itself)
// ends the run: SIGTERM to its whole group, SIGKILL after the grace to what ignores it. The
// run fails, its output is not shown, and the signal is left for the display to end on.
TEST_F(PosixProcessHostSignalTest, AnEndSignalDuringARunEndsTheRunsGroup) {
  const struct {
    const char* name;
    int signal;
    const char* before;  // before the signal is sent
    const char* after;
  } kCases[] = {
      {"sleeps", SIGTERM, "", "exec sleep 300"},
      {"hangs up", SIGHUP, "", "exec sleep 300"},
      {"quits", SIGQUIT, "", "exec sleep 300"},
      {"user signal", SIGUSR1, "", "exec sleep 300"},
      {"ignores TERM", SIGTERM, "trap '' TERM", "while :; do sleep 1; done"},
      {"stopped", SIGTERM, "", "kill -STOP $$"},
  };
  fs::current_path(folder_);
  for (const auto& row : kCases) {
    delivered_.clear();
    const std::string body =
        std::string("#!/bin/sh\necho $$ >pid\nsleep 300 & echo $! >sleeper\n") + row.before +
        "\necho output\nkill -" + std::to_string(row.signal) + " $PPID\n" + row.after + "\n";
    const fs::path script = Write("run", body);
    EXPECT_EQ(Run(script.string(), ""), PosixProcessHost::kRunCut) << row.name;
    EXPECT_EQ(PendingEndSignal(), row.signal) << row.name;
    EXPECT_EQ(TakeEndSignal(), row.signal) << row.name;
    EXPECT_TRUE(delivered_.empty()) << row.name;
    EXPECT_EQ(ProcessState(ReadPid(folder_ / "pid")), 0) << row.name;  // ended and reaped
    EXPECT_TRUE(Ended(ReadPid(folder_ / "sleeper"))) << row.name;
  }
}

// Keeps this program in the handler, every signal blocked, until the process that sent the
// signal has ended or stopped (and leaves it unreaped): this program is held busy, as a loaded
// machine may hold it, for all that the sender does meanwhile.
void HoldUntilTheSenderEnds(int, siginfo_t* info, void*) {
  const int saved_errno = errno;
  siginfo_t ended{};
  while (waitid(P_PID, static_cast<id_t>(info->si_pid), &ended, WEXITED | WSTOPPED | WNOWAIT) !=
             0 &&
         errno == EINTR) {
  }
  errno = saved_errno;
}

// An end signal that the program sends just before it ends or stops, while this program is
// held busy (SIGURG's handler above keeps it until the program has gone): the run is cut all
// the same, its output is not shown, and the signal stays recorded.
TEST_F(PosixProcessHostSignalTest, AnEndSignalSeenOnlyAfterTheProgramEndedStillCutsTheRun) {
  struct sigaction hold {};
  hold.sa_sigaction = HoldUntilTheSenderEnds;
  hold.sa_flags = SA_SIGINFO;
  sigfillset(&hold.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGURG, &hold, &before), 0);
  const struct {
    const char* name;
    const char* end;
  } kCases[] = {
      {"ends", "exit 0"},
      {"stops", "kill -STOP $$"},
  };
  fs::current_path(folder_);
  for (const auto& row : kCases) {
    delivered_.clear();
    const fs::path script =
        Write("late", std::string("#!/bin/sh\necho $$ >pid\nkill -URG $PPID\necho output\n"
                                  "kill -TERM $PPID\n") +
                          row.end + "\n");
    EXPECT_EQ(Run(script.string(), ""), PosixProcessHost::kRunCut) << row.name;
    EXPECT_EQ(TakeEndSignal(), SIGTERM) << row.name;
    EXPECT_TRUE(delivered_.empty()) << row.name;
    EXPECT_EQ(ProcessState(ReadPid(folder_ / "pid")), 0) << row.name;  // ended and reaped
  }
  sigaction(SIGURG, &before, nullptr);
}

// An end that came before the run starts nothing.
TEST_F(PosixProcessHostSignalTest, AnEndSignalBeforeARunStartsNothing) {
  const fs::path script = Write("marks", "#!/bin/sh\necho ran >\"$(dirname \"$0\")/ran\"\n");
  raise(SIGTERM);
  EXPECT_EQ(Run(script.string(), ""), PosixProcessHost::kRunCut);
  EXPECT_FALSE(fs::exists(folder_ / "ran"));
  EXPECT_EQ(TakeEndSignal(), SIGTERM);
}

// A break sent to this program during a run goes to the run's group and is not recorded
// here; the program decides what it does with it (here: ends the run itself).
TEST_F(PosixProcessHostSignalTest, ABreakDuringARunBelongsToTheProgram) {
  fs::current_path(folder_);
  const fs::path script = Write("breaks",
                                "#!/bin/sh\n"
                                "trap 'echo got the break; exit 0' INT\n"
                                "kill -INT $PPID\n"
                                "while :; do sleep 1; done\n");
  EXPECT_EQ(Run(script.string(), ""), 0);
  EXPECT_EQ(delivered_, std::vector<std::string>{"got the break\n"});
  EXPECT_FALSE(TakeBreakSignal());
  raise(SIGINT);  // after the run it is this program's break again
  EXPECT_TRUE(TakeBreakSignal());
}

// The program runs in a process group of its own, so that it can be ended whole.
TEST_F(PosixProcessHostTest, AProgramRunsInAProcessGroupOfItsOwn) {
  fs::current_path(folder_);
  const fs::path script = Write("group", "#!/bin/sh\ncut -d ' ' -f 5 /proc/$$/stat\necho $$\n");
  EXPECT_EQ(Run(script.string(), ""), 0);
  ASSERT_EQ(delivered_.size(), 1u);
  std::istringstream lines(delivered_[0]);
  std::string group;
  std::string pid;
  std::getline(lines, group);
  std::getline(lines, pid);
  EXPECT_EQ(group, pid);
  EXPECT_NE(group, std::to_string(getpgrp()));
}

TEST_F(PosixProcessHostTest, HandOverAndTakeBackCallTheGivenFunctions) {
  host_.HandOver();
  EXPECT_EQ(hand_overs_, 1);
  EXPECT_EQ(take_backs_, 0);
  host_.TakeBack();
  EXPECT_EQ(take_backs_, 1);
}

TEST_F(PosixProcessHostTest, EnvironmentBlockHoldsEntriesThenCountAndOwnPath) {
  setenv("VELT_BLOCK_MARK", "in the block", 1);
  const std::string block(host_.EnvironmentBlock());
  unsetenv("VELT_BLOCK_MARK");
  const std::string entry("VELT_BLOCK_MARK=in the block\0", 29);
  EXPECT_TRUE(block.rfind(entry, 0) == 0 || block.find('\0' + entry) != std::string::npos);
  const std::string end =
      std::string("\0\0\x01\0", 4) + fs::read_symlink("/proc/self/exe").string() + '\0';
  ASSERT_GE(block.size(), end.size());
  EXPECT_EQ(block.substr(block.size() - end.size()), end);
  EXPECT_EQ(block.find(std::string("\0\0", 2)), block.size() - end.size());  // one end marker
}

TEST_F(PosixProcessHostTest, MemoryFiguresLeaveNothingToSaveOrHandBack) {
  EXPECT_EQ(host_.FreeTableStart(), host_.HeapEnd());
  EXPECT_EQ((host_.HeapEnd() - host_.HeapUsedTop()) / 16 - 1, 0u);
  EXPECT_EQ(host_.LargestFreeBlock(), 0u);
  const uint16_t size = host_.BlockParagraphs();
  EXPECT_TRUE(host_.ResizeBlock(size));
  EXPECT_EQ(host_.BlockParagraphs(), size);
}

}  // namespace
}  // namespace velt
