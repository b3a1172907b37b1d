// The issue's newest forecast date, as the stats command gives it, the top command ranks by
// and the web index names: the largest date (record bytes 6 to 11, compared as bytes, the
// order in which the viewer takes a date as newer) among the file's sound records: whole, and
// dated by the one calendar (tools/base/calendar.h). Any other record counts as damaged.
#pragma once

#include <string>
#include <string_view>

#include "platform/records/record_file.h"

namespace velt::tool {

// Whether the issue counts a stored record: whole, and its date a calendar date. Every other
// record is damaged, as check names it (a date such as 931345 or "<scri>" is an error there).
bool IsSoundRecord(const StoredRecord& stored);

// The newest date of the records seen, fed the stored records in any order.
class IssueNewestDate {
 public:
  // Takes the record's date when it is sound and newer than any before; returns whether
  // the newest date moved on.
  bool Add(const StoredRecord& stored);
  // The newest date; empty while no sound record was seen.
  const std::string& Date() const { return date_; }

 private:
  std::string date_;
};

}  // namespace velt::tool
