// Fuzz target: DecodeForecastRecord on arbitrary 96 bytes never fails or reads outside the
// record, and the values stay within what the fields' widths allow.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "store/forecast_record.h"

namespace {

// The largest number a six-character field holds: ParseLong also reads hexadecimal after a
// "$", and "$FFFFF" (1048575) is above "999999". The smallest is "-99999".
constexpr int32_t kSixCharacterMax = 0xFFFFF;
constexpr int32_t kSixCharacterMin = -99999;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < velt::kForecastRecordLength) return 0;
  velt::ForecastRecord record;
  std::copy_n(data, velt::kForecastRecordLength, reinterpret_cast<uint8_t*>(record.data()));
  velt::ForecastValues values = velt::DecodeForecastRecord(record);
  // An error position is at most 7, well inside the range of the numbers.
  if (values.forecast_date > kSixCharacterMax || values.forecast_date < kSixCharacterMin) {
    std::abort();
  }
  // Four characters give at most 9999 ("$FFF" is 4095), five at most 99999 ("$FFFF" 65535).
  for (int32_t p : values.percent) {
    if (p < -5000 - 999 || p > 9999 - 5000) std::abort();
  }
  for (float c : values.change) {
    if (c < -(50000.0f + 9999.0f) / 32.0f || c > 99999.0f / 32.0f) std::abort();
  }
  if (values.last > kSixCharacterMax / 32.0f || values.last < kSixCharacterMin / 32.0f) {
    std::abort();
  }
  return 0;
}
