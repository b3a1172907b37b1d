// Each ticker's shown forecast in one pass: the look-up worked out from key order as the
// ranking does it, the report's figures computed once per ticker, on its found record only.
#include "tools/compute/shown_forecasts.h"

#include <algorithm>

#include "support/short_string.h"
#include "tools/input/data_file_reader.h"

namespace velt::tool {

void ShownForecastReader::Add(const StoredRecord& stored) {
  const bool intact = IsSoundRecord(stored);  // a record of no calendar date is damaged
  if (!intact) ++issue_.damaged_records;
  newest_.Add(stored);
  // A key shorter than a ticker is found by no look-up of a ticker that has records.
  if (stored.key.size() < static_cast<size_t>(kTickerLength)) return;
  const std::string_view ticker = stored.key.substr(0, kTickerLength);
  if (ticker != ticker_) {
    EndTicker();
    ticker_ = ticker;
    found_ = Found::kNone;
    whole_ = false;
  }
  whole_ = whole_ || intact;
  if (stored.key.substr(kTickerLength) > kLookUpDate) return;  // beyond the look-up's key
  found_ = intact ? Found::kIntact : Found::kDamaged;
  if (intact) std::copy(stored.record.begin(), stored.record.end(), found_record_.begin());
}

void ShownForecastReader::EndTicker() {
  if (ticker_.empty()) return;
  ShownForecast& t = issue_.tickers.emplace_back();
  std::copy(ticker_.begin(), ticker_.end(), t.ticker.begin());
  t.date.fill(' ');
  t.whole = whole_;
  if (found_ != Found::kIntact || PreparedTicker(ShortString(ticker_)).View() != ticker_) return;
  t.shown = true;
  const std::string_view date = ForecastDateText(found_record_);
  std::copy(date.begin(), date.end(), t.date.begin());
  const ReportFigures figures = ComputeReportFigures(found_record_, kStartDampingDivisor);
  for (size_t k = 0; k < kReportHorizons; ++k) {
    t.percent[k] = static_cast<int16_t>(figures.values.percent[k]);
  }
}

IssueForecasts ShownForecastReader::Finish() {
  EndTicker();
  ticker_.clear();
  issue_.newest_date = newest_.Date();
  return std::move(issue_);
}

const ShownForecast* FindShownForecast(const IssueForecasts& issue, std::string_view ticker) {
  const auto found = std::lower_bound(
      issue.tickers.begin(), issue.tickers.end(), ticker,
      [](const ShownForecast& t, std::string_view wanted) { return t.Ticker() < wanted; });
  return found != issue.tickers.end() && found->Ticker() == ticker ? &*found : nullptr;
}

RecordFileResult ReadShownForecasts(RecordFile& file, IssueForecasts* issue, std::string* detail) {
  ShownForecastReader reader;
  const RecordFileResult result = file.ForEach(
      [&reader](const StoredRecord& stored) {
        reader.Add(stored);
        return true;
      },
      detail);
  *issue = reader.Finish();
  return result;
}

}  // namespace velt::tool
