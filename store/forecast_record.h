// The forecast record: 96 one-byte characters in 19 fixed-width fields, keyed by its first 12
// (ticker and date), and its decoding into the numbers the report works with. The biases
// (5000 for percents, 50000 for changes) and the 32nds of a dollar are applied here.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "support/short_string.h"

namespace velt {

inline constexpr int kForecastRecordLength = 96;
inline constexpr int kTickerKeyLength = 12;
inline constexpr int kTickerLength = 6;
inline constexpr int kForecastSlots = 6;
inline constexpr int32_t kPercentBias = 5000;
inline constexpr int32_t kChangeBias = 50000;

using ForecastRecord = std::array<char, kForecastRecordLength>;

// One field of the record by its name, offset and width.
struct ForecastField {
  std::string_view name;
  int offset;
  int width;
};

// The ticker, bytes 0 to 5, is the one text field; these are the 18 numeric ones, in order.
inline constexpr std::array<ForecastField, 18> kForecastNumericFields = {{
    {"DateField", 6, 6},
    {"VolumeField", 12, 6},
    {"PercentField1", 18, 4},
    {"PercentField2", 22, 4},
    {"PercentField3", 26, 4},
    {"PercentField4", 30, 4},
    {"PercentField5", 34, 4},
    {"PercentField6", 38, 4},
    {"ChangeField1", 42, 5},
    {"ChangeField2", 47, 5},
    {"ChangeField3", 52, 5},
    {"ChangeField4", 57, 5},
    {"ChangeField5", 62, 5},
    {"ChangeField6", 67, 5},
    {"LastField", 72, 6},
    {"HighField", 78, 6},
    {"LowField", 84, 6},
    {"PrevCloseField", 90, 6},
}};
using TickerKey = std::array<char, kTickerKeyLength>;

struct ForecastValues {
  std::array<char, kTickerLength> ticker{};  // as stored, trailing blanks included
  int32_t forecast_date = 0;
  int32_t volume_hundreds = 0;
  std::array<int32_t, kForecastSlots> percent{};      // slot k at index k - 1
  std::array<float, kForecastSlots> change{};         // dollars
  float last = 0, high = 0, low = 0, prev_close = 0;  // dollars
};

// Decodes every field; never fails: a field that does not convert gives the error position
// of the conversion as its number.
ForecastValues DecodeForecastRecord(const ForecastRecord& record);

// The record's first 12 bytes.
TickerKey KeyOfRecord(const ForecastRecord& record);

// A ticker as typed at the prompt made the ticker field it is looked up by: trailing blanks
// removed, blanks added up to 6 characters, upper-cased. A longer one stays whole (and so is
// in no record).
ShortString PreparedTicker(const ShortString& typed);

// A record from 96 bytes of text; false when the text is not 96 bytes long.
bool RecordFromText(std::string_view text, ForecastRecord* record);

}  // namespace velt
