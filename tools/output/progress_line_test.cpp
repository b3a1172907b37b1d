// Tests of the progress line and --quiet: its text, its delay setting, the delay and the
// redraw interval at their edges on a clock of the test's own, a load or import shown on a
// terminal (a delay of 0 makes every run long enough, so no test waits on the clock),
// nothing at all where standard error is not a terminal or --quiet is given, and a message
// line that blanks the progress line out before it is written.
#include "tools/output/progress_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "tests/support/file_bytes.h"
#include "tests/support/record_texts.h"
#include "tests/support/sample_records.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_run.h"
#include "tools/base/exit_codes.h"
#include "tools/compute/sample_issue.h"
#include "tools/formats/text_records.h"
#include "tools/frame/data_tool.h"

namespace velt::tool {
namespace {

TEST(ProgressText, CountsAndRate) {
  struct Case {
    int64_t records;
    double seconds;
    const char* text;
  };
  const Case kCases[] = {
      {0, 0.0, "forecast-data load: 0 records so far"},
      {1, 0.0, "forecast-data load: 1 record so far"},
      {999, 1.0, "forecast-data load: 999 records so far, 999 a second"},
      {1000, 0.5, "forecast-data load: 1,000 records so far, 2,000 a second"},
      {1234567, 2.0, "forecast-data load: 1,234,567 records so far, 617,283 a second"},
      {0, 2.0, "forecast-data load: 0 records so far"},    // no rate of none
      {5, 0.001, "forecast-data load: 5 records so far"},  // no rate within a millisecond
      {5, 0.002, "forecast-data load: 5 records so far, 2,500 a second"},
      {1, 1.0, "forecast-data load: 1 record so far, 1 a second"},
      {2, 1.0, "forecast-data load: 2 records so far, 2 a second"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(ProgressText("load", c.records, c.seconds), c.text);
  }
  const std::pair<int64_t, const char*> kGroups[] = {
      {0, "0"},          {100, "100"},        {999, "999"},        {1000, "1,000"},
      {99999, "99,999"}, {100000, "100,000"}, {999999, "999,999"}, {1000000, "1,000,000"},
      {-999, "-999"},    {-1000, "-1,000"},   {-12345, "-12,345"},
  };
  for (const auto& [number, text] : kGroups) EXPECT_EQ(GroupedDigits(number), text);
}

TEST(ProgressSettings, TheDelayComesFromTheEnvironmentsText) {
  EXPECT_EQ(ProgressSettingsFor(true, nullptr).delay.count(), 1000);
  EXPECT_EQ(ProgressSettingsFor(true, "0").delay.count(), 0);
  EXPECT_EQ(ProgressSettingsFor(true, "250").delay.count(), 250);
  EXPECT_EQ(ProgressSettingsFor(true, "soon").delay.count(), 1000);
  EXPECT_EQ(ProgressSettingsFor(true, "-5").delay.count(), 1000);
  EXPECT_EQ(ProgressSettingsFor(true, "1").delay.count(), 1);
  EXPECT_EQ(ProgressSettingsFor(true, "3600000").delay.count(), 3'600'000);  // an hour at most
  EXPECT_EQ(ProgressSettingsFor(true, "3600001").delay.count(), 1000);
  EXPECT_TRUE(ProgressSettingsFor(true, nullptr).terminal);
  EXPECT_FALSE(ProgressSettingsFor(false, "0").terminal);
}

// Steps of a run on the test's clock: at `ms` milliseconds, `records` counted; the progress
// text then shown, or nothing.
struct Step {
  int ms;
  int64_t records;
  const char* shown;
};

// What each step wrote on a terminal's standard error with the delay `delay_ms`.
void RunSteps(int delay_ms, const std::vector<Step>& steps) {
  std::ostringstream target;
  MessageStream messages(target, {true, std::chrono::milliseconds(delay_ms)});
  const ProgressLine::Clock::time_point start{};
  ProgressLine::Clock::time_point now = start;
  ProgressLine progress(messages, "load", true, [&] { return now; });
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.ms) + " ms, " + std::to_string(step.records) + " records");
    now = start + std::chrono::milliseconds(step.ms);
    const size_t before = target.str().size();
    progress.Count(step.records);
    const std::string written = target.str().substr(before);
    if (step.shown == nullptr) {
      EXPECT_EQ(written, "");
    } else {
      const std::string text = std::string("forecast-data load: ") + step.shown;
      EXPECT_EQ(written, "\r" + text + "\r" + text);
    }
  }
  const size_t before = target.str().size();
  progress.Clear();
  const std::string blanked = target.str().substr(before);
  const bool any_shown =
      std::any_of(steps.begin(), steps.end(), [](const Step& step) { return step.shown; });
  EXPECT_EQ(!blanked.empty(), any_shown) << blanked;
  progress.Clear();  // once blanked, nothing more
  EXPECT_EQ(target.str().size(), before + blanked.size());
}

TEST(ProgressLine, TheDelayAndTheRedrawIntervalAtTheirEdges) {
  RunSteps(1000, {
                     {999, 64, nullptr},   // a millisecond before the delay is over
                     {1000, 63, nullptr},  // counts are looked at every 64 records only
                     {1000, 128, "128 records so far, 128 a second"},
                     {1249, 192, nullptr},  // a quarter of a second between redraws
                     {1250, 256, "256 records so far, 204 a second"},
                     {1499, 320, nullptr},
                     {1500, 384, "384 records so far, 256 a second"},
                     {2000, 448, "448 records so far, 224 a second"},
                 });
  // A delay of 0 is over at once.
  RunSteps(0, {{0, 64, "64 records so far"},
               {249, 128, nullptr},
               {250, 192, "192 records so far, 768 a second"}});
  // Nothing shown: nothing to blank out.
  RunSteps(1000, {{999, 64, nullptr}});
}

TEST(MessageStream, AMessageLineBlanksTheTransientLineOutFirst) {
  std::ostringstream target;
  MessageStream messages(target, {true, std::chrono::milliseconds(0)});
  messages.ShowTransient("abcdef");
  messages.ShowTransient("xyz");   // shorter: the rest blanked out
  messages.ShowTransient("\x1b");  // made printable
  MessageLine(messages) << "a message";
  messages.Finish();
  EXPECT_EQ(target.str(),
            "\rabcdef\rabcdef"
            "\rxyz   \rxyz"
            "\r\\x1b\r\\x1b"
            "\r    \r"
            "a message\n");
}

class ProgressRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(WriteWholeFile(
        text_, RecordsText(MakeSampleIssue(SampleOptions{.tickers = 2000, .weeks = 4})), &error))
        << error;
    ASSERT_EQ(Tool({"load", text_, data_}).code, kExitOk);
    ASSERT_TRUE(WriteWholeFile(csv_, Tool({"export-csv", data_}).out, &error)) << error;
  }
  ToolRun Run(const std::vector<std::string>& args, ProgressSettings settings) {
    std::ostringstream out, err;
    const int code = RunDataTool(args, out, err, settings);
    return {code, out.str(), err.str()};
  }
  std::vector<std::vector<std::string>> Commands() const {
    return {{"load", text_, copy_}, {"import-csv", csv_, copy_}};
  }
  testing::TempFolder folder_{"velt-progress-"};
  const std::string text_ = folder_ / "issue.txt";
  const std::string csv_ = folder_ / "issue.csv";
  const std::string data_ = folder_ / "#_930329.OPT";
  const std::string copy_ = folder_ / "copy.OPT";
  static constexpr ProgressSettings kTerminalAtOnce{true, std::chrono::milliseconds(0)};
};

TEST_F(ProgressRunTest, ALongRunShowsProgressOnATerminalThenBlanksIt) {
  for (const std::vector<std::string>& command : Commands()) {
    SCOPED_TRACE(command[0]);
    const ToolRun run = Run(command, kTerminalAtOnce);
    ASSERT_EQ(run.code, kExitOk) << run.err;
    const std::string lead = "\rforecast-data " + command[0] + ": ";
    EXPECT_EQ(run.err.rfind(lead + "64 records so far", 0), 0u) << run.err.substr(0, 200);
    // Blanked out at the end: spaces back to the start of the line, and nothing after.
    ASSERT_GE(run.err.size(), 2u);
    EXPECT_EQ(run.err.back(), '\r');
    EXPECT_EQ(run.err.find_first_not_of(' ', run.err.rfind('\r', run.err.size() - 2) + 1),
              run.err.size() - 1);
    EXPECT_EQ(run.err.find('\n'), std::string::npos);
    EXPECT_NE(run.out.find(" records written to " + copy_), std::string::npos);
    std::filesystem::remove(copy_);
  }
}

TEST_F(ProgressRunTest, NothingIsShownOffATerminalBeforeTheDelayOrWhenQuiet) {
  struct Case {
    const char* name;
    ProgressSettings settings;
    bool quiet;
  };
  const Case kCases[] = {
      {"not a terminal", {false, std::chrono::milliseconds(0)}, false},
      {"a terminal, within the delay", {true, std::chrono::milliseconds(3'600'000)}, false},
      {"a terminal, --quiet", kTerminalAtOnce, true},
  };
  for (const Case& c : kCases) {
    for (std::vector<std::string> command : Commands()) {
      SCOPED_TRACE(std::string(c.name) + ", " + command[0]);
      if (c.quiet) command.push_back("--quiet");
      const ToolRun run = Run(command, c.settings);
      ASSERT_EQ(run.code, kExitOk) << run.err;
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.out.empty(), c.quiet) << run.out;
      EXPECT_EQ(Tool({"dump", copy_}).out, Tool({"dump", data_}).out);
      std::filesystem::remove(copy_);
    }
  }
}

TEST_F(ProgressRunTest, ProblemLinesComeAfterTheProgressLineIsBlanked) {
  std::string error;
  const std::string dump = Tool({"dump", data_}).out;
  ASSERT_TRUE(WriteWholeFile(text_, dump + "short\n", &error)) << error;
  const ToolRun run = Run({"load", text_, copy_}, kTerminalAtOnce);
  EXPECT_EQ(run.code, kExitFailure);
  const std::string line = std::to_string(std::count(dump.begin(), dump.end(), '\n') + 1);
  const size_t problem =
      run.err.find("forecast-data load: " + text_ + ": line " + line + ": 5 bytes");
  ASSERT_NE(problem, std::string::npos) << run.err;
  EXPECT_EQ(run.err[problem - 1], '\r');
  EXPECT_EQ(run.err.find("records so far", problem), std::string::npos);
}

}  // namespace
}  // namespace velt::tool
