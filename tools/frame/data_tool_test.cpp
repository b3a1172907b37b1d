// Tests of the data tool's dispatch: the version, help for the tool and for every command,
// unknown options of every command and unknown or missing commands as usage errors.
#include "tools/frame/data_tool.h"
#include "tests/support/tool_run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string_view>
#include <vector>

#include "tests/support/temp_folder.h"

#include "app/product_settings.h"
#include "tests/support/file_bytes.h"
#include "tools/command_table.h"
#include "tools/frame/command_line.h"
#include "tools/frame/exit_codes.h"

namespace velt::tool {
namespace {

// The version, then the copyright line naming the publisher, then where the licence stands
// (the package test holds the last two against the package's copyright file).
TEST(DataTool, VersionSaysTheVersionCopyrightAndLicence) {
  const ToolRun run = Tool({"--version"});
  EXPECT_EQ(run.code, kExitOk);
  EXPECT_EQ(run.err, "");
  std::istringstream lines(run.out);
  std::string version, copyright, licence, more;
  ASSERT_TRUE(std::getline(lines, version) && std::getline(lines, copyright) &&
              std::getline(lines, licence))
      << run.out;
  EXPECT_FALSE(std::getline(lines, more)) << run.out;
  EXPECT_EQ(version, "forecast-data 1.0.0");
  EXPECT_EQ(copyright, "Copyright (C) 2026 " + std::string(settings::kPublisherName));
  // None granted yet, or the one chosen later.
  EXPECT_TRUE(licence.starts_with("No licence has been granted yet") ||
              licence.starts_with("Licensed under "))
      << licence;
  EXPECT_EQ(Tool({"--version", "load"}).code, kExitUsage);
}

// Every command of the table, as typed.
std::vector<std::string> Commands() {
  std::vector<std::string> names;
  for (const CommandRow* command : CommandTable()) names.emplace_back(command->name);
  return names;
}

TEST(DataTool, EveryCommandHasHelp) {
  for (const std::string& command : Commands()) {
    SCOPED_TRACE(command);
    const ToolRun run = Tool({command, "--help"});
    EXPECT_EQ(run.code, kExitOk);
    EXPECT_EQ(run.out.rfind(std::string("usage: forecast-data ") + command, 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
  }
  const ToolRun run = Tool({"--help"});
  EXPECT_EQ(run.code, kExitOk);
  for (const std::string& command : Commands()) {
    EXPECT_NE(run.out.find(std::string("forecast-data ") + command), std::string::npos);
  }
}

TEST(DataTool, UnknownOptionsOfEveryCommandAreUsageErrors) {
  for (const std::string& command : Commands()) {
    SCOPED_TRACE(command);
    for (const char* option : {"--bogus", "-z"}) {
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

// A word typed wrong is named with the nearest known one; a word near none is named alone.
TEST(DataTool, AWordTypedWrongNamesTheNearestKnownOne) {
  struct Case {
    std::vector<std::string> args;
    std::string message;  // the first line of standard error
  };
  const std::vector<Case> kCases = {
      {{"lod"}, "forecast-data: unknown command lod (did you mean 'load'?)"},
      {{"imprt-csv"}, "forecast-data: unknown command imprt-csv (did you mean 'import-csv'?)"},
      {{"hist"}, "forecast-data: unknown command hist (did you mean 'history'?)"},
      {{"export"}, "forecast-data: unknown command export (did you mean 'export-csv'?)"},
      {{"hepl"}, "forecast-data: unknown command hepl (did you mean 'help'?)"},
      {{"zzz"}, "forecast-data: unknown command zzz"},
      {{"--hlep"}, "forecast-data: unknown option --hlep (did you mean '--help'?)"},
      {{"--verison"}, "forecast-data: unknown option --verison (did you mean '--version'?)"},
      {{"-x"}, "forecast-data: unknown option -x"},
      {{"history", "a.OPT", "ABC", "--asci"},
       "forecast-data history: unknown option --asci (did you mean '--ascii'?)"},
      {{"import-csv", "--delimeter", ",", "a", "b"},
       "forecast-data import-csv: unknown option --delimeter (did you mean '--delimiter'?)"},
      {{"load", "--hlep"}, "forecast-data load: unknown option --hlep (did you mean '--help'?)"},
      {{"load", "--quite", "a", "b"},
       "forecast-data load: unknown option --quite (did you mean '--quiet'?)"},
      {{"check", "-q", "a"}, "forecast-data check: unknown option -q"},  // no --quiet
      {{"help", "lod"}, "forecast-data help: unknown command lod (did you mean 'load'?)"},
  };
  for (const Case& c : kCases) {
    const ToolRun run = Tool(c.args);
    EXPECT_EQ(run.code, kExitUsage) << c.message;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.message);
    EXPECT_EQ(run.out, "");
  }
}

TEST(NearestName, StartsAndEditsWithinTheirBounds) {
  constexpr std::string_view kNames[] = {"load", "dump", "history", "export-csv", "import-csv"};
  struct Case {
    std::string_view word;
    std::string_view nearest;
  };
  constexpr Case kCases[] = {
      {"his", "history"},          // the start of a name, three characters
      {"hi", ""},                  // too short a start
      {"lad", "load"},             // one change in four characters
      {"lda", ""},                 // two edits in three characters
      {"laod", "load"},            // two neighbours swapped: one edit
      {"loadd", "load"},           // one added
      {"histroy", "history"},      // a swap in a longer word
      {"hstroy", "history"},       // two edits in a longer word
      {"hstry", "history"},        // two left out
      {"hxsxoxy", ""},             // three changes
      {"dmp", "dump"},             // one left out
      {"xport-cv", "export-csv"},  // two left out
      {"load", "load"},            // the name itself
      {"", ""},
  };
  for (const Case& c : kCases) EXPECT_EQ(NearestName(c.word, kNames), c.nearest) << c.word;
}

TEST(DataTool, HelpAndVersionAreCommandsTooAndQuietHasItsShortForm) {
  EXPECT_EQ(Tool({"help"}).out, Tool({"--help"}).out);
  EXPECT_EQ(Tool({"-h"}).out, Tool({"--help"}).out);
  EXPECT_EQ(Tool({"version"}).out, Tool({"--version"}).out);
  EXPECT_EQ(Tool({"help", "load"}).out, Tool({"load", "--help"}).out);
  EXPECT_EQ(Tool({"help", "load", "dump"}).code, kExitUsage);
  EXPECT_EQ(Tool({"version", "x"}).code, kExitUsage);
  for (const char* command : {"load", "sample", "import-csv"}) {
    const ToolRun run = Tool({command, "-h"});
    EXPECT_EQ(run.code, kExitOk) << command;
    EXPECT_EQ(run.out, Tool({command, "--help"}).out);
  }
  // -q is --quiet: the sample's summary line is left out.
  const testing::TempFolder folder;
  EXPECT_NE(Tool({"sample", folder / "a.txt", "--tickers", "2"}).out, "");
  const ToolRun quiet = Tool({"sample", folder / "b.txt", "--tickers", "2", "-q"});
  EXPECT_EQ(quiet.code, kExitOk);
  EXPECT_EQ(quiet.out, "");
}

TEST(DataTool, TooManyOperandsSaySoAndTooFewSayWhatIsExpected) {
  const ToolRun many = Tool({"dump", "a", "b", "c"});
  EXPECT_EQ(many.code, kExitUsage);
  EXPECT_EQ(many.err.substr(0, many.err.find('\n')),
            "forecast-data dump: too many arguments (it takes DATAFILE and perhaps TEXT)");
  const ToolRun few = Tool({"load", "a"});
  EXPECT_EQ(few.code, kExitUsage);
  EXPECT_EQ(few.err.substr(0, few.err.find('\n')), "forecast-data load: expects TEXT and DATAFILE");
}

}  // namespace
}  // namespace velt::tool
