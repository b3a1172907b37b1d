// QueryRunner: the query loop's pass (prompt, read, trim, pad, upper-case, look-up, answer).
#include "bench/query_bench.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/forecast_report.h"
#include "app/not_found_screen.h"
#include "support/text_utils.h"

namespace velt::bench {

namespace {

constexpr std::string_view kPrompt = " PLEASE ENTER TICKER SYMBOL, (OR ! TO QUIT): ";
constexpr std::string_view kPromptBlanks =
    "                                                                        ";  // 72

}  // namespace

void QueryRunner::AbortEnd::End(int code) {
  std::fprintf(stderr, "bench: the console ended the query with code %d\n", code);
  std::abort();
}

// Later members are built from earlier ones, and members are constructed in the order the header
// declares them, so keep that order. The process host gets three callbacks that do nothing.
QueryRunner::QueryRunner()
    : console_(screen_, display_, end_),
      engine_(vector_),
      host_([](std::string_view) {}, [] {}, [] {}),
      launcher_(host_),
      store_(vector_, launcher_, console_, "555-0100") {}

bool QueryRunner::Open(const std::string& folder, const RecordTable& truth,
                       const std::vector<TickerKey>& keys, std::string* error) {
  std::error_code failure;
  const std::filesystem::path here = std::filesystem::current_path(failure);
  // OpenForecastFile takes no path, so the working directory is switched around it and put back
  // before the status is checked, whether the open worked or not.
  std::filesystem::current_path(folder, failure);
  store_.OpenForecastFile();
  std::filesystem::current_path(here, failure);
  if (store_.LastStatus() != kStatusSuccess) {
    *error = "open status " + std::to_string(store_.LastStatus());
    return false;
  }
  // The truth's record at or before the key counts as an answer only if its ticker is the same. A
  // report where none is due fails the check just as a missing one does.
  for (const TickerKey& key : keys) {
    Run(key);
    const long index = truth.FindLessOrEqual(key);
    const bool reported =
        index >= 0 && std::equal(key.begin(), key.begin() + kTickerLength,
                                 truth.records[static_cast<size_t>(index)].begin());
    const std::string ticker_row =
        " STOCK TICKER SYMBOL: " + std::string(key.data(), kTickerLength);
    const bool shows_report = screen_.Row(12).starts_with(ticker_row);
    if (reported != shows_report) {
      *error = "wrong screen for \"" + std::string(key.data(), kTickerLength) + "\"";
      return false;
    }
  }
  return true;
}

// Typing stops at the first blank, so a key starting "ABC " is typed as "abc" and a carriage
// return.
void QueryRunner::Run(const TickerKey& key) {
  typed_.clear();
  for (int i = 0; i < kTickerLength && key[static_cast<size_t>(i)] != ' '; ++i) {
    typed_ += static_cast<char>(LowCaseChar(static_cast<uint8_t>(key[static_cast<size_t>(i)])));
  }
  typed_ += '\r';
  // The keys are queued before ReadLine runs, so the line editor finds the whole line waiting.
  display_.PushText(typed_);

  console_.EndLine();
  console_.MoveCursor(1, kScreenRows - 1);
  console_.WriteText(kPromptBlanks);
  console_.MoveCursor(1, kScreenRows);
  console_.WriteText(kPrompt);
  const ShortString line = console_.ReadLine(ShortString::kMaxCapacity);
  // Padding brings the text back to the width of a record's ticker, which the comparison below
  // needs: "abc" becomes "ABC" and blanks up to kTickerLength.
  const ShortString text = UpperCaseText(PadRight(TrimRight(line), kTickerLength));
  // A failed look-up draws neither screen.
  if (store_.LookUpForecast(text) != kStatusSuccess) return;
  const ForecastRecord& record = store_.Record();
  // A successful look-up can still land on a record with another ticker, so the tickers decide
  // which screen is shown.
  if (text.View() == std::string_view(record.data(), kTickerLength)) {
    ShowReport(console_, record, kStartDampingDivisor);
  } else {
    ShowNotFound(console_, text);
  }
}

}  // namespace velt::bench
