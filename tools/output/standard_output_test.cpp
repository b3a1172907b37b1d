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

TEST(SystemErrorText, TheSystemsWordsOrThatItGaveNone) {
  EXPECT_EQ(SystemErrorText(0), "the system gave no reason");
  EXPECT_EQ(SystemErrorText(ENOSPC), std::strerror(ENOSPC));
}

}  // namespace
}  // namespace velt::tool
