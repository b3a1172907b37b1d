// The web index's rank column: the score by which the index ranks a ticker, worked out from
// the ticker's newest forecast alone, so that the index is still written in one pass in
// bounded memory. Sorted on it, highest first (its heading's first click), the index lists the
// tickers in the ranking's order, ties in ticker order. The score is the nearest horizon's
// forecast percent (1 to 3 weeks, damped and capped as the report shows it); a ranking of its
// own puts its score here, and the index follows it.
#pragma once

#include <string>

#include "app/forecast_report.h"

namespace velt::tool {

// The score's text, a whole or decimal number (the index's script sorts on its value).
std::string IndexRankScore(const ReportFigures& figures);

}  // namespace velt::tool
