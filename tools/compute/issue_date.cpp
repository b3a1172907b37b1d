// The issue's newest date: the one rule of the reading commands.
#include "tools/compute/issue_date.h"

#include "store/forecast_record.h"
#include "tools/compute/calendar.h"
#include "tools/input/data_file_reader.h"

namespace velt::tool {

std::string_view ForecastDateOf(const StoredRecord& intact) {
  return intact.record.substr(kTickerLength, kTickerKeyLength - kTickerLength);
}

bool IsSoundRecord(const StoredRecord& stored) {
  return IsWholeRecord(stored) && DayOfDate(ForecastDateOf(stored)).has_value();
}

bool IssueNewestDate::Add(const StoredRecord& stored) {
  if (!IsSoundRecord(stored)) return false;
  const std::string_view date = ForecastDateOf(stored);
  if (!date_.empty() && date <= date_) return false;
  date_ = date;
  return true;
}

}  // namespace velt::tool
