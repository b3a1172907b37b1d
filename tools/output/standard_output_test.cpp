// Tests of the end of a command that writes standard output: a good stream keeps the exit
// status; a flush that fails is named with its reason, never with an errno left by something
// earlier that did not fail the stream.
#include "tools/output/standard_output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "tools/base/exit_codes.h"

namespace velt::tool {
namespace {

// A stream buffer whose flush fails without the system saying why.
class FailingFlush : public std::streambuf {
 protected:
  int sync() override { return -1; }
};

TEST(FinishStandardOutput, AGoodStreamKeepsTheExitStatus) {
  for (const int code : {kExitOk, kExitFailure}) {
    std::ostringstream out, err;
    out << "written";
    errno = EACCES;  // left by an earlier call that failed nothing here
    EXPECT_EQ(FinishStandardOutput(out, err, "dump", code), code);
    EXPECT_EQ(err.str(), "");
  }
}

TEST(FinishStandardOutput, AFailedFlushIsNamedWithItsOwnReason) {
  FailingFlush buffer;
  std::ostream out(&buffer);
  std::ostringstream err;
  errno = EACCES;
  EXPECT_EQ(FinishStandardOutput(out, err, "dump", kExitOk), kExitFailure);
  EXPECT_EQ(err.str(),
            "forecast-data dump: cannot write standard output: the system gave no reason\n");
}

// A stream buffer whose flush fails as a pipe without a reader does.
class BrokenPipe : public std::streambuf {
 protected:
  int sync() override {
    errno = EPIPE;
    return -1;
  }
};

// A reader gone is no failure once the command's own target stands (what it wrote to
// standard output was only its account); before that it is.
TEST(FinishStandardOutput, ABrokenPipeFailsACommandWhoseTargetDoesNotStand) {
  for (const bool committed : {false, true}) {
    SCOPED_TRACE(committed);
    BrokenPipe buffer;
    std::ostream out(&buffer);
    std::ostringstream err;
    const int code = FinishStandardOutput(out, err, "check", kExitOk, committed);
    if (committed) {
      EXPECT_EQ(code, kExitOk);
      EXPECT_EQ(err.str(), "");
    } else {
      EXPECT_EQ(code, kExitFailure);
      EXPECT_EQ(err.str(), std::string("forecast-data check: cannot write standard output: ") +
                               std::strerror(EPIPE) + "\n");
    }
  }
}

TEST(SystemErrorText, TheSystemsWordsOrThatItGaveNone) {
  EXPECT_EQ(SystemErrorText(0), "the system gave no reason");
  EXPECT_EQ(SystemErrorText(ENOSPC), std::strerror(ENOSPC));
}

}  // namespace
}  // namespace velt::tool
