// Tests of how inputs are named: only "-" alone is a standard stream; a file of that name is
// reached as "./-", and a word that begins with a dash is a path like any other.
#include "tools/base/input_paths.h"

#include <gtest/gtest.h>

namespace velt::tool {
namespace {

TEST(InputPaths, OnlyADashAloneIsAStandardStream) {
  const std::pair<const char*, bool> kCases[] = {
      {"-", true}, {"./-", false}, {"--", false}, {"-x", false}, {"", false}, {" -", false},
  };
  for (const auto& [path, stream] : kCases) {
    EXPECT_EQ(IsStandardStream(path), stream) << path;
    EXPECT_EQ(InputName(path), stream ? std::string("standard input") : std::string(path));
  }
}

}  // namespace
}  // namespace velt::tool
