// The judging of forecasts against later records, the median counter and the tallies.
#include "tools/compute/forecast_scoring.h"

#include <algorithm>
#include <cmath>

#include "tools/base/calendar.h"

namespace velt::tool {

namespace {

constexpr int32_t kDaysInWeek = 7;
constexpr int32_t kLongestWindowDays = kHorizons.back().last_week * kDaysInWeek;

// Whether a last price in the window reaches the forecast's target, on the target's side of
// the forecast's last price: at or above a target above it, at or below one below it, equal
// to one equal to it.
bool Reaches(float window_last, const ForecastOutcome& forecast) {
  const double price = static_cast<double>(window_last);
  if (forecast.change > 0) return price >= forecast.target;
  if (forecast.change < 0) return price <= forecast.target;
  return price == forecast.target;
}

int Sign(double value) { return (value > 0) - (value < 0); }

}  // namespace

void ForecastScorer::Add(const ForecastRecord& record) {
  if (!pending_.empty() && !std::equal(record.begin(), record.begin() + kTickerLength,
                                       pending_.front().outcomes[0].ticker.begin())) {
    ReleaseAll();
  }
  const ReportFigures figures = ComputeReportFigures(record, kStartDampingDivisor);
  std::array<char, 6> date{};
  std::copy_n(record.begin() + kTickerLength, date.size(), date.begin());

  Pending current;
  for (size_t h = 0; h < kReportHorizons; ++h) {
    ForecastOutcome& outcome = current.outcomes[h];
    std::copy_n(record.begin(), kTickerLength, outcome.ticker.begin());
    outcome.date = date;
    outcome.horizon = h;
    outcome.last = figures.values.last;
    outcome.percent = figures.values.percent[h];
    outcome.change = figures.values.change[h];
    outcome.target = figures.target[h];
  }
  const std::optional<int32_t> day = DayOfDate(std::string_view(date.data(), date.size()));
  if (!day) {
    for (const ForecastOutcome& outcome : current.outcomes) visit_(outcome);
    return;
  }
  current.day = *day;

  // This record judges each held record whose window it falls in: it is the window's newest
  // record so far, and its last price may reach the target.
  for (Pending& older : pending_) {
    const int32_t days_after = current.day - older.day;
    for (size_t h = 0; h < kReportHorizons; ++h) {
      if (days_after < kHorizons[h].first_week * kDaysInWeek ||
          days_after > kHorizons[h].last_week * kDaysInWeek) {
        continue;
      }
      ForecastOutcome& outcome = older.outcomes[h];
      outcome.judged = true;
      outcome.realised_date = date;
      outcome.realised_last = figures.values.last;
      if (Reaches(figures.values.last, outcome)) outcome.target_reached = true;
    }
  }
  // Records more than nine weeks older than this one can learn nothing more.
  size_t done = 0;
  while (done < pending_.size() && current.day - pending_[done].day > kLongestWindowDays) {
    Release(pending_[done]);
    ++done;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(done));
  pending_.push_back(current);
}

void ForecastScorer::Finish() { ReleaseAll(); }

void ForecastScorer::ReleaseAll() {
  for (Pending& pending : pending_) Release(pending);
  pending_.clear();
}

void ForecastScorer::Release(Pending& pending) {
  for (ForecastOutcome& outcome : pending.outcomes) {
    if (outcome.judged) {
      const double last = static_cast<double>(outcome.last);
      outcome.realised_change = static_cast<double>(outcome.realised_last) - last;
      outcome.direction_right = Sign(outcome.realised_change) == Sign(outcome.percent);
      outcome.error_dollars =
          std::fabs(outcome.realised_change - static_cast<double>(outcome.change));
      if (last > 0) {
        outcome.error_percent = std::fabs(100.0 * outcome.realised_change / last -
                                          static_cast<double>(outcome.percent));
      }
    }
    visit_(outcome);
  }
}

void MedianCounter::Add(double value) {
  constexpr double kLargest = 1e15;  // far above any error a record can give
  if (!(value >= 0)) value = 0;
  value = std::min(value, kLargest);
  int64_t hundredths = static_cast<int64_t>(std::floor(value * 100.0 + 0.5));
  constexpr int64_t kExactBelow = 100000;  // 1,000.00
  if (hundredths >= kExactBelow) {
    int64_t step = 1;
    while (hundredths / step >= 10000) step *= 10;
    hundredths = (hundredths + step / 2) / step * step;
  }
  ++counts_[hundredths];
  ++count_;
}

std::optional<int64_t> MedianCounter::MedianHundredths() const {
  if (count_ == 0) return std::nullopt;
  // The values at 1-based ranks `low` and `high` of the sorted values (the same for an odd
  // count).
  const int64_t low = (count_ + 1) / 2;
  const int64_t high = count_ / 2 + 1;
  int64_t seen = 0;
  std::optional<int64_t> low_value;
  for (const auto& [value, count] : counts_) {
    seen += count;
    if (!low_value && seen >= low) low_value = value;
    if (seen >= high) return (*low_value + value + 1) / 2;
  }
  return low_value;
}

void ScoreTally::Add(const ForecastOutcome& outcome) {
  HorizonTally& tally = horizons[outcome.horizon];
  if (!outcome.judged) {
    ++tally.not_judged;
    return;
  }
  ++tally.judged;
  if (outcome.direction_right) ++tally.direction_right;
  if (outcome.target_reached) ++tally.target_reached;
  tally.error_dollars.Add(outcome.error_dollars);
  if (outcome.error_percent) tally.error_percent.Add(*outcome.error_percent);
}

}  // namespace velt::tool
