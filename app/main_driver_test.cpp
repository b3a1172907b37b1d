// Tests of the main driver: the start-up order, the query loop's edge cases and the two ends
// of the run, with a fake record manager in the record vector and the simulated memory host
// under the real command launcher; every record manager call and every program run is
// checked in order.
#include "app/main_driver.h"

#include <gtest/gtest.h>

#include <cctype>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/product_settings.h"
#include "tests/support/fake_record_manager.h"
#include "tests/support/paced_display.h"
#include "tests/support/simulated_memory_host.h"
#include "tests/support/test_end.h"

namespace velt {
namespace {

using testing::FakeRecordManager;
using testing::ProgramEnded;
using testing::SimulatedMemoryHost;

// The worked example, an older record of the same ticker, and a later ticker.
constexpr char kAbcNew[] =
    "ABC   "
    "930326012345501249855060500050005000501924980850320500005000050000001600001632001584001592";
constexpr char kAbcOld[] =
    "ABC   "
    "930319012345500050005000500050005000500005000050000500005000050000001600001632001584001592";
constexpr char kXyz[] =
    "XYZ   "
    "930326000100500050005000500050005000500005000050000500005000050000003200003200003200003200";
// A ticker below six blanks in key order, found by a look-up of blanks only.
constexpr char kLowTicker[] =
    "\x01LOW  "
    "930326000100500050005000500050005000500005000050000500005000050000003200003200003200003200";

// The calls of a run that opens the file and ends on "!" alone, around `middle`.
std::vector<std::string> QuitRun(std::vector<std::string> middle) {
  std::vector<std::string> calls = {"load Btrieve|", "open #_930329.OPT"};
  calls.insert(calls.end(), middle.begin(), middle.end());
  calls.insert(calls.end(), {"close", "load Butil| -stop", "stop #_930329.OPT"});
  return calls;
}

class DriverTest : public ::testing::Test {
 protected:
  DriverTest() {
    manager_.Add(kAbcOld);
    manager_.Add(kAbcNew);
    manager_.Add(kXyz);
    host_.SetLoadResult(2);  // neither outside program is found; the run goes on
  }

  // Keys for the two pauses, then one batch per line.
  int Run(const std::vector<std::string>& lines) {
    display_.Type(" ");
    display_.Type(" ");
    for (const std::string& line : lines) display_.Type(line);
    try {
      driver_.Run();
    } catch (const ProgramEnded& ended) {
      return ended.code;
    }
    return -1;
  }

  // The program runs and record manager calls, in order.
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    for (const std::string& event : host_.Events()) {
      if (event.rfind("load ", 0) == 0 || event.rfind("open ", 0) == 0 ||
          event.rfind("get ", 0) == 0 || event == "close" || event.rfind("stop ", 0) == 0) {
        calls.push_back(event);
      }
    }
    return calls;
  }

  // Row `row` of the picture at the program's `index`th wait for keys (0 and 1 are the
  // pauses, 2 the first prompt, 3 the prompt after the first line, ...).
  std::string WaitRow(size_t index, int row) const {
    EXPECT_LT(index, display_.Waits().size());
    if (index >= display_.Waits().size()) return "";
    std::istringstream lines(display_.Waits()[index].picture);
    std::string line;
    for (int r = 1; r <= row; ++r) std::getline(lines, line);
    return line;
  }
  std::string Row(int row) const {
    std::string text(screen_.Row(row));
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1);
  }

  TextScreen screen_;
  testing::PacedDisplay display_;
  testing::TestEnd end_;
  ConsoleWriter console_{screen_, display_, end_};
  SimulatedMemoryHost host_;
  CommandLauncher launcher_{host_};
  RecordVector vector_;
  FakeRecordManager manager_{vector_, [this](std::string call) { host_.Note(std::move(call)); }};
  ForecastStore store_{vector_, launcher_, console_, std::string(settings::kSupportPhone)};
  MainDriver driver_{console_, store_, launcher_, end_};
};

const std::string kPromptRow(kTickerPrompt.substr(0, kTickerPrompt.size() - 1));
const std::string kNotFoundTail = " is NOT FOUND in this OPTIONABLE STOCKS data base.";

TEST_F(DriverTest, QuitAloneShowsTheFarewellClosesRunsTheUnloadUtilityAndStops) {
  EXPECT_EQ(Run({"!\r"}), 0);
  EXPECT_EQ(Calls(), QuitRun({}));
  EXPECT_EQ(end_.Ends(), 1);
  EXPECT_FALSE(manager_.Resident());
  // The farewell screen, shown before the end: its box on rows 20 to 24.
  EXPECT_EQ(Row(20), " ****** SPECIAL FREE OFFER: YOU CAN RECEIVE VELTROCASTER FREE BY ******");
  EXPECT_EQ(Row(25), "");
  EXPECT_EQ(PictureText(display_.Shown()), PictureText(screen_));
}

struct LineCase {
  const char* what;
  std::vector<std::string> lines;
  std::vector<std::string> calls;
};

// A case shows as its description in test output, not as the bytes of the object.
void PrintTo(const LineCase& line_case, std::ostream* out) { *out << line_case.what; }

// One typed script per case, each in a fresh fixture.
class DriverLineTest : public DriverTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(DriverLineTest, MakesItsCallsAndEndsWithZero) {
  const LineCase& c = GetParam();
  EXPECT_EQ(Run(c.lines), 0) << c.what;
  EXPECT_EQ(Calls(), c.calls) << c.what;
  EXPECT_EQ(end_.Ends(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DriverLineTest,
    ::testing::Values(
        LineCase{"! followed by blanks quits", {"!   \r"}, QuitRun({})},
        LineCase{"an empty line looks nothing up", {"\r", "!\r"}, QuitRun({})},
        LineCase{"blanks only are looked up as six blanks",
                 {"   \r", "!\r"},
                 QuitRun({"get       999999"})},
        LineCase{"lower case is upper-cased", {"abc\r", "!\r"}, QuitRun({"get ABC   999999"})},
        LineCase{"a long text is looked up by its first six",
                 {"abcdefgh\r", "!\r"},
                 QuitRun({"get ABCDEF999999"})},
        LineCase{"a ticker before every key", {"AAA\r", "!\r"}, QuitRun({"get AAA   999999"})},
        LineCase{"a leading blank before ! is looked up, then only the Stop runs",
                 {" !\r"},
                 {"load Btrieve|", "open #_930329.OPT", "get  !    999999", "stop #_930329.OPT"}},
        LineCase{"! inside a ticker ends after the answer, without the Close",
                 {"ab!\r"},
                 {"load Btrieve|", "open #_930329.OPT", "get AB!   999999", "stop #_930329.OPT"}}),
    // Each case named by its words, so ctest's list and a failure say which case it is.
    [](const ::testing::TestParamInfo<LineCase>& case_info) {
      std::string name;
      bool new_word = true;
      for (const char* c = case_info.param.what; *c != '\0'; ++c) {
        const bool letter = std::isalnum(static_cast<unsigned char>(*c)) != 0;
        if (letter) {
          name += new_word ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
        } else if (*c == '!') {
          name += "Bang";
        }
        new_word = !letter;
      }
      return name;
    });

TEST_F(DriverTest, AnEmptyLineRedrawsThePromptWithoutALineEnd) {
  Run({"\r", "!\r"});
  // At the first prompt the opening screen's last prose line stands on row 23; the empty
  // line's echo moves everything up one row, and the prompt is written again.
  const std::string chart_line = WaitRow(2, 23);
  EXPECT_FALSE(chart_line.empty());
  EXPECT_EQ(WaitRow(2, 25), kPromptRow);
  EXPECT_EQ(WaitRow(3, 22), chart_line);
  EXPECT_EQ(WaitRow(3, 23), "");
  EXPECT_EQ(WaitRow(3, 24), "");
  EXPECT_EQ(WaitRow(3, 25), kPromptRow);
  EXPECT_EQ(display_.Waits()[3].column, 46);
  EXPECT_EQ(display_.Waits()[3].row, 25);
}

TEST_F(DriverTest, LowerCaseFindsTheNewestRecordOfItsTicker) {
  Run({"abc\r", "!\r"});
  // The report, moved up one row by the next prompt's line end.
  EXPECT_EQ(WaitRow(3, 11), " STOCK TICKER SYMBOL: ABC      DATE OF FORECAST (YYMMDD): 930326");
  EXPECT_EQ(WaitRow(3, 23),
            "      10     5.0    55.0       -12    -5.0    45.0       35    17.5    67.5");
  EXPECT_EQ(WaitRow(3, 25), kPromptRow);
}

TEST_F(DriverTest, NotFoundScreenShowsTheWholeTrimmedText) {
  manager_.Add(kLowTicker);
  Run({"abcdefgh\r", "   \r", "!\r"});
  EXPECT_EQ(WaitRow(3, 4), " SYMBOL: ABCDEFGH" + kNotFoundTail);
  EXPECT_EQ(WaitRow(3, 6), " If this is NOT an OPTIONABLE stock, please order the NYSE+AMEX+OTC");
  EXPECT_EQ(WaitRow(3, 8), " 6,000 stock data base and try again.");
  EXPECT_EQ(WaitRow(4, 4), " SYMBOL: " + kNotFoundTail);  // two blanks before "is"
}

TEST_F(DriverTest, AFailedLookUpShowsNothing) {
  Run({"AAA\r", "!\r"});
  // Only the echoed line end and the new prompt: the line typed is on row 23 now.
  EXPECT_EQ(WaitRow(3, 23), kPromptRow + " AAA");
  EXPECT_EQ(WaitRow(3, 24), "");
  EXPECT_EQ(WaitRow(3, 25), kPromptRow);
}

TEST_F(DriverTest, AfterAFailedOpenTheQuitStillClosesRunsTheUtilityAndStops) {
  manager_.SetFileName("OTHER.DAT");  // the open gives "file not found"
  // The unload utility takes the record manager out of memory, so the Stop finds none.
  host_.SetOnLoad([this](SimulatedMemoryHost& host) {
    if (host.Loads().back().program == "Butil") vector_.Remove();
  });
  EXPECT_EQ(Run({"abc\r", "!\r"}), 0);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"load Btrieve|", "open #_930329.OPT",
                                               "get ABC   999999", "close", "load Butil| -stop"}));
  // No report: the prompt simply came back.
  EXPECT_EQ(WaitRow(3, 24), "");
  EXPECT_EQ(WaitRow(3, 25), kPromptRow);
  // Below the farewell text: the close error (3, file not open) and the stop error (20).
  EXPECT_EQ(Row(19), "");
  EXPECT_EQ(Row(20), "  Error in CLOSE operation. Status = 3");
  EXPECT_EQ(Row(21), "  Call (503) 555-0187 for assistance.");
  EXPECT_EQ(Row(22), "");
  EXPECT_EQ(Row(23), " Error removing Btrieve STATUS is 20");
  EXPECT_EQ(Row(24), " Please call (503) 555-0187 for assistance.");
  EXPECT_EQ(Row(25), "");
}

TEST_F(DriverTest, TheOpenErrorStandsAboveTheFirstPrompt) {
  manager_.FailOpen(12);
  EXPECT_EQ(Run({"!\r"}), 0);
  EXPECT_EQ(WaitRow(2, 21), "");
  EXPECT_EQ(WaitRow(2, 22), " Error opening DataFile Status = 12");
  EXPECT_EQ(WaitRow(2, 23), " Please call (503) 555-0187 for assistance.");
  EXPECT_EQ(WaitRow(2, 24), "");
  EXPECT_EQ(WaitRow(2, 25), kPromptRow);
}

TEST_F(DriverTest, AStopFailureAfterAnAnswerIsReportedAndTheRunEndsWithZero) {
  manager_.FailStop(7);
  EXPECT_EQ(Run({"x!\r"}), 0);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"load Btrieve|", "open #_930329.OPT",
                                               "get X!    999999", "stop #_930329.OPT"}));
  // "X!" sorts before XYZ and after ABC: the not-found screen, then the stop error.
  EXPECT_EQ(Row(4), " SYMBOL: X!" + kNotFoundTail);
  EXPECT_EQ(Row(13), " Error removing Btrieve STATUS is 7");
  EXPECT_EQ(Row(14), " Please call (503) 555-0187 for assistance.");
  EXPECT_EQ(PictureText(display_.Shown()), PictureText(screen_));
}

TEST_F(DriverTest, BreakAtThePromptEndsAtOnceWith255) {
  display_.Type(" ");
  display_.Type(" ");
  display_.TypeBreak();
  int code = -1;
  try {
    driver_.Run();
  } catch (const ProgramEnded& ended) {
    code = ended.code;
  }
  EXPECT_EQ(code, kBreakExitCode);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"load Btrieve|", "open #_930329.OPT"}));
  EXPECT_EQ(Row(24), kPromptRow + " ^C");
}

}  // namespace
}  // namespace velt
