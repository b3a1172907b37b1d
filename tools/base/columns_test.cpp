// Tests of the column padding: a text shorter than its column, as wide as it, one byte
// wider, and an empty one, aligned either way.
#include "tools/base/columns.h"

#include <gtest/gtest.h>

namespace velt::tool {
namespace {

TEST(Columns, PadsUpToTheWidthAndNeverCuts) {
  struct Case {
    const char* text;
    size_t width;
    const char* right;
    const char* left;
  };
  const Case kCases[] = {
      {"42", 5, "   42", "42   "},
      {"1234", 5, " 1234", "1234 "},      // one short of the width
      {"12345", 5, "12345", "12345"},     // at the width
      {"123456", 5, "123456", "123456"},  // past it: whole, never cut
      {"", 3, "   ", "   "},
      {"", 0, "", ""},
      {"x", 0, "x", "x"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
    EXPECT_EQ(RightAligned(c.text, c.width), c.right);
    EXPECT_EQ(LeftAligned(c.text, c.width), c.left);
  }
}

}  // namespace
}  // namespace velt::tool
