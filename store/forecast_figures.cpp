// The report's arithmetic (damping, the percent limit, the cap, the targets), the look-up key
// and the forecast date. Dollar values are 32-bit floats; every step is worked in double
// precision and stored back as a float.
#include "store/forecast_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velt {

namespace {

// The nearest integer; with the divisor 1.2f no quotient of the report is a tie.
int32_t Nearest(double value) { return static_cast<int32_t>(std::lround(value)); }

}  // namespace

int32_t PercentLimit(float last, float damping_divisor) {
  if (last < 100.0f) {
    return Nearest((80.0 + (-0.75 * static_cast<double>(last))) /
                   static_cast<double>(damping_divisor));
  }
  return 5;  // taken as it stands, not divided
}

ReportFigures ComputeReportFigures(const ForecastRecord& record, float damping_divisor) {
  ReportFigures figures;
  ForecastValues& v = figures.values;
  v = DecodeForecastRecord(record);
  const double divisor = static_cast<double>(damping_divisor);
  for (size_t k = 0; k < kReportHorizons; ++k) {
    v.percent[k] = Nearest(static_cast<double>(v.percent[k]) / divisor);
    v.change[k] = static_cast<float>(static_cast<double>(v.change[k]) / divisor);
  }
  figures.percent_limit = PercentLimit(v.last, damping_divisor);
  for (size_t k = 0; k < kReportHorizons; ++k) {
    if (std::abs(v.percent[k]) > figures.percent_limit) {
      v.percent[k] = v.percent[k] > 0 ? figures.percent_limit : -figures.percent_limit;
      v.change[k] = static_cast<float>(static_cast<double>(v.percent[k]) *
                                       static_cast<double>(v.last) / 100.0);
    }
  }
  const double last = static_cast<double>(v.last);
  figures.net_change = last - static_cast<double>(v.prev_close);
  for (size_t k = 0; k < kReportHorizons; ++k) {
    figures.target[k] = last + static_cast<double>(v.change[k]);
  }
  return figures;
}

TickerKey LookUpKey(std::string_view ticker) {
  TickerKey key;
  std::fill(key.begin(), key.begin() + kTickerLength, ' ');
  std::copy_n(ticker.begin(), std::min<size_t>(ticker.size(), kTickerLength), key.begin());
  std::copy(kLookUpDate.begin(), kLookUpDate.end(), key.begin() + kTickerLength);
  return key;
}

std::string_view ForecastDateText(std::string_view record) {
  return record.substr(kTickerLength, kForecastDateLength);
}

std::string_view ForecastDateText(const ForecastRecord& record) {
  return std::string_view(record.data() + kTickerLength, kForecastDateLength);
}

}  // namespace velt
