// Tests of the problem report at its edges: none, exactly the hundred named and one more, one
// and two counted only; a problem of the input as a whole; duplicate keys named once their
// first places are known, or without one.
#include "tools/output/problem_report.h"
#include "tests/support/text_lines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace velt::tool {
namespace {

// Builds reports by hand and compares the text Write gives for them. Written fixes the prefix to
// "pre" and shows a location as "line N", so the expected text depends only on the problems added.
// The duplicate-key test takes the steps in the order a caller needs: Add, DuplicateKeys,
// NameDuplicates, then Write.
std::string Written(const ProblemReport& report) {
  std::ostringstream err;
  report.Write(err, "pre", [](const InputProblem& p) { return "line " + std::to_string(p.line); });
  return err.str();
}

TEST(ProblemReport, TheFirstHundredAreNamedAndTheRestCounted) {
  struct Case {
    int64_t problems;
    size_t lines;
    const char* last;  // the last line written
  };
  // The line count stops growing at 101: a hundred named lines and one for the rest. So 102 and
  // 1000 problems also give 101 lines, ending with 2 and 900 more.
  const Case kCases[] = {
      {1, 1, "pre: line 1: bad 1"},
      {99, 99, "pre: line 99: bad 99"},
      {100, 100, "pre: line 100: bad 100"},
      {101, 101, "pre: 1 more problem not named (the first 100 are)"},
      {102, 101, "pre: 2 more problems not named (the first 100 are)"},
      {1000, 101, "pre: 900 more problems not named (the first 100 are)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.problems);
    ProblemReport report;
    for (int64_t i = 1; i <= c.problems; ++i) report.Add({i, 0, "bad " + std::to_string(i), {}});
    EXPECT_FALSE(report.Empty());
    EXPECT_EQ(report.Total(), c.problems);
    const std::vector<std::string> lines = Lines(Written(report));
    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_EQ(lines.back(), c.last);
    EXPECT_EQ(lines[0], "pre: line 1: bad 1");
    // lines[99] exists only from 100 problems on, and past 100 it is the last named line before
    // the count.
    if (c.problems >= 100) {
      EXPECT_EQ(lines[99], "pre: line 100: bad 100");
    }
  }
  ProblemReport none;
  EXPECT_TRUE(none.Empty());
  EXPECT_EQ(Written(none), "");
}

TEST(ProblemReport, AProblemOfTheWholeInputHasNoLocation) {
  ProblemReport report;
  report.Add({0, 0, "no records: the text is empty", {}});
  report.Add({1, 0, "first line", {}});
  EXPECT_EQ(Written(report), "pre: no records: the text is empty\npre: line 1: first line\n");
}

TEST(ProblemReport, DuplicateKeysAreNamedWithTheirFirstPlaces) {
  ProblemReport report;
  report.Add({3, 0, {}, "ABC   930326"});
  report.Add({4, 0, "a short line", {}});
  report.Add({5, 0, {}, "DEF   930326"});
  report.Add({6, 0, {}, "ABC   930326"});
  using Places = std::map<std::string, int64_t, std::less<>>;
  EXPECT_EQ(report.DuplicateKeys(), (Places{{"ABC   930326", 0}, {"DEF   930326", 0}}));
  // DEF's first place was not found.
  report.NameDuplicates({{"ABC   930326", 1}}, [](const std::string& key, int64_t first) {
    return key + " first " + std::to_string(first);
  });
  EXPECT_EQ(Written(report),
            "pre: line 3: ABC   930326 first 1\n"
            "pre: line 4: a short line\n"
            "pre: line 5: DEF   930326 first 0\n"
            "pre: line 6: ABC   930326 first 1\n");
}

TEST(ProblemReport, OnlyTheNamedDuplicatesAreLookedFor) {
  ProblemReport report;
  for (int64_t i = 1; i <= 100; ++i) report.Add({i, 0, "bad", {}});
  // The hundred before it fill the list, so this key is dropped with its problem and only the
  // total moves.
  report.Add({101, 0, {}, "ABC   930326"});  // only counted
  EXPECT_TRUE(report.DuplicateKeys().empty());
  EXPECT_EQ(report.Total(), 101);
}

}  // namespace
}  // namespace velt::tool
