// The record's rules both programs use: the damping and the cap of the forecasts, the targets,
// the horizons' names, the look-up key of a typed ticker and a record's forecast date. The
// viewer's report and every figure of the data tool (history, accuracy, top, the web edition)
// take them from here.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "store/forecast_record.h"

namespace velt {

// The damping divisor the driver starts with: as a 32-bit float, 1.2000000476837158.
inline constexpr float kStartDampingDivisor = 1.2f;
// Slots 1 to 3 are the report's horizons (1 to 3, 2 to 6 and 3 to 9 weeks).
inline constexpr int kReportHorizons = 3;

// A horizon: its window in weeks after the forecast's date and its two names.
struct Horizon {
  int first_week;
  int last_week;
  std::string_view weeks;  // "1 to 3", as the report's heading and the texts say it
  std::string_view name;   // "1-3", as CSV columns and short labels write it
};
inline constexpr std::array<Horizon, kReportHorizons> kHorizons = {{
    {1, 3, "1 to 3", "1-3"},
    {2, 6, "2 to 6", "2-6"},
    {3, 9, "3 to 9", "3-9"},
}};

// The largest forecast percent, in magnitude, that the report lets stand for a stock whose
// last price is `last`: 67 at 0, falling to 4 just under 100, and 5 from 100 on.
int32_t PercentLimit(float last, float damping_divisor);

// The record's values after damping and capping slots 1 to 3 (slots 4 to 6 as decoded), the
// limit they were capped at, and the figures the report writes from them in double precision:
// the net change (last less previous close) and each horizon's target (last plus change).
struct ReportFigures {
  ForecastValues values;
  int32_t percent_limit = 0;
  double net_change = 0;
  std::array<double, kReportHorizons> target{};
};
ReportFigures ComputeReportFigures(const ForecastRecord& record, float damping_divisor);

// The date half of the look-up key: a ticker's look-up finds its newest record at or below it.
inline constexpr std::string_view kLookUpDate = "999999";

// The key a ticker is looked up by: its first 6 characters (blanks added up to 6), then
// kLookUpDate. The text is taken as given; the prompt's text is made ready by PreparedTicker.
TickerKey LookUpKey(std::string_view ticker);

// The forecast date of a record or key as stored: the 6 bytes after the ticker. `record` holds
// at least a key's 12 bytes.
inline constexpr size_t kForecastDateLength = kTickerKeyLength - kTickerLength;
std::string_view ForecastDateText(std::string_view record);
std::string_view ForecastDateText(const ForecastRecord& record);

}  // namespace velt
