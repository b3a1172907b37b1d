// For tests: the whole sample issue at once, the records of SampleIssue in key order, each
// 96 bytes.
#pragma once

#include <string>
#include <vector>

#include "tools/compute/sample_issue.h"

namespace velt::tool {

inline std::vector<std::string> MakeSampleIssue(const SampleOptions& options) {
  SampleIssue issue(options);
  std::vector<std::string> records;
  for (std::string record; issue.Next(&record);) records.push_back(std::move(record));
  return records;
}

}  // namespace velt::tool
