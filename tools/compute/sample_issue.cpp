// The synthetic issue's generator: its own small random number generator (so the output is
// the same on every machine), invented tickers, a price walk per stock and forecasts that
// agree with each other across the horizons. The random sequence is drawn as if every
// ticker's weeks were made in the order the tickers were invented; each ticker's part of it is
// found without making its records (every week draws the same count of numbers), so the
// records can be made in key order one ticker at a time.
#include "tools/compute/sample_issue.h"

#include <algorithm>
#include <cmath>

#include "store/forecast_record.h"
#include "tools/base/calendar.h"

namespace velt::tool {

namespace {

// splitmix64: small, fast and the same everywhere.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    ++draws_;
    uint64_t z = (state_ += kStep);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  double Between(double low, double high) { return low + (high - low) * Unit(); }
  // Uniform whole number in [0, count).
  int Below(int count) { return static_cast<int>(Unit() * count); }
  // Roughly normal, mean 0, deviation 1 (sum of four uniforms).
  double Bell() { return (Unit() + Unit() + Unit() + Unit() - 2.0) * 1.7320508075688772; }

  // Where the sequence stands: a Random made of it draws what this one would draw next.
  uint64_t State() const { return state_; }
  // Passes over `count` numbers without drawing them.
  void Skip(uint64_t count) {
    state_ += count * kStep;
    draws_ += count;
  }
  // How many numbers were drawn (or skipped) since it was made.
  uint64_t Draws() const { return draws_; }

 private:
  static constexpr uint64_t kStep = 0x9E3779B97F4A7C15ULL;
  uint64_t state_;
  uint64_t draws_ = 0;
};

// `value` in exactly `width` digits, clamped to what they can hold.
std::string Digits(int64_t value, int width) {
  int64_t top = 1;
  for (int i = 0; i < width; ++i) top *= 10;
  value = std::clamp<int64_t>(value, 0, top - 1);
  std::string text(static_cast<size_t>(width), '0');
  for (int i = width - 1; i >= 0 && value > 0; --i, value /= 10) {
    text[static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
  }
  return text;
}

// An invented ticker of 1 to 4 letters, most of 3 or 4.
std::string InventTicker(Random& random) {
  const double pick = random.Unit();
  const int letters = pick < 0.03 ? 1 : pick < 0.12 ? 2 : pick < 0.60 ? 3 : 4;
  std::string ticker;
  for (int i = 0; i < letters; ++i) ticker.push_back(static_cast<char>('A' + random.Below(26)));
  return ticker;
}

// A price in 32nds of a dollar, on an eighth of a dollar, at least 1/8.
int64_t ToEighths(double dollars) { return std::max<int64_t>(4, std::llround(dollars * 8.0) * 4); }

std::string MakeRecord(const std::string& ticker, const std::string& date, double price,
                       Random& random) {
  const int64_t last = ToEighths(price);
  const double last_dollars = static_cast<double>(last) / 32.0;
  const int64_t prev = ToEighths(last_dollars * (1.0 + 0.015 * random.Bell()));
  const int64_t high = std::max(last, prev) + ToEighths(last_dollars * random.Between(0, 0.03)) - 4;
  const int64_t low = std::max<int64_t>(
      4, std::min(last, prev) - ToEighths(last_dollars * random.Between(0, 0.03)) + 4);
  const int64_t volume = std::llround(std::exp(random.Between(std::log(5.0), std::log(60000.0))));

  // One outlook for the stock, growing with the horizon; slots 4 to 6 reach further.
  const double outlook = random.Between(-1.0, 1.0);
  static constexpr double kReach[kForecastSlots] = {6, 11, 17, 22, 27, 32};
  static constexpr double kNoise[kForecastSlots] = {2.5, 4, 6, 7, 8, 9};
  std::string record = ticker;
  record.resize(kTickerLength, ' ');
  record += date;
  record += Digits(volume, 6);
  int percents[kForecastSlots];
  for (int k = 0; k < kForecastSlots; ++k) {
    percents[k] = static_cast<int>(std::lround(outlook * kReach[k] + kNoise[k] * random.Bell()));
    record += Digits(percents[k] + kPercentBias, 4);
  }
  for (int k = 0; k < kForecastSlots; ++k) {
    const int64_t change = std::llround(static_cast<double>(last) * percents[k] / 100.0);
    record += Digits(change + kChangeBias, 5);
  }
  record += Digits(last, 6);
  record += Digits(high, 6);
  record += Digits(low, 6);
  record += Digits(prev, 6);
  return record;
}

// A ticker of 1 to 4 capital letters as 5 bits a letter (1 for A to 26 for Z, 0 past the end),
// the first letter highest: codes sort as the tickers' texts do, and index a table of them.
constexpr int kCodeBits = 5 * 4;
uint32_t TickerCode(const std::string& ticker) {
  uint32_t code = 0;
  for (size_t i = 0; i < 4; ++i) {
    code = (code << 5) | (i < ticker.size() ? static_cast<uint32_t>(ticker[i] - 'A' + 1) : 0u);
  }
  return code;
}
std::string TickerText(uint32_t code) {
  std::string ticker;
  for (int shift = kCodeBits - 5; shift >= 0; shift -= 5) {
    const uint32_t letter = (code >> shift) & 31u;
    if (letter != 0) ticker.push_back(static_cast<char>('A' + letter - 1));
  }
  return ticker;
}

// What a ticker draws before its weeks: how many weeks it has (about one stock in ten is newly
// listed and has fewer) and its first price.
struct TickerOpening {
  int weeks = 0;
  double price = 0;
};
TickerOpening OpenTicker(bool is_abc, int most_weeks, Random& random) {
  TickerOpening opening;
  opening.weeks = !is_abc && random.Unit() < 0.1 ? 1 + random.Below(most_weeks) : most_weeks;
  opening.price = is_abc ? 50.0 : std::exp(random.Between(std::log(2.0), std::log(150.0)));
  return opening;
}

// One week of a ticker, `back` weeks before the issue's date: its record, and the price
// walked on to the week before.
std::string MakeWeek(const std::string& ticker, bool is_abc, int back, double* price,
                     Random& random) {
  const std::string date = WeeksBefore(kSampleNewestDate, back);
  std::string record = MakeRecord(ticker, date, *price, random);
  if (is_abc && back == 0) record = kSampleAbcRecord;
  *price = std::clamp(*price * (1.0 + 0.04 * random.Bell()), 0.5, 5000.0);
  return record;
}

// How many numbers one week draws: the same for every week, whatever it draws.
uint64_t DrawsPerWeek() {
  Random random(0);
  double price = 50.0;
  MakeWeek("A", false, 1, &price, random);
  return random.Draws();
}

}  // namespace

std::string WeeksBefore(const std::string& date, int weeks) {
  const std::optional<int32_t> day = DayOfDate(date);
  return day ? DateOfDay(*day - 7 * weeks) : std::string();
}

SampleIssue::SampleIssue(const SampleOptions& options) : options_(options) {
  Random random(options.seed);
  std::vector<bool> taken(size_t{1} << kCodeBits);
  tickers_.reserve(static_cast<size_t>(options.tickers));
  const uint32_t abc = TickerCode("ABC");
  taken[abc] = true;
  tickers_.push_back({abc, 0});
  while (static_cast<int>(tickers_.size()) < options.tickers) {
    const uint32_t code = TickerCode(InventTicker(random));
    if (!taken[code]) {
      taken[code] = true;
      tickers_.push_back({code, 0});
    }
  }
  // Each ticker's part of the sequence, in the order they were invented.
  const uint64_t draws_per_week = DrawsPerWeek();
  for (TickerStart& ticker : tickers_) {
    ticker.state = random.State();
    const TickerOpening opening = OpenTicker(ticker.code == abc, options.weeks, random);
    random.Skip(static_cast<uint64_t>(opening.weeks) * draws_per_week);
  }
  std::sort(tickers_.begin(), tickers_.end(),
            [](const TickerStart& a, const TickerStart& b) { return a.code < b.code; });
}

void SampleIssue::MakeWeeks(const TickerStart& start) {
  Random random(start.state);
  const std::string ticker = TickerText(start.code);
  const bool is_abc = ticker == "ABC";
  TickerOpening opening = OpenTicker(is_abc, options_.weeks, random);
  weeks_.clear();
  for (int back = 0; back < opening.weeks; ++back) {
    weeks_.push_back(MakeWeek(ticker, is_abc, back, &opening.price, random));
  }
}

bool SampleIssue::Next(std::string* record) {
  while (weeks_.empty()) {
    if (next_ticker_ == tickers_.size()) return false;
    MakeWeeks(tickers_[next_ticker_++]);
  }
  // The oldest week first: a ticker's keys differ only in the date, which sorts as time does.
  *record = std::move(weeks_.back());
  weeks_.pop_back();
  return true;
}

}  // namespace velt::tool
