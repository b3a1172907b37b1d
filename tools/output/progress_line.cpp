// The progress line's text and the timing of its redraws.
#include "tools/output/progress_line.h"

#include <utility>

namespace velt::tool {

// Words the progress line and decides when it is drawn. The constructor sets messages_ only for a
// wanted line on a terminal's MessageStream, and Update relies on Count having found it set.
// Update first waits out the delay since start_, then at least 250 ms between redraws; Clear
// resets any_shown_, so a second call writes nothing.
std::string GroupedDigits(int64_t number) {
  const bool negative = number < 0;
  const std::string digits = std::to_string(number).substr(negative ? 1 : 0);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: in 1234567 before the 2 (six
    // left) and the 5 (three left).
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return negative ? "-" + grouped : grouped;
}

std::string ProgressText(std::string_view command, int64_t records, double seconds) {
  const double rate = seconds > 0.001 ? static_cast<double>(records) / seconds : 0.0;
  std::string text = "forecast-data " + std::string(command) + ": " + GroupedDigits(records) +
                     (records == 1 ? " record" : " records") + " so far";
  if (rate > 0) text += ", " + GroupedDigits(static_cast<int64_t>(rate)) + " a second";
  return text;
}

// now_ is declared before start_ in the class, so it is already set when start_ calls it.
ProgressLine::ProgressLine(std::ostream& err, std::string_view command, bool wanted, Now now)
    : command_(command), now_(std::move(now)), start_(now_()) {
  auto* messages = dynamic_cast<MessageStream*>(&err);
  if (wanted && messages != nullptr && messages->Progress().terminal) messages_ = messages;
}

void ProgressLine::Update(int64_t records) {
  const Clock::time_point now = now_();
  if (now - start_ < messages_->Progress().delay) return;
  if (any_shown_ && now - shown_ < std::chrono::milliseconds(250)) return;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  messages_->ShowTransient(ProgressText(command_, records, seconds));
  shown_ = now;
  any_shown_ = true;
}

void ProgressLine::Clear() {
  if (messages_ != nullptr && any_shown_) messages_->ClearTransient();
  any_shown_ = false;
}

}  // namespace velt::tool
