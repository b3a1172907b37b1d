// Tests of a run's output: the tail kept at its limit and cut back to a line start, and the
// reads of a pipe to its end.
#include "platform/loader/child_output.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

namespace velt {
namespace {

TEST(OutputTail, KeepsTheLastBytesFromALineStart) {
  struct Case {
    const char* name;
    std::vector<std::string> appends;
    std::string kept;
  };
  const Case cases[] = {
      {"below the limit", {"abc"}, "abc"},
      {"at the limit", {"a\nbc"}, "a\nbc"},
      {"one over, no line end left: kept whole", {"abcde"}, "bcde"},
      {"one over, cut right after a line end", {"a\nb\ncd"}, "b\ncd"},
      {"cut inside a line: from the next line start", {"abc\nde"}, "de"},
      {"cut just before a line end", {"ab\nc\nd"}, "c\nd"},
      {"at twice the limit in one append", {"a\nbcd\nfg"}, "fg"},
      {"beyond twice the limit in one append", {"abcd\nfghi"}, "fghi"},
      {"over the limit across appends", {"ab", "c\n", "de"}, "de"},
      {"empty", {}, ""},
  };
  for (const Case& c : cases) {
    OutputTail tail(4);
    for (const std::string& bytes : c.appends) tail.Append(bytes.data(), bytes.size());
    EXPECT_EQ(tail.Take(), c.kept) << c.name;
  }
}

TEST(OutputTail, AFrontDroppedWhileAppendingStillCutsToALineStart) {
  // The second append passes twice the limit: "abcde" is dropped there, ending inside a
  // line, and the take then starts after the next line end.
  OutputTail tail(4);
  tail.Append("abcde\nfg", 8);
  tail.Append("h", 1);
  EXPECT_EQ(tail.Take(), "fgh");
}

TEST(ChildOutput, ReadsAPipeToItsEndAndDrainsWithoutWaiting) {
  std::array<int, 2> fds{};
  ASSERT_EQ(pipe2(fds.data(), O_CLOEXEC), 0);
  OutputTail tail(64);
  ASSERT_EQ(write(fds[1], "one\n", 4), 4);
  EXPECT_TRUE(ReadSome(fds[0], tail));
  ASSERT_EQ(write(fds[1], "two\n", 4), 4);
  DrainOutput(fds[0], tail);  // the write end is still open: it must not wait for more
  EXPECT_TRUE(ReadSome(fds[0], tail)) << "an open, empty non-blocking pipe";
  close(fds[1]);
  EXPECT_FALSE(ReadSome(fds[0], tail)) << "the end of the output";
  close(fds[0]);
  EXPECT_EQ(tail.Take(), "one\ntwo\n");
}

}  // namespace
}  // namespace velt
