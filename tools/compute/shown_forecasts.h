// Each ticker's forecast as the viewer shows it, for comparing two issues: fed the stored
// records in key order, it finds the record the viewer's look-up finds for each ticker (by the
// same rules as the top command's ranking: the ticker's last record at or below its look-up
// key, sound (whole, of a calendar date) and reachable by a typed ticker) and keeps of it only
// its date and the report's three percents (damped and capped), 20 bytes a ticker, with the
// issue's newest date.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/record_file.h"
#include "store/forecast_figures.h"
#include "store/forecast_record.h"
#include "tools/compute/issue_date.h"

namespace velt::tool {

// One ticker of an issue, as the viewer shows it.
struct ShownForecast {
  std::array<char, kTickerLength> ticker{};      // the key's first 6 bytes
  std::array<char, kForecastDateLength> date{};  // YYMMDD; blanks: not shown
  // As the report shows them: capped, so at most 67 in magnitude.
  std::array<int16_t, kReportHorizons> percent{};
  bool shown = false;  // false: the viewer finds a damaged record or none for it
  bool whole = false;  // the issue holds a whole record of it (the web edition gives it a page)

  std::string_view Ticker() const { return {ticker.data(), ticker.size()}; }
  std::string_view Date() const { return {date.data(), date.size()}; }
};

// One issue: every ticker in key order and the issue's newest date.
struct IssueForecasts {
  std::vector<ShownForecast> tickers;  // in key order
  std::string newest_date;             // IssueNewestDate's; empty: no intact record
  int64_t damaged_records = 0;         // every record not intact (the newest or not)

  // Whether `t` (one of `tickers`) has a forecast of the issue's newest date.
  bool IsCurrent(const ShownForecast& t) const { return t.shown && t.Date() == newest_date; }
};

// The ticker whose 6 bytes are `ticker`, or null when the issue has none.
const ShownForecast* FindShownForecast(const IssueForecasts& issue, std::string_view ticker);

class ShownForecastReader {
 public:
  // The next stored record, in key order.
  void Add(const StoredRecord& stored);
  // The issue of every record added; call once, after the last Add.
  IssueForecasts Finish();

 private:
  enum class Found { kNone, kIntact, kDamaged };
  void EndTicker();

  IssueForecasts issue_;
  IssueNewestDate newest_;
  std::string ticker_;  // the ticker of the records being added; empty before the first
  Found found_ = Found::kNone;
  bool whole_ = false;  // a whole record of the ticker was added
  ForecastRecord found_record_{};
};

// Reads every record of `file` in one pass; the file's result (kOk or why reading failed),
// `detail` as ForEach gives it.
RecordFileResult ReadShownForecasts(RecordFile& file, IssueForecasts* issue, std::string* detail);

}  // namespace velt::tool
