// Tests of the terminfo entry's text rules that need no terminal: padding marks taken out of a
// capability's text and everything else kept.
#include "platform/terminal/terminfo_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace velt {
namespace {

struct PaddingCase {
  const char* text;
  const char* without;
};

TEST(TerminfoEntry, WithoutPaddingDropsOnlyClosedMarks) {
  const PaddingCase kCases[] = {
      {"", ""},
      {"\x1b[H", "\x1b[H"},
      {"\x1b[H$<5>", "\x1b[H"},
      {"$<5>\x1b[J", "\x1b[J"},
      {"a$<2*/>b$<3>c", "abc"},
      {"$<>", ""},
      {"$<5", "$<5"},  // not closed: kept
      {"$5>", "$5>"},  // no '<' after the '$': kept
      {"a$", "a$"},    // a '$' at the end
      {"$$<1>", "$"},  // the mark starts at the second '$'
      {"x$<1>$<2>y", "xy"},
  };
  for (const PaddingCase& c : kCases) {
    EXPECT_EQ(WithoutPadding(c.text), c.without) << ::testing::PrintToString(std::string(c.text));
  }
}

}  // namespace
}  // namespace velt
