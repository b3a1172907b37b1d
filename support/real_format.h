// Fixed-point number text, as the console writes its real numbers and as the data tool's
// reports and pages print the same figures: rounded half away from zero on the value's 18
// significant digits.
#pragma once

#include <string>

namespace velt {

// The text of `value` in fixed notation with `decimals` digits after the point, without any
// width's filling. Computed in integers for the magnitudes and decimals a report shows, by
// FormatRealExpanded otherwise; both give the same text for every value.
std::string FormatReal(double value, int decimals);
// The same by the value's 18-digit decimal expansion, for every value and every count of
// decimals (0 to 40).
std::string FormatRealExpanded(double value, int decimals);

}  // namespace velt
