// forecast-data sample TEXT: writes a synthetic issue's text (see sample_issue.h), ready for
// forecast-data load; its size and randomness are options, for benchmarks.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace velt::tool {

inline constexpr char kSampleUsage[] =
    "forecast-data sample TEXT [--tickers N] [--weeks W] [--seed S] [--quiet]";

// `args` are the words after "sample". Returns the exit code.
int RunSampleCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace velt::tool
