// Tests of the data tool's dispatch: the version, help for the tool and for every command,
// unknown options of every command and unknown or missing commands as usage errors, empty
// operands and "-" as a data file refused before any work, the data file opened for a row that
// says so, and a failed write of standard output a failure in every run, at the very byte it
// fails.
#include "tools/frame/data_tool.h"
#include "tests/support/tool_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <sstream>
#include <streambuf>
#include <string_view>
#include <vector>

#include "tests/support/temp_folder.h"

#include "app/product_settings.h"
#include "tests/support/issue_files.h"
#include "tools/base/exit_codes.h"
#include "tools/command_table.h"
#include "tools/frame/command_line.h"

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
      {"lxax", ""},                // two edits in four characters
      {"lxadd", "load"},           // two edits in five characters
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

// The names in `folder`, to show that a refused run made nothing.
std::set<std::string> Names(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A folder with an issue's text, its CSV and its data file, for runs that do real work.
class DataToolRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(MakeIssueFiles(files_, &error)) << error;
  }
  const IssueFiles files_{"velt-tool-run-"};
  const velt::testing::TempFolder& folder_ = files_.folder;
  const std::string& text_ = files_.text;
  const std::string& csv_ = files_.csv;
  const std::string& data_ = files_.data;
  const std::string new_ = folder_ / "new.OPT";
};

TEST_F(DataToolRunTest, AnEmptyOperandIsAUsageErrorFoundBeforeAnyWork) {
  const std::string site = folder_ / "site";
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case kCases[] = {
      {{"sample", ""}, "an empty TEXT"},
      {{"load", text_, ""}, "an empty DATAFILE"},
      {{"load", "", new_}, "an empty TEXT"},
      {{"import-csv", csv_, ""}, "an empty DATAFILE"},
      {{"web", data_, ""}, "an empty FOLDER"},
      {{"web", "", site}, "an empty DATAFILE"},
      {{"dump", data_, ""}, "an empty TEXT"},
      {{"export-csv", data_, ""}, "an empty CSV"},
      {{"check", ""}, "an empty DATAFILE"},
      {{"stats", ""}, "an empty DATAFILE"},
      {{"top", ""}, "an empty DATAFILE"},
      {{"report", "", "ABC"}, "an empty DATAFILE"},
      {{"report", data_, "ABC", ""}, "an empty TICKER"},
      {{"history", data_, ""}, "an empty TICKER"},
      {{"accuracy", data_, "ABC", ""}, "an empty TICKER"},
  };
  const std::set<std::string> before = Names(folder_.Path());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args[0] + " " + c.error);
    const ToolRun run = Tool(c.args);
    EXPECT_EQ(run.code, kExitUsage);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("forecast-data " + c.args[0] + ": " + c.error + "\nusage: "))
        << run.err;
  }
  EXPECT_EQ(Names(folder_.Path()), before);
  // One character is an operand like any other.
  EXPECT_EQ(Tool({"load", text_, folder_ / "x"}).code, kExitOk);
}

// Every command's help ends with the one "Exit status" paragraph, its usage error's last.
TEST(DataTool, EveryHelpEndsWithItsExitStatus) {
  for (const CommandRow* row : CommandTable()) {
    SCOPED_TRACE(row->name);
    const std::string help = Tool({std::string(row->name), "--help"}).out;
    const size_t paragraph = help.find("\n\nExit status: 0 ");
    ASSERT_NE(paragraph, std::string::npos) << help;
    std::string last = help.substr(paragraph + 2);
    std::replace(last.begin(), last.end(), '\n', ' ');
    EXPECT_EQ(last.find("Exit status", 1), std::string::npos) << help;
    EXPECT_TRUE(last.ends_with(", 2 usage error. ")) << help;
  }
}

// The row of every command that names a data file says which operand it is, so that the
// parse refuses "-" there (standard_streams_test runs each).
TEST(DataTool, EveryRowNamesItsDataFileOperand) {
  for (const CommandRow* row : CommandTable()) {
    SCOPED_TRACE(row->name);
    size_t index = 0;
    std::set<size_t> named;  // the operands that name a data file: DATAFILE, or diff's two
    std::istringstream words{std::string(row->operands)};
    for (std::string word; words >> word; ++index) {
      if (word == "DATAFILE" || word == "OLD" || word == "NEW") named.insert(index);
    }
    std::set<size_t> in_row;
    for (const size_t operand : {row->data_file, row->second_data_file}) {
      if (operand != kNoDataFile) in_row.insert(operand);
    }
    EXPECT_EQ(in_row, named);
    // The frame opens only an operand that every run gives.
    if (row->opens_data_file) {
      for (const size_t operand : in_row) EXPECT_LT(operand, row->min_operands);
    }
  }
}

// Every command whose row opens its data files is handed them open: a file that is missing or
// no data file fails before the command runs, with the open's one line and nothing on standard
// output, and the issue's own data file reaches the command (diff's OLD and NEW both).
TEST_F(DataToolRunTest, TheFrameOpensTheDataFileOfEveryRowThatSaysSo) {
  const std::string missing = folder_ / "missing.OPT";
  struct Case {
    std::string path;
    std::string error;  // after "forecast-data NAME: PATH: "; empty: the open succeeds
  };
  const Case kCases[] = {
      {missing, "file not found"},
      {text_, "is not a data file; it looks like an issue's text"},
      {data_, ""},
  };
  for (const CommandRow* row : CommandTable()) {
    if (!row->opens_data_file) continue;
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(row->name) + " " + c.path);
      std::vector<std::string> args = {std::string(row->name)};
      while (args.size() <= row->min_operands) {
        const size_t operand = args.size() - 1;
        const bool data_file = operand == row->data_file || operand == row->second_data_file;
        args.push_back(data_file ? c.path : std::string("ABC"));
      }
      const ToolRun run = Tool(args);
      const std::string opening = "forecast-data " + args[0] + ": " + c.path + ": ";
      if (c.error.empty()) {
        EXPECT_EQ(run.code, kExitOk) << run.err;
        EXPECT_EQ(run.err.find(opening), std::string::npos) << run.err;
        EXPECT_NE(run.out, "");
        continue;
      }
      EXPECT_EQ(run.code, kExitFailure);
      EXPECT_EQ(run.out, "");
      EXPECT_TRUE(run.err.starts_with(opening)) << run.err;
      EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
  }
}

// A standard output with room for `room` bytes: every write past them fails as a full disk.
class FullAfter : public std::streambuf {
 public:
  explicit FullAfter(size_t room) : room_(room) {}
  const std::string& Written() const { return written_; }

 protected:
  int_type overflow(int_type byte) override {
    if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
    const char c = traits_type::to_char_type(byte);
    return xsputn(&c, 1) == 1 ? byte : traits_type::eof();
  }
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    const size_t fits = std::min(room_ - written_.size(), static_cast<size_t>(count));
    written_.append(bytes, fits);
    if (fits < static_cast<size_t>(count)) errno = ENOSPC;
    return static_cast<std::streamsize>(fits);
  }

 private:
  size_t room_;
  std::string written_;
};

TEST_F(DataToolRunTest, AFailedWriteOfStandardOutputFailsEveryRunAtItsLastByte) {
  const std::string site = folder_ / "site";
  struct Case {
    std::vector<std::string> args;
    std::string lead;        // the start of the message
    bool committed = false;  // the run wrote its target first
  };
  const Case kCases[] = {
      {{"--help"}, "forecast-data"},
      {{"--version"}, "forecast-data"},
      {{"help", "load"}, "forecast-data"},
      {{"load", "--help"}, "forecast-data load"},
      {{"check", data_}, "forecast-data check"},
      {{"stats", data_}, "forecast-data stats"},
      {{"load", text_, new_}, "forecast-data load", true},
      {{"import-csv", csv_, new_}, "forecast-data import-csv", true},
      {{"web", data_, site}, "forecast-data web", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    const ToolRun whole = Tool(c.args);
    ASSERT_EQ(whole.code, kExitOk) << whole.err;
    ASSERT_FALSE(whole.out.empty());
    for (const size_t room : {whole.out.size(), whole.out.size() - 1}) {
      std::filesystem::remove(new_);
      FullAfter disk(room);
      std::ostream out(&disk);
      std::ostringstream err;
      const int code = RunDataTool(c.args, out, err);
      EXPECT_EQ(disk.Written(), whole.out.substr(0, room));
      if (room == whole.out.size()) {
        EXPECT_EQ(code, kExitOk);
        EXPECT_EQ(err.str(), whole.err);
        continue;
      }
      EXPECT_EQ(code, kExitFailure);
      EXPECT_EQ(err.str(), c.lead + ": cannot write standard output: No space left on device" +
                               (c.committed ? "; what the command wrote is in place" : "") + "\n");
      if (c.committed && c.args[0] != "web") {
        EXPECT_TRUE(std::filesystem::exists(new_));
      }
    }
  }
}

}  // namespace
}  // namespace velt::tool
