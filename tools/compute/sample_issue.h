// A synthetic issue for tests, demonstrations and benchmarks: invented optionable stocks,
// each with weekly forecast records ending at the issue's date 930326, with plausible prices,
// volumes, forecast percents and changes. The same options always give the same records;
// ABC's newest record is the worked example of the record format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velt::tool {

inline constexpr char kSampleNewestDate[] = "930326";
inline constexpr char kSampleAbcRecord[] =
    "ABC   930326012345501249855060500050005000501924980850320500005000050000001600001632001584"
    "001592";

struct SampleOptions {
  int tickers = 800;  // ABC included
  int weeks = 4;      // dates per ticker at most; a few tickers have fewer
  uint64_t seed = 19930326;
};

inline constexpr int kSampleMaxTickers = 200000;
inline constexpr int kSampleMaxWeeks = 520;

// The issue's records in key order, each 96 bytes.
std::vector<std::string> MakeSampleIssue(const SampleOptions& options);

// The date `weeks` weeks before the YYMMDD date `date`, as YYMMDD; empty when `date` is not a
// calendar date or the result falls before 1900.
std::string WeeksBefore(const std::string& date, int weeks);

}  // namespace velt::tool
