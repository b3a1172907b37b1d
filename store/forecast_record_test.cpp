// Tests of the forecast record's decoding: one table of field edge cases (biases, 32nds,
// leading zeros and blanks on either side, an all-blank field), the worked example record,
// the key, and the table of numeric fields.
#include "store/forecast_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace velt {
namespace {

constexpr char kWorkedExample[] =
    "ABC   930326012345501249855060500050005000501924980850320500005000050000001600001632001584"
    "001592";

ForecastRecord WorkedExample() {
  ForecastRecord record{};
  EXPECT_TRUE(RecordFromText(kWorkedExample, &record));
  return record;
}

struct FieldCase {
  int offset;
  std::string text;  // put at `offset` over the worked example
  std::function<double(const ForecastValues&)> value;
  double expected;
};

double Percent1(const ForecastValues& v) { return v.percent[0]; }
double Percent6(const ForecastValues& v) { return v.percent[5]; }
double Change1(const ForecastValues& v) { return static_cast<double>(v.change[0]); }
double Change6(const ForecastValues& v) { return static_cast<double>(v.change[5]); }
double Last(const ForecastValues& v) { return static_cast<double>(v.last); }
double PrevClose(const ForecastValues& v) { return static_cast<double>(v.prev_close); }
double Date(const ForecastValues& v) { return v.forecast_date; }
double Volume(const ForecastValues& v) { return v.volume_hundreds; }

TEST(DecodeForecastRecord, FieldEdgeCases) {
  const FieldCase kCases[] = {
      // Percents: stored plus 5000.
      {18, "5000", Percent1, 0},
      {18, "0000", Percent1, -5000},
      {18, "9999", Percent1, 4999},
      {18, "5012", Percent1, 12},
      {18, "    ", Percent1, -4999},  // all blank: n is ParseLong's error position 1
      {38, "4985", Percent6, -15},    // every slot has the same rule
      // Changes: 32nds of a dollar, plus 50000.
      {42, "50000", Change1, 0.0},
      {42, "50048", Change1, 1.5},
      {42, "49952", Change1, -1.5},
      {42, "50016", Change1, 0.5},
      {67, "49984", Change6, -0.5},
      // Prices: 32nds of a dollar, right-aligned with zeros or blanks, or left-aligned.
      {72, "001600", Last, 50.0},
      {72, "000001", Last, 0.03125},
      {72, "  1600", Last, 50.0},
      {72, "1600  ", Last, 50.0},
      {90, "999999", PrevClose, 31249.96875},
      // The date is one number: the leading zero is not kept.
      {6, "050326", Date, 50326},
      {6, "930329", Date, 930329},
      {12, "000000", Volume, 0},
      {12, "999999", Volume, 999999},
  };
  for (const FieldCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << " \"" << c.text << "\"");
    ForecastRecord record = WorkedExample();
    std::copy(c.text.begin(), c.text.end(), record.begin() + c.offset);
    EXPECT_EQ(c.value(DecodeForecastRecord(record)), c.expected);
  }
}

TEST(DecodeForecastRecord, WorkedExample) {
  const ForecastValues v = DecodeForecastRecord(WorkedExample());
  EXPECT_EQ(std::string(v.ticker.begin(), v.ticker.end()), "ABC   ");
  EXPECT_EQ(v.forecast_date, 930326);
  EXPECT_EQ(v.volume_hundreds, 12345);
  EXPECT_EQ(v.last, 50.0f);
  EXPECT_EQ(v.high, 51.0f);
  EXPECT_EQ(v.low, 49.5f);
  EXPECT_EQ(v.prev_close, 49.75f);
  const std::array<int32_t, 6> percents = {12, -15, 60, 0, 0, 0};
  const std::array<float, 6> changes = {6.0f, -6.0f, 10.0f, 0.0f, 0.0f, 0.0f};
  EXPECT_EQ(v.percent, percents);
  EXPECT_EQ(v.change, changes);
}

TEST(ForecastRecord, KeyIsTheFirstTwelveBytes) {
  const TickerKey key = KeyOfRecord(WorkedExample());
  EXPECT_EQ(std::string(key.begin(), key.end()), "ABC   930326");
}

TEST(ForecastRecord, RecordFromTextTakesExactly96Bytes) {
  ForecastRecord record{};
  const std::string text = kWorkedExample;
  EXPECT_FALSE(RecordFromText(text.substr(0, 95), &record));
  EXPECT_FALSE(RecordFromText(text + " ", &record));
  EXPECT_EQ(record, ForecastRecord{});  // a rejected text leaves the record alone
  EXPECT_TRUE(RecordFromText(text, &record));
  EXPECT_EQ(std::string(record.begin(), record.end()), text);
}

TEST(ForecastRecord, NumericFieldsTileTheRecordAfterTheTicker) {
  int next = kTickerLength;
  for (const ForecastField& field : kForecastNumericFields) {
    SCOPED_TRACE(field.name);
    EXPECT_EQ(field.offset, next);
    next = field.offset + field.width;
  }
  EXPECT_EQ(next, kForecastRecordLength);
}

}  // namespace
}  // namespace velt
