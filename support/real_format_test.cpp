// Tests of the fixed-point number text: the roundings at the kept decimal and at the 18th
// digit, signs, carries and widths, and the integer path against the decimal expansion.
#include "support/real_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace velt {
namespace {

struct RealCase {
  double value;
  int width;
  int decimals;
  const char* text;
};

TEST(RealFormat, RoundsHalfAwayFromZeroOnEighteenDigits) {
  const RealCase kCases[] = {
      {3.14159, 8, 3, "   3.142"},
      {-12.5, 6, 1, " -12.5"},
      {987.5, 3, 1, "987.5"},  // wider than its field: written whole
      {1.25, 0, 1, "1.3"},
      {-0.026, 0, 1, "-0.0"},
      {0.0, 0, 3, "0.000"},
      {0.25, 0, 1, "0.3"},
      {0.0625, 0, 3, "0.063"},
      {static_cast<double>(2.45f), 0, 1, "2.5"},  // 2.4500000477
      {static_cast<double>(0.35f), 0, 1, "0.3"},  // 0.3499999940
      {-0.0004, 0, 3, "-0.000"},                  // the sign follows the value
      {-0.0, 0, 3, "-0.000"},
      {9.9996, 0, 3, "10.000"},  // the carry reaches a new digit
      {99.95, 7, 1, "  100.0"},  // 99.950000000000003 rounds up
      {0.5, 0, 0, "1"},
      {31249.96875, 8, 3, "31249.969"},
      {-1562.5, 8, 1, " -1562.5"},
      {3.99875, 0, 1, "4.0"},
      {1e20, 0, 1, "100000000000000000000.0"},
  };
  for (const RealCase& c : kCases) {
    std::string text = FormatReal(c.value, c.decimals);
    std::string padded =
        std::string(static_cast<size_t>(std::max(0, c.width - static_cast<int>(text.size()))),
                    ' ') +
        text;
    EXPECT_EQ(padded, c.text) << c.value << " in " << c.width << "." << c.decimals;
  }
}

// The integer path of FormatReal against the decimal expansion it replaces, over values of
// every kind a report writes and the hard cases of the two roundings: exact halves at the
// last kept decimal, ties at the 18th digit, carries into a new digit, the bounds of the
// integer path, single-precision values widened, neighbours one unit apart, and random
// magnitudes. Every value with both signs and 0 to 20 decimals.
TEST(RealFormat, IntegerPathGivesTheExpansionsDigits) {
  std::vector<double> values = {0.0,
                                0.5,
                                1.5,
                                2.5,
                                0.25,
                                0.125,
                                0.0625,
                                1.0 / 1024,
                                12.5,
                                99.95,
                                9.9996,
                                999.9995,
                                0.45,
                                0.55,
                                1e-5,
                                0.99999e-5,
                                1e17,
                                0.99999999999999999e17,
                                9007199254740993.0,  // 2^53 + 1 (stored as 2^53)
                                123456789012345.678,
                                31249.96875,
                                1562.5,
                                3.99875,
                                0.1,
                                0.2,
                                0.3,
                                1.0 / 3,
                                2.0 / 3,
                                100.0,
                                1000.0,
                                99999999999999999.0,
                                0.000123456789012345678};
  // Halves of the last decimal: k + 0.5 units of 10^-d, as close as a double gets.
  for (int d = 0; d <= 6; ++d) {
    for (int k = 0; k < 200; k += 7) {
      values.push_back((k + 0.5) / std::pow(10.0, d));
    }
  }
  // Exact binary fractions, which the report's single-precision fields often are.
  for (int n = 1; n <= 30; ++n) {
    for (int k = 1; k < 64; k += 3) values.push_back(std::ldexp(static_cast<double>(k), -n));
  }
  // Ties of the 18-digit rounding: an integer plus 2^-n has n decimals ending in 5, so some
  // have exactly 19 significant digits (1 + 2^-18 = 1.000003814697265625).
  for (double whole : {0.0, 1.0, 2.0, 3.0, 7.0, 10.0, 17.0, 100.0, 999.0, 12345.0, 8388607.0}) {
    for (int n = 1; n <= 52; ++n) values.push_back(whole + std::ldexp(1.0, -n));
  }
  // Neighbours one unit apart near the top of the integer path.
  for (double v : {1e16, 5e15, 2.5e16, 7.205759403792794e16}) {
    double x = v;
    for (int i = 0; i < 20; ++i) {
      values.push_back(x);
      x = std::nextafter(x, 1e300);
    }
  }
  std::mt19937_64 random(20240613);
  for (int i = 0; i < 4000; ++i) {
    const double exponent = std::uniform_real_distribution<double>(-7, 18)(random);
    const double v = std::pow(10.0, exponent);
    values.push_back(v);
    values.push_back(static_cast<double>(static_cast<float>(v)));
    values.push_back(std::nextafter(v, 0.0));
    values.push_back(std::round(v * 1000) / 1000);
  }
  for (double v : values) {
    for (double signed_value : {v, -v}) {
      for (int decimals = 0; decimals <= 20; ++decimals) {
        ASSERT_EQ(FormatReal(signed_value, decimals), FormatRealExpanded(signed_value, decimals))
            << std::hexfloat << signed_value << " with " << decimals << " decimals";
      }
    }
  }
}

}  // namespace
}  // namespace velt
