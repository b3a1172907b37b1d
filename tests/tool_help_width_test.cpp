// Tests of the help's width: every line of the tool's --help and of each command's help
// within 80 columns, the tool's list naming every command, help and version, and the usage
// line broken before an option exactly where it would pass the width.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/tool_run.h"
#include "tools/base/exit_codes.h"
#include "tools/command_table.h"
#include "tools/frame/command_line.h"

namespace velt::tool {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(HelpWidth, EveryLineOfEveryHelpFitsIn80Columns) {
  std::vector<std::vector<std::string>> asks = {{"--help"}, {"help"}, {"-h"}};
  for (const CommandRow* command : CommandTable()) {
    asks.push_back({"help", std::string(command->name)});
    asks.push_back({std::string(command->name), "--help"});
  }
  for (const auto& ask : asks) {
    const ToolRun run = Tool(ask);
    ASSERT_EQ(run.code, kExitOk) << ask[0] << ' ' << ask.back() << run.err;
    ASSERT_FALSE(run.out.empty()) << ask[0];
    for (const std::string& line : Lines(run.out)) {
      EXPECT_LE(line.size(), kHelpWidth) << ask[0] << ' ' << ask.back() << ": " << line;
      for (const char c : line) EXPECT_TRUE(c >= ' ' && c <= '~') << line;  // one byte a column
    }
  }
}

TEST(HelpWidth, TheToolsListNamesEveryCommandHelpAndVersion) {
  const std::string out = Tool({"--help"}).out;
  std::vector<std::string> names = {"help", "version"};
  for (const CommandRow* command : CommandTable()) names.emplace_back(command->name);
  for (const std::string& name : names) {
    const bool listed = out.find("\n  forecast-data " + name + ' ') != std::string::npos ||
                        out.find("\n  forecast-data " + name + '\n') != std::string::npos;
    EXPECT_TRUE(listed) << name << " is not listed:\n" << out;
  }
}

constexpr OptionRow kOptions[] = {
    FlagOption("quiet"),
    CountOption("weeks", "W", 1, 9, "a count"),
    TextOption("title", "T"),
};
constexpr CommandRow kRow = {.name = "try", .operands = "FILE", .options = kOptions};

// The one-line form ends at column 80 exactly when it starts at `fits`: one column further
// right, its last option goes to a second line, indented under the operands.
TEST(HelpWidth, TheUsageLineBreaksBeforeAnOptionWhereItWouldPass80) {
  const std::string line = UsageLine(kRow);
  ASSERT_LT(line.size(), kHelpWidth);
  const size_t fits = kHelpWidth - line.size();
  const std::string indent(fits + 1 + std::string("forecast-data try ").size(), ' ');
  struct Case {
    size_t column;
    std::string wrapped;
  };
  const Case cases[] = {
      {fits - 1, line},
      {fits, line},
      {fits + 1, "forecast-data try FILE [--quiet] [--weeks W]\n" + indent + "[--title T]"},
  };
  for (const Case& c : cases) {
    const std::string got = WrappedUsageLine(kRow, c.column);
    EXPECT_EQ(got, c.wrapped) << c.column;
    const std::vector<std::string> lines = Lines(got);
    EXPECT_LE(c.column + lines.front().size(), kHelpWidth) << c.column;
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_LE(lines[i].size(), kHelpWidth);
  }
}

}  // namespace
}  // namespace velt::tool
