// How the forecasts of an issue came out: each record's three horizons judged against the
// same ticker's later records dated inside the horizon's window, in one pass over the records
// in key order, holding only the records of one ticker that are at most nine weeks old. The
// forecast numbers are the report's own (ComputeReportFigures). No file or stream is touched.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/forecast_figures.h"
#include "store/forecast_record.h"

namespace velt::tool {

// One horizon of one record: judged when the ticker has a record inside the window.
struct ForecastOutcome {
  std::array<char, kTickerLength> ticker{};  // as stored
  std::array<char, 6> date{};                // the forecast's DateField as stored
  size_t horizon = 0;                        // 0, 1, 2: slots 1 to 3
  float last = 0;                            // the last price of the forecast's record
  int32_t percent = 0;                       // damped and capped, as the report shows it
  float change = 0;                          // dollars, as the report shows it
  double target = 0;                         // last plus change
  bool judged = false;
  // When judged: the window's newest record and what came of the forecast.
  std::array<char, 6> realised_date{};
  float realised_last = 0;
  double realised_change = 0;  // realised_last - last
  bool direction_right = false;
  bool target_reached = false;
  double error_dollars = 0;             // |realised change - forecast change|
  std::optional<double> error_percent;  // |100 x realised change / last - percent|; none at 0
};

// Takes the records of an issue in key order and gives each record's three outcomes once the
// file can tell no more about them: when a record of the same ticker more than nine weeks
// younger comes, when the ticker's records end, or at Finish. Outcomes come in key order of
// their records, horizons in order.
class ForecastScorer {
 public:
  using Visit = std::function<void(const ForecastOutcome&)>;
  explicit ForecastScorer(Visit visit) : visit_(std::move(visit)) {}

  // The next record in key order. A record whose date is not a calendar date is judged by
  // nothing and judges nothing: its three outcomes are not judged, and come at once.
  void Add(const ForecastRecord& record);
  // Gives the outcomes still held.
  void Finish();

 private:
  // A record's three outcomes, filled in as the window's records come, and its day.
  struct Pending {
    std::array<ForecastOutcome, kReportHorizons> outcomes;
    int32_t day = 0;
  };
  void Release(Pending& pending);
  void ReleaseAll();

  Visit visit_;
  std::vector<Pending> pending_;  // one ticker's records of the last nine weeks, oldest first
};

// The median of values held as counts of hundredths: values below 1,000 to the hundredth,
// larger ones to four significant digits, so that one counter holds at most about 160,000
// counts whatever the number of values. Each value is rounded half up to its step.
class MedianCounter {
 public:
  void Add(double value);
  int64_t Count() const { return count_; }
  // The median in hundredths (the mean of the two middle values for an even count, rounded
  // half up); nothing when no value was added.
  std::optional<int64_t> MedianHundredths() const;

 private:
  std::map<int64_t, int64_t> counts_;
  int64_t count_ = 0;
};

// The figures of one horizon over a set of forecasts.
struct HorizonTally {
  int64_t judged = 0;
  int64_t not_judged = 0;
  int64_t direction_right = 0;
  int64_t target_reached = 0;
  MedianCounter error_dollars;
  MedianCounter error_percent;
};
struct ScoreTally {
  std::array<HorizonTally, kReportHorizons> horizons;
  void Add(const ForecastOutcome& outcome);
};

}  // namespace velt::tool
