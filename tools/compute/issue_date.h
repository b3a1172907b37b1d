// The issue's newest forecast date, as the stats command gives it and the top command ranks
// by: the largest date (record bytes 6 to 11, compared as bytes, the order in which the viewer
// takes a date as newer) among the file's whole records. Damaged records do not count.
#pragma once

#include <string>
#include <string_view>

#include "platform/record_file.h"

namespace velt::tool {

// The newest date of the records seen, fed the stored records in any order.
class IssueNewestDate {
 public:
  // Takes the record's date when it is intact and newer than any before; returns whether
  // the newest date moved on.
  bool Add(const StoredRecord& stored);
  // The newest date; empty while no intact record was seen.
  const std::string& Date() const { return date_; }

 private:
  std::string date_;
};

}  // namespace velt::tool
