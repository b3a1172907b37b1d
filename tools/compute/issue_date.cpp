// The issue's newest date: the one rule of the reading commands.
#include "tools/compute/issue_date.h"

#include "store/forecast_figures.h"
#include "tools/base/calendar.h"
#include "tools/input/data_file_reader.h"

namespace velt::tool {

bool IsSoundRecord(const StoredRecord& stored) {
  return IsWholeRecord(stored) && DayOfDate(ForecastDateText(stored.record)).has_value();
}

bool IssueNewestDate::Add(const StoredRecord& stored) {
  if (!IsSoundRecord(stored)) return false;
  const std::string_view date = ForecastDateText(stored.record);
  if (!date_.empty() && date <= date_) return false;
  date_ = date;
  return true;
}

}  // namespace velt::tool
