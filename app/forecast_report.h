// The forecast report: one found record turned into the report screen. Its figures (the
// forecasts damped, each percent capped, the targets) come from store/forecast_figures; here
// the trading summary and the three horizons are written in 24 lines.
#pragma once

#include "store/forecast_figures.h"
#include "store/forecast_record.h"
#include "support/console_writer.h"

namespace velt {

// Clears the screen and writes the report's 24 lines; returns with the cursor at column 1 of
// line 25. Keeps nothing between calls.
void ShowReport(ConsoleWriter& console, const ForecastRecord& record, float damping_divisor);

}  // namespace velt
