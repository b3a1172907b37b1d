// Fuzz target: DecodeForecastRecord on arbitrary 96 bytes never fails or reads outside the
// record, and the values stay within what the fields' widths allow.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "store/forecast_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < velt::kForecastRecordLength) return 0;
  velt::ForecastRecord record;
  std::copy_n(data, velt::kForecastRecordLength, reinterpret_cast<uint8_t*>(record.data()));
  velt::ForecastValues values = velt::DecodeForecastRecord(record);
  // Six characters give at most 999999 in magnitude (or an error position of at most 7).
  if (values.forecast_date > 999999 || values.forecast_date < -99999) std::abort();
  for (int32_t p : values.percent) {
    if (p < -5000 - 999 || p > 9999 - 5000) std::abort();
  }
  for (float c : values.change) {
    if (c < -(50000.0f + 9999.0f) / 32.0f || c > 99999.0f / 32.0f) std::abort();
  }
  if (values.last > 999999.0f / 32.0f || values.last < -99999.0f / 32.0f) std::abort();
  return 0;
}
