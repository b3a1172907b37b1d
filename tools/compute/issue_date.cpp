// The intact record and the issue's newest date: the one rule of the reading commands.
#include "tools/compute/issue_date.h"

#include "store/forecast_record.h"

namespace velt::tool {

bool IsIntactRecord(const StoredRecord& stored) {
  return stored.record.size() == static_cast<size_t>(kForecastRecordLength) &&
         stored.record.substr(0, kTickerKeyLength) == stored.key;
}

std::string_view ForecastDateOf(const StoredRecord& intact) {
  return intact.record.substr(kTickerLength, kTickerKeyLength - kTickerLength);
}

bool IssueNewestDate::Add(const StoredRecord& stored) {
  if (!IsIntactRecord(stored)) return false;
  const std::string_view date = ForecastDateOf(stored);
  if (!date_.empty() && date <= date_) return false;
  date_ = date;
  return true;
}

}  // namespace velt::tool
