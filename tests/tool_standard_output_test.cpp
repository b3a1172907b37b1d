// Tests of the data tool's standard output as a shell gives it, the real program run with its
// descriptor 1 made by the test: a pipe whose reader is gone before the run starts (as in
// `forecast-data load i.txt t | true` when true has ended) fails no command whose new target
// stands, and still ends one that only writes to it; standard output appended to the input
// text (`load i.txt o.OPT >> i.txt`) is refused before anything is read or written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/issue_files.h"

namespace velt::tool {
namespace {

std::string ToolPath() {
  const char* build = std::getenv("VELT_BUILD_DIR");
  return std::string(build != nullptr ? build : ".") + "/forecast-data";
}

struct Ended {
  int status = -1;
  std::string err;
};

// Runs the tool with `args`, its standard output on `out` and its standard error in a file.
Ended RunTool(const std::vector<std::string>& args, int out, const std::string& err_path) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    signal(SIGPIPE, SIG_DFL);
    std::vector<char*> argv;
    const std::string tool = ToolPath();
    argv.push_back(const_cast<char*>(tool.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(tool.c_str(), argv.data());
    _exit(127);
  }
  Ended ended;
  waitpid(pid, &ended.status, 0);
  std::string error;
  ReadWholeFile(err_path, &ended.err, &error);
  return ended;
}

class ToolStandardOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(MakeIssueFiles(files_, &error)) << error;
  }
  // A pipe's writing end whose reader has gone.
  static int PipeWithoutReader() {
    int ends[2];
    if (pipe(ends) != 0) return -1;
    close(ends[0]);
    return ends[1];
  }
  const IssueFiles files_{"velt-tool-out-"};
  const velt::testing::TempFolder& folder_ = files_.folder;
  const std::string& text_ = files_.text;
  const std::string& csv_ = files_.csv;
  const std::string& data_ = files_.data;
  const std::string& target_ = files_.target;
  const std::string err_ = folder_ / "err";
};

TEST_F(ToolStandardOutputTest, AReaderGoneFailsNoCommandWhoseTargetStands) {
  for (const auto& args : WritingRuns(files_)) {
    SCOPED_TRACE(args[0]);
    std::filesystem::remove_all(target_);
    const int out = PipeWithoutReader();
    ASSERT_GE(out, 0);
    const Ended ended = RunTool(args, out, err_);
    close(out);
    EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0)
        << ended.status << " " << ended.err;
    EXPECT_EQ(ended.err, "");
    EXPECT_TRUE(std::filesystem::exists(target_));
  }
  // A command whose output is all it does still ends by the signal: its output is lost.
  const int out = PipeWithoutReader();
  const Ended check = RunTool({"check", data_}, out, err_);
  close(out);
  EXPECT_TRUE(WIFSIGNALED(check.status) && WTERMSIG(check.status) == SIGPIPE) << check.status;
}

TEST_F(ToolStandardOutputTest, StandardOutputAppendedToTheInputIsRefused) {
  for (const auto& [command, input] :
       std::vector<std::pair<std::string, std::string>>{{"load", text_}, {"import-csv", csv_}}) {
    SCOPED_TRACE(command);
    std::string before, error;
    ASSERT_TRUE(ReadWholeFile(input, &before, &error)) << error;
    const int appended = open(input.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(appended, 0);
    const Ended refused = RunTool({command, input, target_}, appended, err_);
    close(appended);
    EXPECT_TRUE(WIFEXITED(refused.status) && WEXITSTATUS(refused.status) == 1) << refused.status;
    EXPECT_EQ(refused.err, "forecast-data " + command + ": " + input +
                               ": is the same file as standard output; nothing is read or "
                               "written\n");
    std::string after;
    ASSERT_TRUE(ReadWholeFile(input, &after, &error)) << error;
    EXPECT_EQ(after, before);
    EXPECT_FALSE(std::filesystem::exists(target_));
    // Appended to another file, the summary goes there.
    const std::string other = folder_ / "other";
    const int elsewhere = open(other.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    EXPECT_EQ(RunTool({command, input, target_}, elsewhere, err_).status, 0);
    close(elsewhere);
    std::string summary;
    ASSERT_TRUE(ReadWholeFile(other, &summary, &error)) << error;
    EXPECT_NE(summary.find(" written to " + target_), std::string::npos) << summary;
    std::filesystem::remove(target_);
    std::filesystem::remove(other);
  }
}

}  // namespace
}  // namespace velt::tool
