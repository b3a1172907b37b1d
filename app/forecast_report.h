// The forecast report: one found record turned into the report screen. The forecasts are
// damped by the damping divisor, each percent is capped at a limit that depends on the last
// price, and the trading summary and the three horizons are written in 24 lines.
#pragma once

#include <array>
#include <cstdint>

#include "store/forecast_record.h"
#include "support/console_writer.h"

namespace velt {

// The damping divisor the driver starts with: as a 32-bit float, 1.2000000476837158.
inline constexpr float kStartDampingDivisor = 1.2f;
// Slots 1 to 3 are the report's horizons (1 to 3, 2 to 6 and 3 to 9 weeks).
inline constexpr int kReportHorizons = 3;

// The largest forecast percent, in magnitude, that the report lets stand for a stock whose
// last price is `last`: 67 at 0, falling to 4 just under 100, and 5 from 100 on.
int32_t PercentLimit(float last, float damping_divisor);

// The record's values after damping and capping slots 1 to 3 (slots 4 to 6 as decoded), the
// limit they were capped at, and the figures the report writes from them in double precision:
// the net change (last less previous close) and each horizon's target (last plus change).
// The report and the data tool's history and accuracy all take their numbers from here.
struct ReportFigures {
  ForecastValues values;
  int32_t percent_limit = 0;
  double net_change = 0;
  std::array<double, kReportHorizons> target{};
};
ReportFigures ComputeReportFigures(const ForecastRecord& record, float damping_divisor);

// Clears the screen and writes the report's 24 lines; returns with the cursor at column 1 of
// line 25. Keeps nothing between calls.
void ShowReport(ConsoleWriter& console, const ForecastRecord& record, float damping_divisor);

}  // namespace velt
