// forecast-data accuracy DATAFILE [TICKER...]: how the forecasts came out. Each
// record's three horizons are judged against the same ticker's later records dated inside
// the horizon's window; the figures per horizon for the whole file and for each ticker
// named, or with --csv one row per judged forecast.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace velt::tool {

inline constexpr char kAccuracyUsage[] = "forecast-data accuracy DATAFILE [TICKER...] [--csv]";

// `args` are the words after "accuracy". Returns the exit code.
int RunAccuracyCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace velt::tool
