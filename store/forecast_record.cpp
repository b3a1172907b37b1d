// Decoding of the forecast record's fields.
#include "store/forecast_record.h"

#include <algorithm>

#include "support/short_string.h"
#include "support/text_utils.h"

namespace velt {

namespace {

// The field's number as ParseLong leaves it; its success flag is not consulted.
int32_t FieldNumber(const ForecastRecord& record, int offset, int width) {
  int32_t n = 0;
  ParseLong(ShortString(std::string_view(record.data() + offset, static_cast<size_t>(width))), &n);
  return n;
}

// Exact for six digits: 999999 fits a float's 24-bit significand and dividing by 32 changes only
// the exponent.
float Dollars(int32_t thirty_seconds) { return static_cast<float>(thirty_seconds) / 32.0f; }

// Must agree with the header's field table, which the decoding does not read.
constexpr int kPercentOffset = 18;  // six fields of 4
constexpr int kChangeOffset = 42;   // six fields of 5

}  // namespace

ForecastValues DecodeForecastRecord(const ForecastRecord& record) {
  ForecastValues values;
  std::copy_n(record.begin(), kTickerLength, values.ticker.begin());
  values.forecast_date = FieldNumber(record, 6, 6);
  values.volume_hundreds = FieldNumber(record, 12, 6);
  for (int k = 0; k < kForecastSlots; ++k) {
    const size_t slot = static_cast<size_t>(k);
    values.percent[slot] = FieldNumber(record, kPercentOffset + 4 * k, 4) - kPercentBias;
    // The bias is itself in 32nds, so it comes off before the division: 49952 - 50000 = -48, or
    // -1.5 dollars.
    values.change[slot] = Dollars(FieldNumber(record, kChangeOffset + 5 * k, 5) - kChangeBias);
  }
  values.last = Dollars(FieldNumber(record, 72, 6));
  values.high = Dollars(FieldNumber(record, 78, 6));
  values.low = Dollars(FieldNumber(record, 84, 6));
  values.prev_close = Dollars(FieldNumber(record, 90, 6));
  return values;
}

TickerKey KeyOfRecord(const ForecastRecord& record) {
  TickerKey key{};
  // Copied as raw characters, so the date keeps the leading zero that the decoded number loses.
  std::copy_n(record.begin(), kTickerKeyLength, key.begin());
  return key;
}

bool RecordFromText(std::string_view text, ForecastRecord* record) {
  // Without this test the copy could overrun the record or leave its tail unset.
  if (text.size() != static_cast<size_t>(kForecastRecordLength)) return false;
  std::copy(text.begin(), text.end(), record->begin());
  return true;
}

ShortString PreparedTicker(const ShortString& typed) {
  // Trimming comes first so that ABC with five blanks ends up six characters long, not eight.
  return UpperCaseText(PadRight(TrimRight(typed), ' ', kTickerLength));
}

}  // namespace velt
