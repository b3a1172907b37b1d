// Tests of the signal rules: the rule of every signal, checked against what each signal's
// default action does to a child process; the recording handlers for every break, resize
// and end signal, the ignored ones, and the actions put back; and the break sent on to an
// outside program's process group while it runs.
#include "platform/signals/signal_rules.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

namespace velt {
namespace {

// The C library keeps the numbers between 31 and SIGRTMIN for itself.
bool IsUsable(int number) { return number <= 31 || number >= SIGRTMIN; }

TEST(RuleOf, NamedSignals) {
  const std::pair<int, SignalRule> kCases[] = {
      {SIGINT, SignalRule::kBreak},
      {SIGWINCH, SignalRule::kResize},
      // Synchronous faults and the abort.
      {SIGBUS, SignalRule::kFault},
      {SIGSEGV, SignalRule::kFault},
      {SIGFPE, SignalRule::kFault},
      {SIGILL, SignalRule::kFault},
      {SIGABRT, SignalRule::kFault},
      // A failed write reports the error instead.
      {SIGPIPE, SignalRule::kIgnored},
      {SIGXFSZ, SignalRule::kIgnored},
      // Everything else whose default action ends the process.
      {SIGHUP, SignalRule::kEnd},
      {SIGQUIT, SignalRule::kEnd},
      {SIGTERM, SignalRule::kEnd},
      {SIGUSR1, SignalRule::kEnd},
      {SIGUSR2, SignalRule::kEnd},
      {SIGALRM, SignalRule::kEnd},
      {SIGVTALRM, SignalRule::kEnd},
      {SIGPROF, SignalRule::kEnd},
      {SIGIO, SignalRule::kEnd},
      {SIGPOLL, SignalRule::kEnd},
      {SIGPWR, SignalRule::kEnd},
      {SIGXCPU, SignalRule::kEnd},
      {SIGSYS, SignalRule::kEnd},
      {SIGTRAP, SignalRule::kEnd},
      {SIGSTKFLT, SignalRule::kEnd},
      {SIGRTMIN, SignalRule::kEnd},
      {SIGRTMIN + 1, SignalRule::kEnd},
      {SIGRTMAX, SignalRule::kEnd},
      // Those that cannot be caught, job control, and those ignored by default.
      {SIGKILL, SignalRule::kLeftAlone},
      {SIGSTOP, SignalRule::kLeftAlone},
      {SIGTSTP, SignalRule::kLeftAlone},
      {SIGTTIN, SignalRule::kLeftAlone},
      {SIGTTOU, SignalRule::kLeftAlone},
      {SIGCONT, SignalRule::kLeftAlone},
      {SIGCHLD, SignalRule::kLeftAlone},
      {SIGURG, SignalRule::kLeftAlone},
      // The C library's own, and numbers that are no signal.
      {SIGRTMIN - 1, SignalRule::kLeftAlone},
      {0, SignalRule::kLeftAlone},
      {-1, SignalRule::kLeftAlone},
      {SIGRTMAX + 1, SignalRule::kLeftAlone},
  };
  for (const auto& [number, rule] : kCases) EXPECT_EQ(RuleOf(number), rule) << number;
}

TEST(SignalsWithRule, ListsEachRuleInOrder) {
  EXPECT_EQ(SignalsWithRule(SignalRule::kBreak), std::vector<int>{SIGINT});
  EXPECT_EQ(SignalsWithRule(SignalRule::kIgnored), (std::vector<int>{SIGPIPE, SIGXFSZ}));
  const std::vector<int> ends = SignalsWithRule(SignalRule::kEnd);
  EXPECT_EQ(ends.size(), 14u + static_cast<size_t>(SIGRTMAX - SIGRTMIN + 1));
  EXPECT_TRUE(std::is_sorted(ends.begin(), ends.end()));
  EXPECT_EQ(ends.back(), SIGRTMAX);
}

// Whether a child process with the default action of `number` is ended when it raises it
// (false when it survives it or is stopped by it). No core file is written.
bool EndsByDefault(int number) {
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_DUMPABLE, 0);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
    sigset_t all;
    sigemptyset(&all);
    sigprocmask(SIG_SETMASK, &all, nullptr);
    raise(number);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, WUNTRACED);
  if (WIFSTOPPED(status)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
  }
  return WIFSIGNALED(status) && WTERMSIG(status) == number;
}

// Every signal that would end the program is caught or ignored: none is left to end it with
// the terminal still taken, whatever the table above says.
TEST(RuleOf, EverySignalThatEndsByDefaultHasARule) {
  for (int number = 1; number <= SIGRTMAX; ++number) {
    if (!IsUsable(number) || number == SIGKILL) continue;
    const SignalRule rule = RuleOf(number);
    const bool handled = rule == SignalRule::kBreak || rule == SignalRule::kEnd ||
                         rule == SignalRule::kFault || rule == SignalRule::kIgnored;
    EXPECT_EQ(handled, EndsByDefault(number)) << "signal " << number;
  }
}

class SignalRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recorder_.SaveActions();
    recorder_.Install();
  }
  void TearDown() override {
    recorder_.Restore();
    TakeBreakSignal();
    TakeResizeSignal();
    TakeEndSignal();
  }
  SignalRecorder recorder_;
};

TEST_F(SignalRecorderTest, RecordsEveryEndSignalByNumber) {
  for (int number : SignalsWithRule(SignalRule::kEnd)) {
    raise(number);
    EXPECT_EQ(PendingEndSignal(), number);
    EXPECT_TRUE(AnySignalRecorded());
    EXPECT_EQ(TakeEndSignal(), number);
    EXPECT_EQ(PendingEndSignal(), 0);
  }
  EXPECT_FALSE(AnySignalRecorded());
}

TEST_F(SignalRecorderTest, RecordsTheBreakAndTheResizeApart) {
  raise(SIGINT);
  EXPECT_EQ(PendingEndSignal(), 0);
  EXPECT_FALSE(TakeResizeSignal());
  EXPECT_TRUE(TakeBreakSignal());
  EXPECT_FALSE(TakeBreakSignal());
  raise(SIGWINCH);
  EXPECT_FALSE(TakeBreakSignal());
  EXPECT_TRUE(TakeResizeSignal());
  EXPECT_FALSE(AnySignalRecorded());
}

TEST_F(SignalRecorderTest, IgnoresPipeAndFileSize) {
  raise(SIGPIPE);
  raise(SIGXFSZ);
  EXPECT_FALSE(AnySignalRecorded());  // and still here
}

TEST_F(SignalRecorderTest, InstallForgetsWhatCameBefore) {
  raise(SIGUSR1);
  raise(SIGINT);
  recorder_.Install();
  EXPECT_FALSE(AnySignalRecorded());
}

// An action as the tests compare it: the handler, the flags a caller chooses (the C library
// adds one of its own) and the signals blocked while the handler runs.
struct Action {
  void (*handler)(int) = SIG_DFL;
  int flags = 0;
  std::vector<int> blocked;
  bool operator==(const Action&) const = default;
};

void PrintTo(const Action& action, std::ostream* out) {
  *out << "{handler " << reinterpret_cast<void*>(action.handler) << ", flags " << std::hex
       << action.flags << std::dec << ", blocked";
  for (int number : action.blocked) *out << ' ' << number;
  *out << '}';
}

constexpr int kChosenFlags = SA_RESTART | SA_SIGINFO | SA_NODEFER | SA_ONSTACK | SA_NOCLDSTOP;

// Every number whose action can be set: the usable ones but SIGKILL and SIGSTOP.
std::vector<int> SettableSignals() {
  std::vector<int> numbers;
  for (int number = 1; number <= SIGRTMAX; ++number) {
    if (IsUsable(number) && number != SIGKILL && number != SIGSTOP) numbers.push_back(number);
  }
  return numbers;
}

Action ActionOf(int number) {
  struct sigaction now {};
  sigaction(number, nullptr, &now);
  Action action{now.sa_handler, now.sa_flags & kChosenFlags, {}};
  for (int other : SettableSignals()) {
    if (sigismember(&now.sa_mask, other) == 1) action.blocked.push_back(other);
  }
  return action;
}

void SetAction(int number, const Action& action) {
  struct sigaction wanted {};
  wanted.sa_handler = action.handler;
  wanted.sa_flags = action.flags;
  sigemptyset(&wanted.sa_mask);
  for (int other : action.blocked) sigaddset(&wanted.sa_mask, other);
  ASSERT_EQ(sigaction(number, &wanted, nullptr), 0) << number;
}

// Handlers that are only ever compared, never run.
void FirstMark(int) {}
void SecondMark(int) {}
void ThirdMark(int) {}

// The actions a test sets, each different from the others and from the recorder's.
const Action kIgnore{SIG_IGN, 0, {}};
const Action kDefault{SIG_DFL, 0, {}};
const Action kFirst{FirstMark, SA_RESTART, {SIGUSR1}};
const Action kSecond{SecondMark, SA_NODEFER | SA_ONSTACK, {SIGWINCH, SIGRTMIN + 2}};
const Action kThird{ThirdMark, 0, {}};  // what a library in between (curses) would put in

// The actions of every settable signal, and back again when the object goes.
class ActionsKept {
 public:
  ActionsKept() {
    for (int number : SettableSignals()) {
      struct sigaction action {};
      sigaction(number, nullptr, &action);
      kept_.emplace_back(number, action);
    }
  }
  ~ActionsKept() {
    for (const auto& [number, action] : kept_) sigaction(number, &action, nullptr);
  }

 private:
  std::vector<std::pair<int, struct sigaction>> kept_;
};

// The signals whose actions the recorder saves and puts back: those it installs something
// for. The others (left alone, faults) it must not touch at all.
bool RecorderSets(int number) {
  const SignalRule rule = RuleOf(number);
  return rule == SignalRule::kBreak || rule == SignalRule::kResize || rule == SignalRule::kEnd ||
         rule == SignalRule::kIgnored;
}

// Restore puts back exactly the actions in place at SaveActions, whatever was installed since
// (by a library in between, then by Install), for every signal the recorder sets, each with
// its own handler, flags and mask; every other signal keeps its action throughout; and the
// actions are put back once: a second Restore puts nothing back.
TEST(SignalRecorder, RestorePutsBackEveryActionOfBeforeAndTouchesNoOther) {
  const ActionsKept test_process_actions;
  const Action kKinds[] = {kIgnore, kDefault, kFirst, kSecond};
  // The action of the signal at `index` of SettableSignals() before the recorder saves.
  const struct {
    const char* name;
    std::function<Action(size_t index)> before;
  } kCases[] = {
      {"all ignored", [&](size_t) { return kIgnore; }},
      {"all default", [&](size_t) { return kDefault; }},
      {"all one handler", [&](size_t) { return kFirst; }},
      {"each its own", [&](size_t index) { return kKinds[index % 4]; }},
      {"each its own, shifted", [&](size_t index) { return kKinds[(index + 1) % 4]; }},
      {"each its own, backwards", [&](size_t index) { return kKinds[3 - index % 4]; }},
  };
  const std::vector<int> numbers = SettableSignals();
  size_t set_by_recorder = 0;
  for (int number : numbers) {
    if (RecorderSets(number)) ++set_by_recorder;
  }
  ASSERT_GT(set_by_recorder, 30u);  // the real-time signals among them
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<Action> before;
    for (size_t i = 0; i < numbers.size(); ++i) {
      // SIGCHLD stays as it is: ignoring it would reap the children of other tests.
      if (numbers[i] != SIGCHLD) SetAction(numbers[i], c.before(i));
      before.push_back(ActionOf(numbers[i]));
    }
    SignalRecorder recorder;
    recorder.SaveActions();
    for (int number : numbers) {
      if (RecorderSets(number)) SetAction(number, kThird);
    }
    recorder.Install();
    for (size_t i = 0; i < numbers.size(); ++i) {
      if (!RecorderSets(numbers[i])) {
        EXPECT_EQ(ActionOf(numbers[i]), before[i]) << "signal " << numbers[i];
      }
    }
    recorder.Restore();
    for (size_t i = 0; i < numbers.size(); ++i) {
      EXPECT_EQ(ActionOf(numbers[i]), before[i]) << "signal " << numbers[i];
    }
    SetAction(SIGTERM, kThird);
    recorder.Restore();
    EXPECT_EQ(ActionOf(SIGTERM), kThird);
  }
}

// A signal the recorder never sets (the faults, those left alone) keeps what another part of
// the program gave it after SaveActions: Restore puts back only what Install changed.
TEST(SignalRecorder, RestoreLeavesTheActionsOfSignalsItNeverSet) {
  const ActionsKept test_process_actions;
  std::vector<int> others;
  for (int number : SettableSignals()) {
    if (!RecorderSets(number) && number != SIGCHLD) others.push_back(number);
  }
  ASSERT_FALSE(others.empty());
  SignalRecorder recorder;
  recorder.SaveActions();
  recorder.Install();
  for (int number : others) SetAction(number, kThird);
  recorder.Restore();
  for (int number : others) EXPECT_EQ(ActionOf(number), kThird) << "signal " << number;
}

// While a program runs SIGCHLD is caught, stops reported too, and after the run it has the
// action of before again, whatever that was; no other action is touched.
TEST(ChildRunSignals, PutsTheChildSignalsActionOfBeforeBack) {
  const ActionsKept test_process_actions;
  const Action kCases[] = {
      kDefault,
      kFirst,
      kSecond,
      {FirstMark, SA_NOCLDSTOP | SA_RESTART, {SIGTERM}},
  };
  std::vector<int> others = SettableSignals();
  std::erase(others, SIGCHLD);
  for (const Action& before : kCases) {
    SCOPED_TRACE(before.flags);
    SetAction(SIGCHLD, before);
    const Action kept = ActionOf(SIGCHLD);
    std::vector<Action> others_before;
    others_before.reserve(others.size());
    for (int number : others) others_before.push_back(ActionOf(number));
    const auto expect_others_untouched = [&] {
      for (size_t i = 0; i < others.size(); ++i) {
        EXPECT_EQ(ActionOf(others[i]), others_before[i]) << "signal " << others[i];
      }
    };
    {
      ChildRunSignals run(getpid());
      struct sigaction during {};
      sigaction(SIGCHLD, nullptr, &during);
      EXPECT_NE(during.sa_handler, SIG_DFL);
      EXPECT_NE(during.sa_handler, before.handler);
      EXPECT_EQ(during.sa_flags & SA_NOCLDSTOP, 0);
      expect_others_untouched();
    }
    EXPECT_EQ(ActionOf(SIGCHLD), kept);
    struct sigaction after {};
    sigaction(SIGCHLD, nullptr, &after);
    EXPECT_EQ(after.sa_flags & SA_NOCLDSTOP, before.flags & SA_NOCLDSTOP);
    expect_others_untouched();
  }
}

// Each SIGCHLD handled during a run moves the count by one, so a wait can tell that one came;
// outside a run the count stays where it is.
TEST(ChildRunSignals, CountsEachChildSignalOfTheRun) {
  const ActionsKept test_process_actions;
  SetAction(SIGCHLD, kDefault);
  unsigned count = ChildSignalCount();
  {
    ChildRunSignals run(getpid());
    EXPECT_EQ(ChildSignalCount(), count);
    for (int i = 1; i <= 2; ++i) {
      raise(SIGCHLD);
      EXPECT_EQ(ChildSignalCount(), count + 1) << i;
      count = ChildSignalCount();
    }
  }
  raise(SIGCHLD);  // ignored by default
  EXPECT_EQ(ChildSignalCount(), count);
}

TEST(RecordedSignals, HoldsTheBreakTheResizeAndTheEndsOnly) {
  const sigset_t set = RecordedSignals();
  for (int number = 1; number <= SIGRTMAX; ++number) {
    if (!IsUsable(number)) continue;
    const SignalRule rule = RuleOf(number);
    const bool recorded =
        rule == SignalRule::kBreak || rule == SignalRule::kResize || rule == SignalRule::kEnd;
    EXPECT_EQ(sigismember(&set, number) == 1, recorded) << number;
  }
}

// A child in a process group of its own, waiting for signals with their default actions;
// it has reset them when this returns.
pid_t StartGroupLeader() {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    signal(SIGINT, SIG_DFL);  // not the handlers this test installed
    signal(SIGTERM, SIG_DFL);
    close(ready[1]);
    for (;;) pause();
  }
  setpgid(pid, pid);  // both sides, so the group exists whichever runs first
  close(ready[1]);
  char byte = 0;
  while (read(ready[0], &byte, 1) < 0 && errno == EINTR) {
  }
  close(ready[0]);  // the end of the pipe: the child has closed its copy
  return pid;
}

TEST_F(SignalRecorderTest, ABreakDuringARunGoesToTheRunsGroup) {
  const pid_t child = StartGroupLeader();
  {
    ChildRunSignals run(child);
    raise(SIGINT);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_FALSE(TakeBreakSignal());
  // After the run the break is this program's again.
  raise(SIGINT);
  EXPECT_TRUE(TakeBreakSignal());
}

TEST_F(SignalRecorderTest, EndSignalsDuringARunStayThisProgramsAndChildSignalIsCaught) {
  const pid_t child = StartGroupLeader();
  {
    ChildRunSignals run(child);
    struct sigaction during {};
    sigaction(SIGCHLD, nullptr, &during);
    EXPECT_NE(during.sa_handler, SIG_DFL);
    EXPECT_EQ(during.sa_flags & SA_NOCLDSTOP, 0);
    raise(SIGTERM);
  }
  EXPECT_EQ(TakeEndSignal(), SIGTERM);
  struct sigaction after {};
  sigaction(SIGCHLD, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_DFL);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
}

}  // namespace
}  // namespace velt
