// The progress line of a long load or import: once a run has taken longer than the set delay
// (about a second), the records so far and their rate, rewritten in place on standard error
// when it is a terminal and never written anywhere else. The tool's MessageStream shows it,
// so every message line blanks it out first.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "tools/base/message_text.h"

namespace velt::tool {

// "forecast-data load: 1,234,567 records so far, 456,789 a second".
std::string ProgressText(std::string_view command, int64_t records, double seconds);

// `number` with a comma between each group of three digits: 1234567 gives "1,234,567".
std::string GroupedDigits(int64_t number);

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;
  // The time now: the steady clock's, or a test's own.
  using Now = std::function<Clock::time_point()>;

  // Shows progress on `err` when `wanted`, `err` is the tool's MessageStream and that stream's
  // standard error is a terminal; otherwise does nothing at all. The run's time starts now.
  ProgressLine(std::ostream& err, std::string_view command, bool wanted, Now now = Clock::now);
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Tells the count of records so far; cheap, and the line is redrawn at most a few times
  // a second.
  void Count(int64_t records) {
    if (messages_ != nullptr && (records & 63) == 0) Update(records);
  }
  // Blanks the line out (before the summary line).
  void Clear();

 private:
  void Update(int64_t records);

  MessageStream* messages_ = nullptr;
  std::string command_;
  Now now_;
  Clock::time_point start_;
  Clock::time_point shown_{};
  bool any_shown_ = false;
};

}  // namespace velt::tool
