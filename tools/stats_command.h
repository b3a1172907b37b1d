// forecast-data stats DATAFILE: a summary of an issue's data file before it goes out: records
// and tickers, the range of forecast dates, how many tickers have a record of the issue's
// newest date (and which do not), and the fields that do not convert.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace velt::tool {

inline constexpr char kStatsUsage[] = "forecast-data stats DATAFILE";

// `args` are the words after "stats". Returns the exit code.
int RunStatsCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace velt::tool
