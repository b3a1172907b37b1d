// Tests of the forecast report: the worked example line for line, the damping and the cap as
// the report's last line shows them, and the number formats of its lines, on the virtual
// display.
#include "app/forecast_report.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/screen/virtual_display.h"
#include "tests/support/test_end.h"

namespace velt {
namespace {

// Ticker ABC, date 930326, volume 12345, percents 12, -15, 60, changes 6.0, -6.0, 10.0,
// last 50.0, high 51.0, low 49.5, previous close 49.75; slots 4 to 6 at zero.
constexpr char kWorkedExample[] =
    "ABC   "
    "930326012345501249855060500050005000501924980850320500005000050000001600001632001584001592";

// Field offsets of the record.
constexpr size_t kDateField = 6;
constexpr size_t kVolumeField = 12;
constexpr size_t kPercentField1 = 18;
constexpr size_t kChangeField1 = 42;
constexpr size_t kLastField = 72;

ForecastRecord Record(const std::string& text) {
  ForecastRecord record{};
  EXPECT_TRUE(RecordFromText(text, &record)) << text;
  return record;
}

// The worked example with some fields replaced: {offset, text} pairs.
std::string Edited(std::initializer_list<std::pair<size_t, std::string>> fields) {
  std::string text = kWorkedExample;
  for (const auto& [offset, value] : fields) text.replace(offset, value.size(), value);
  return text;
}

class ReportTest : public ::testing::Test {
 protected:
  // Draws the report and returns line `row` of the screen without its trailing blanks.
  void Draw(const std::string& record_text) {
    ShowReport(console_, Record(record_text), kStartDampingDivisor);
  }
  std::string Line(int row) const {
    std::string text(screen_.Row(row));
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1);
  }

  TextScreen screen_;
  VirtualDisplay display_;
  testing::TestEnd end_;
  ConsoleWriter console_{screen_, display_, end_};
};

TEST_F(ReportTest, WorkedExampleLinesComeOutCharacterForCharacter) {
  Draw(kWorkedExample);
  EXPECT_EQ(Line(12), " STOCK TICKER SYMBOL: ABC      DATE OF FORECAST (YYMMDD): 930326");
  EXPECT_EQ(Line(14), " LAST:  50.000   HIGH:  51.000   LOW:  49.500  PREV.CLOSE:  49.750");
  EXPECT_EQ(Line(16), " NET CHANGE:   0.250    VOLUME:  1234500");
  EXPECT_EQ(Line(24),
            "      10     5.0    55.0       -12    -5.0    45.0       35    17.5    67.5");
  EXPECT_EQ(screen_.CursorColumn(), 1);
  EXPECT_EQ(screen_.CursorRow(), 25);
}

TEST_F(ReportTest, ForecastNumbersEndUnderTheirHeadingWords) {
  Draw(kWorkedExample);
  const std::string headings(screen_.Row(22));
  const std::string numbers = Line(24);
  const size_t kEnds[] = {8, 16, 24, 34, 42, 50, 59, 67, 75};  // 1-based columns
  for (size_t end : kEnds) {
    EXPECT_NE(headings[end - 1], ' ') << end;
    EXPECT_EQ(headings[end], ' ') << end;
    EXPECT_NE(numbers[end - 1], ' ') << end;
    if (end < numbers.size()) {
      EXPECT_EQ(numbers[end], ' ') << end;
    }
  }
}

// Slot 1 of line 24 (its first 24 columns) for an edited worked example.
struct SlotCase {
  const char* what;
  std::string record;
  const char* slot1;
};

TEST_F(ReportTest, DampingAndCappingOfTheFirstHorizon) {
  const SlotCase kCases[] = {
      {"price 0: limit 67, capped with a change of 0",
       Edited({{kLastField, "000000"}, {kPercentField1, "5099"}}), "      67     0.0     0.0"},
      {"equal to the limit stands with the damped change", Edited({{kPercentField1, "5042"}}),
       "      35     5.0    55.0"},
      {"one above the limit is capped", Edited({{kPercentField1, "5043"}}),
       "      35    17.5    67.5"},
      {"a negative percent is capped to the negative limit", Edited({{kPercentField1, "4940"}}),
       "     -35   -17.5    32.5"},
      {"price 90: limit 10", Edited({{kLastField, "002880"}, {kPercentField1, "5018"}}),
       "      10     9.0    99.0"},
      {"price 120: limit 5", Edited({{kLastField, "003840"}, {kPercentField1, "5009"}}),
       "       5     6.0   126.0"},
      {"price 100: 5 stands", Edited({{kLastField, "003200"}, {kPercentField1, "5006"}}),
       "       5     5.0   105.0"},
      {"price 99.96875: capped to 4", Edited({{kLastField, "003199"}, {kPercentField1, "5006"}}),
       "       4     4.0   104.0"},
      {"zero percent is never capped", Edited({{kPercentField1, "5000"}, {kChangeField1, "50048"}}),
       "       0     1.3    51.3"},
      {"a small negative change is -0.0", Edited({{kChangeField1, "49999"}}),
       "      10    -0.0    50.0"},
      {"3 damps to 2", Edited({{kPercentField1, "5003"}}), "       2     5.0    55.0"},
      {"15 damps to 12", Edited({{kPercentField1, "5015"}}), "      12     5.0    55.0"},
      {"-9 damps to -7", Edited({{kPercentField1, "4991"}}), "      -7     5.0    55.0"},
  };
  for (const SlotCase& c : kCases) {
    Draw(c.record);
    EXPECT_EQ(Line(24).substr(0, 24), c.slot1) << c.what;
    // At the worked example's price the other two horizons are the worked example's.
    if (c.record.substr(kLastField, 6) != "001600") continue;
    EXPECT_EQ(Line(24).substr(24), "       -12    -5.0    45.0       35    17.5    67.5") << c.what;
  }
}

TEST_F(ReportTest, TradingLinesEdgeCases) {
  const struct {
    const char* what;
    std::string record;
    int row;
    const char* line;
  } kCases[] = {
      {"a date of 2005 loses its leading zero", Edited({{kDateField, "050326"}}), 12,
       " STOCK TICKER SYMBOL: ABC      DATE OF FORECAST (YYMMDD): 50326"},
      {"volume 0 is five blanks and 000", Edited({{kVolumeField, "000000"}}), 16,
       " NET CHANGE:   0.250    VOLUME:      000"},
      {"a wide price widens the line", Edited({{kLastField, "320000"}}), 14,
       " LAST:10000.000   HIGH:  51.000   LOW:  49.500  PREV.CLOSE:  49.750"},
      {"a negative net change", Edited({{kLastField, "001584"}}), 16,
       " NET CHANGE:  -0.250    VOLUME:  1234500"},
  };
  for (const auto& c : kCases) {
    Draw(c.record);
    EXPECT_EQ(Line(c.row), c.line) << c.what;
  }
}

}  // namespace
}  // namespace velt
