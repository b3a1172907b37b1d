// forecast-data history DATAFILE TICKER: every record of one ticker, oldest first, with the
// three horizons' forecasts exactly as the report computes them, and below the table a chart
// of the last price week by week with each week's 1-to-3-week target marked.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace velt::tool {

inline constexpr char kHistoryUsage[] = "forecast-data history DATAFILE TICKER [--ascii]";

// `args` are the words after "history". Returns the exit code.
int RunHistoryCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace velt::tool
