// The synthetic issue's generator: its own small random number generator (so the output is
// the same on every machine), invented tickers, a price walk per stock and forecasts that
// agree with each other across the horizons.
#include "tools/compute/sample_issue.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "store/forecast_record.h"
#include "tools/compute/calendar.h"

namespace velt::tool {

namespace {

// splitmix64: small, fast and the same everywhere.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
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

 private:
  uint64_t state_;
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

}  // namespace

std::string WeeksBefore(const std::string& date, int weeks) {
  const std::optional<int32_t> day = DayOfDate(date);
  return day ? DateOfDay(*day - 7 * weeks) : std::string();
}

std::vector<std::string> MakeSampleIssue(const SampleOptions& options) {
  Random random(options.seed);
  std::vector<std::string> tickers = {"ABC"};
  std::set<std::string> taken = {"ABC"};
  while (static_cast<int>(tickers.size()) < options.tickers) {
    std::string ticker = InventTicker(random);
    if (taken.insert(ticker).second) tickers.push_back(ticker);
  }

  std::vector<std::string> records;
  records.reserve(static_cast<size_t>(options.tickers) * static_cast<size_t>(options.weeks));
  for (const std::string& ticker : tickers) {
    const bool is_abc = ticker == "ABC";
    // About one stock in ten is newly listed and has fewer weeks.
    const int weeks =
        !is_abc && random.Unit() < 0.1 ? 1 + random.Below(options.weeks) : options.weeks;
    double price = is_abc ? 50.0 : std::exp(random.Between(std::log(2.0), std::log(150.0)));
    for (int back = 0; back < weeks; ++back) {
      const std::string date = WeeksBefore(kSampleNewestDate, back);
      std::string record = MakeRecord(ticker, date, price, random);
      if (is_abc && back == 0) record = kSampleAbcRecord;
      records.push_back(std::move(record));
      price = std::clamp(price * (1.0 + 0.04 * random.Bell()), 0.5, 5000.0);
    }
  }
  std::sort(records.begin(), records.end(), [](const std::string& a, const std::string& b) {
    return a.compare(0, kTickerKeyLength, b, 0, kTickerKeyLength) < 0;
  });
  return records;
}

}  // namespace velt::tool
