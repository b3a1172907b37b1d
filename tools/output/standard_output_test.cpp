// Tests of the end of a command that writes standard output: a good stream keeps the exit
// status; a flush that fails is named with its reason, never with an errno left by something
// earlier that did not fail the stream.
#include "tools/output/standard_output.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A sink with room for `room` bytes: a write past it takes what fits, as a full disk does.
class FullSink : public std::streambuf {
 public:
  explicit FullSink(std::streamsize room) : room_(room) {}
  std::string taken;

 protected:
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    const std::streamsize take =
        std::min(count, room_ - static_cast<std::streamsize>(taken.size()));
    taken.append(bytes, static_cast<size_t>(take));
    if (take < count) errno = ENOSPC;
    return take;
  }
  int_type overflow(int_type byte) override {
    const char c = traits_type::to_char_type(byte);
    return xsputn(&c, 1) == 1 ? byte : traits_type::eof();
  }

 private:
  std::streamsize room_;
};

// A write that the sink takes only part of fails the stream with the sink's reason, at one
// byte short of the text and not when the text just fits.
TEST(StandardOutputBuffer, AShortWriteFailsWithItsReason) {
  const std::string text = "twelve bytes";
  for (const std::streamsize room : {11, 12, 13}) {
    SCOPED_TRACE(room);
    FullSink sink(room);
    StandardOutputBuffer buffer(&sink);
    std::ostream out(&buffer);
    std::ostringstream err;
    out << text;
    const bool fits = room >= static_cast<std::streamsize>(text.size());
    EXPECT_EQ(buffer.Failed(), !fits);
    EXPECT_EQ(buffer.FailureErrno(), fits ? 0 : ENOSPC);
    EXPECT_EQ(FinishStandardOutput(out, err, "dump", kExitOk), fits ? kExitOk : kExitFailure);
    EXPECT_EQ(err.str(), fits ? std::string()
                              : "forecast-data dump: cannot write standard output: " +
                                    std::string(std::strerror(ENOSPC)) + "\n");
  }
}

TEST(SystemErrorText, TheSystemsWordsOrThatItGaveNone) {
  EXPECT_EQ(SystemErrorText(0), "the system gave no reason");
  EXPECT_EQ(SystemErrorText(ENOSPC), std::strerror(ENOSPC));
}

}  // namespace
}  // namespace velt::tool
