// What changed from one issue to the next: each ticker's shown forecast in the older issue
// (OLD) against the newer one (NEW), a ticker's forecast counting only when it is of its
// issue's newest date. A ticker is added (a forecast in NEW, none in OLD), dropped (the other
// way), turned (a horizon's percent went from above zero to below it, or back) or moved (a
// percent changed, by less than a turn); the moves are ranked by their size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/compute/shown_forecasts.h"

namespace velt::tool {

enum class ForecastChange : uint8_t { kAdded, kDropped, kTurned, kMoved };

// The change's name in the table and the CSV: "added", "dropped", "turned", "moved".
std::string_view ForecastChangeName(ForecastChange change);

// One listed ticker, 24 bytes: what it became, and its percents in each issue that has a
// forecast of its date for it.
struct ChangedTicker {
  std::array<char, kTickerLength> ticker{};
  ForecastChange change = ForecastChange::kMoved;
  bool in_old = false;  // OLD has a forecast of its date: old_percent holds it
  bool in_new = false;  // NEW has one: new_percent holds it
  std::array<int16_t, kReportHorizons> old_percent{};
  std::array<int16_t, kReportHorizons> new_percent{};
  // The largest change of a horizon's percent, in points (0 when added or dropped).
  int16_t points = 0;

  std::string_view Ticker() const { return {ticker.data(), ticker.size()}; }
};

struct ChangeCounts {
  int64_t added = 0, dropped = 0, turned = 0;
  int64_t moved = 0;      // every moved ticker, listed or not
  int64_t unchanged = 0;  // a forecast of each issue's date, the three percents the same
  int64_t neither = 0;    // a ticker with a forecast of neither issue's date
  // Tickers of each issue the viewer shows no report for (a damaged record found, or none).
  int64_t old_unshowable = 0, new_unshowable = 0;
  int64_t old_damaged_records = 0, new_damaged_records = 0;
};

struct IssueChanges {
  std::string old_date, new_date;  // each issue's newest date; empty: none
  // The added, then the dropped, then the turned, each in ticker order; then the moved,
  // the biggest change first, a tie to the ticker in alphabetical order.
  std::vector<ChangedTicker> rows;
  ChangeCounts counts;
};

// Whether `a` moved further than `b`: more points, then the ticker first in key order.
bool MovesBefore(const ChangedTicker& a, const ChangedTicker& b);

// Compares two issues read by ReadShownForecasts. `most_moved` is the number of moved tickers
// listed, the biggest; 0 lists every one.
IssueChanges CompareIssues(const IssueForecasts& old_issue, const IssueForecasts& new_issue,
                           size_t most_moved);

}  // namespace velt::tool
