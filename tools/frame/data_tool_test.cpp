// Tests of the data tool's dispatch: the version, help for the tool and for every command,
// unknown options of every command and unknown or missing commands as usage errors.
#include "tools/frame/data_tool.h"
#include "tests/support/tool_run.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/file_bytes.h"
#include "tools/frame/exit_codes.h"

namespace velt::tool {
namespace {

TEST(DataTool, VersionIsTheProjectVersion) {
  const ToolRun run = Tool({"--version"});
  EXPECT_EQ(run.code, kExitOk);
  EXPECT_EQ(run.out, "forecast-data 1.0.0\n");
  EXPECT_EQ(Tool({"--version", "load"}).code, kExitUsage);
}

constexpr const char* kCommands[] = {"load",       "dump",       "check",  "sample",
                                     "import-csv", "export-csv", "report", "stats"};

TEST(DataTool, EveryCommandHasHelp) {
  for (const char* command : kCommands) {
    SCOPED_TRACE(command);
    const ToolRun run = Tool({command, "--help"});
    EXPECT_EQ(run.code, kExitOk);
    EXPECT_EQ(run.out.rfind(std::string("usage: forecast-data ") + command, 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
  }
  const ToolRun run = Tool({"--help"});
  EXPECT_EQ(run.code, kExitOk);
  for (const char* command : kCommands) {
    EXPECT_NE(run.out.find(std::string("forecast-data ") + command), std::string::npos);
  }
}

TEST(DataTool, UnknownOptionsOfEveryCommandAreUsageErrors) {
  for (const char* command : kCommands) {
    SCOPED_TRACE(command);
    for (const char* option : {"--bogus", "-q"}) {
      const ToolRun run = Tool({command, option, "a", "b"});
      EXPECT_EQ(run.code, kExitUsage);
      EXPECT_NE(run.err.find(std::string("usage: forecast-data ") + command), std::string::npos)
          << run.err;
      EXPECT_EQ(run.out, "");
    }
  }
}

TEST(DataTool, UnknownOrMissingCommandsAreUsageErrors) {
  const std::vector<std::vector<std::string>> kCases = {
      {}, {"bogus"}, {"--bogus"}, {"Load"}, {"-v"},
  };
  for (const auto& args : kCases) {
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.code, kExitUsage);
    EXPECT_NE(run.err.find("usage: forecast-data COMMAND"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace velt::tool
