// A synthetic issue for tests, demonstrations and benchmarks: invented optionable stocks,
// each with weekly forecast records ending at the issue's date 930326, with plausible prices,
// volumes, forecast percents and changes. The same options always give the same records;
// ABC's newest record is the worked example of the record format. The records come one at a
// time in key order, so that an issue of any size is written in a small, fixed memory.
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

// The issue's records in key order, one at a time. The tickers are invented first and sorted,
// each with the point of the random sequence where its weeks begin; a ticker's weeks (at most
// kSampleMaxWeeks records) are made when it comes, so only they are held, beside 16 bytes a
// ticker.
class SampleIssue {
 public:
  explicit SampleIssue(const SampleOptions& options);
  // The next record, 96 bytes, into `record`; false after the last.
  bool Next(std::string* record);

 private:
  struct TickerStart {
    uint32_t code = 0;   // the ticker's letters, 5 bits each from the first: sorts as the text
    uint64_t state = 0;  // the random sequence where its weeks begin
  };
  void MakeWeeks(const TickerStart& start);

  SampleOptions options_;
  std::vector<TickerStart> tickers_;  // in key order
  size_t next_ticker_ = 0;
  std::vector<std::string> weeks_;  // the current ticker's records not yet given, newest first
};

// The date `weeks` weeks before the YYMMDD date `date`, as YYMMDD; empty when `date` is not a
// calendar date or the result falls before 1900.
std::string WeeksBefore(const std::string& date, int weeks);

}  // namespace velt::tool
