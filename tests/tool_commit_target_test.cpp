// Tests that a writing command whose new target stands has succeeded, whatever signal comes
// after: each of the six writing commands runs in a child of its own with the tool's signal
// handlers in place, and the signal is raised from inside at the first write of its summary
// line, which comes only after the commit. The child's exit status is the run's.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "platform/files/temporary_cleanup.h"
#include "tests/support/forked_child.h"
#include "tests/support/issue_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_run.h"
#include "tools/base/exit_codes.h"
#include "tools/frame/data_tool.h"

namespace velt::tool {
namespace {

using velt::testing::ForkedChild;

// A standard output that raises `number` at its first write, then takes the bytes.
class RaisingOutput : public std::streambuf {
 public:
  explicit RaisingOutput(int number) : number_(number) {}

 protected:
  int_type overflow(int_type byte) override {
    Raise();
    return traits_type::not_eof(byte);
  }
  std::streamsize xsputn(const char*, std::streamsize count) override {
    Raise();
    return count;
  }

 private:
  void Raise() {
    if (raised_) return;
    raised_ = true;
    raise(number_);
  }
  int number_;
  bool raised_ = false;
};

class CommitTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(MakeIssueFiles(files_, &error)) << error;
  }
  // The wait status of `args` run with `number` raised at its summary's first write.
  int StatusOf(const std::vector<std::string>& args, int number) {
    ForkedChild child;
    if (!child.Start([&](const velt::testing::ChildPipes&) {
          RemoveTemporariesOnEndSignals();
          RaisingOutput buffer(number);
          std::ostream out(&buffer);
          std::ostringstream err;
          return RunDataTool(args, out, err);
        })) {
      return -1;
    }
    return child.Wait();
  }
  const IssueFiles files_{"velt-commit-"};
  const std::string& data_ = files_.data;
  const std::string& target_ = files_.target;
};

TEST_F(CommitTargetTest, NoSignalAfterTheCommitTurnsItIntoAFailure) {
  for (const auto& args : WritingRuns(files_)) {
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
      SCOPED_TRACE(args[0] + " " + std::to_string(number));
      std::filesystem::remove_all(target_);
      const int status = StatusOf(args, number);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kExitOk) << status;
      EXPECT_TRUE(std::filesystem::exists(target_));
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files_.folder.Path()),
                              std::filesystem::directory_iterator()),
                4)
          << "a temporary left beside the target";
    }
  }
}

// Before the commit a signal still ends the run and leaves nothing: raised at the first
// write of a command whose whole output is its standard output.
TEST_F(CommitTargetTest, ASignalBeforeTheCommitStillEndsTheRun) {
  for (const int number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(number);
    EXPECT_TRUE(velt::testing::EndedBySignal(StatusOf({"check", data_}, number), number));
  }
}

}  // namespace
}  // namespace velt::tool
