// Fixed-point number text: a value with a given count of decimals, rounded half away from
// zero on the value's 18 significant digits, as the console writes its real numbers. Computed
// in integers for the magnitudes and decimals a report shows, by the value's decimal
// expansion otherwise; both give the same text for every value.
#include "support/real_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace velt {

namespace {

// The fixed-point format in integers for the common case: a magnitude from 1e-5 to below
// 1e17 with at most kMaxFastDecimals decimals. The stored value m * 2^e is first rounded to 18
// significant digits as its exact decimal expansion would be (to nearest, a tie to even, as
// the expansion's last digit is), then those digits half away from zero at `decimals` digits
// after the point: the same two roundings as the expansion in FormatRealExpanded, whose
// digits these are. `kept` is the number times 10^decimals; false outside the case.
constexpr int kMaxFastDecimals = 17;

__extension__ typedef unsigned __int128 Wide;  // products of 53 bits and 10^22

constexpr uint64_t kPowersOfTen[] = {1ULL,
                                     10ULL,
                                     100ULL,
                                     1000ULL,
                                     10000ULL,
                                     100000ULL,
                                     1000000ULL,
                                     10000000ULL,
                                     100000000ULL,
                                     1000000000ULL,
                                     10000000000ULL,
                                     100000000000ULL,
                                     1000000000000ULL,
                                     10000000000000ULL,
                                     100000000000000ULL,
                                     1000000000000000ULL,
                                     10000000000000000ULL,
                                     100000000000000000ULL,
                                     1000000000000000000ULL,
                                     10000000000000000000ULL};

Wide PowerOfTen(int n) {
  if (n <= 19) return kPowersOfTen[n];
  return static_cast<Wide>(kPowersOfTen[19]) * kPowersOfTen[n - 19];
}

// round(mantissa * 2^exponent * 10^scale), to nearest with a tie to even; scale >= 0, and
// the product's whole part below 10^19.
uint64_t ScaledDigits(uint64_t mantissa, int exponent, int scale) {
  const Wide product = static_cast<Wide>(mantissa) * PowerOfTen(scale);
  if (exponent >= 0) return static_cast<uint64_t>(product << exponent);
  const int shift = -exponent;
  const Wide whole = product >> shift;
  const Wide rest = product - (whole << shift);
  const Wide half = static_cast<Wide>(1) << (shift - 1);
  const bool up = rest > half || (rest == half && (whole & 1) != 0);
  return static_cast<uint64_t>(whole) + (up ? 1 : 0);
}

bool KeptDigits(double magnitude, int decimals, uint64_t* kept) {
  if (magnitude == 0.0) {
    *kept = 0;
    return true;
  }
  if (!(magnitude >= 1e-5 && magnitude < 1e17)) return false;
  int binary_exponent = 0;
  const double fraction = std::frexp(magnitude, &binary_exponent);  // [0.5, 1)
  const uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
  const int exponent = binary_exponent - 53;
  // The decimal exponent of the leading digit: a guess from the binary one, then corrected.
  int leading = static_cast<int>(std::floor((binary_exponent - 1) * 0.30102999566398120));
  uint64_t digits = 0;  // 18 significant digits: 10^17 <= digits < 10^18
  for (int attempt = 0;; ++attempt) {
    if (attempt == 3) return false;
    const int scale = 17 - leading;
    if (scale < 0 || scale > 22) return false;
    digits = ScaledDigits(mantissa, exponent, scale);
    if (digits < kPowersOfTen[17]) {
      --leading;
    } else if (digits == kPowersOfTen[18]) {
      // The rounding carried into a 19th digit: 1 and seventeen zeros, one place up.
      digits = kPowersOfTen[17];
      ++leading;
      break;
    } else if (digits > kPowersOfTen[18]) {
      ++leading;
    } else {
      break;
    }
  }
  // The number is digits * 10^(leading - 17); keep `decimals` digits after the point.
  const int drop = 17 - leading - decimals;  // digits of `digits` below the last kept one
  if (drop <= 0) {
    const Wide whole = static_cast<Wide>(digits) * PowerOfTen(-drop);
    if (whole >= kPowersOfTen[19]) return false;
    *kept = static_cast<uint64_t>(whole);
    return true;
  }
  if (drop > 18) {
    *kept = 0;  // every digit is below half a unit of the last decimal
    return true;
  }
  const uint64_t unit = kPowersOfTen[drop];
  *kept = digits / unit + (digits % unit >= unit / 2 ? 1 : 0);
  return true;
}

}  // namespace

std::string FormatReal(double value, int decimals) {
  uint64_t kept = 0;
  const double magnitude = std::fabs(value);
  if (decimals < 0 || decimals > kMaxFastDecimals || !KeptDigits(magnitude, decimals, &kept)) {
    return FormatRealExpanded(value, decimals);
  }
  // The kept digits as text: the whole part, the point and `decimals` digits after it.
  char digits[24];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + kept % 10);
    kept /= 10;
  } while (kept != 0 || length <= decimals);
  std::string result;
  result.reserve(static_cast<size_t>(length) + 2);
  if (std::signbit(value)) result += '-';
  for (int i = length - 1; i >= 0; --i) {
    result += digits[i];
    if (i == decimals && decimals > 0) result += '.';
  }
  return result;
}

std::string FormatRealExpanded(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 40) decimals = 40;
  const bool negative = std::signbit(value);
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return negative ? "-INF" : "INF";
  const double magnitude = std::fabs(value);

  // The stored value expanded to 18 significant digits: digits[0..17] with the decimal point
  // after `point` digits (point may be 0 or negative for values below 0.1).
  std::string digits;
  int point = 1;
  if (magnitude == 0.0) {
    digits = "0";
  } else {
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 17);
    (void)error;  // 64 characters always hold 18 digits and an exponent
    const std::string_view text(buffer, static_cast<size_t>(end - buffer));
    const size_t e = text.find('e');
    digits.assign(text.substr(0, 1));
    digits.append(text.substr(2, e - 2));
    int exponent = 0;
    const std::string_view exponent_text = text.substr(e + 1);
    std::from_chars(exponent_text.data() + (exponent_text[0] == '+' ? 1 : 0),
                    exponent_text.data() + exponent_text.size(), exponent);
    point = exponent + 1;
  }
  if (point < 1) {
    digits.insert(0, static_cast<size_t>(1 - point), '0');
    point = 1;
  }
  const int kept_digits = point + decimals;
  const size_t keep = static_cast<size_t>(kept_digits);
  if (digits.size() < keep + 1) digits.append(keep + 1 - digits.size(), '0');

  std::string kept = digits.substr(0, keep);
  if (digits[keep] >= '5') {
    bool carry = true;
    for (size_t i = kept.size(); carry && i > 0; --i) {
      if (kept[i - 1] == '9') {
        kept[i - 1] = '0';
      } else {
        ++kept[i - 1];
        carry = false;
      }
    }
    if (carry) {
      kept.insert(0, 1, '1');
      ++point;
    }
  }
  std::string whole = kept.substr(0, static_cast<size_t>(point));
  size_t first = whole.find_first_not_of('0');
  whole = (first == std::string::npos) ? "0" : whole.substr(first);
  std::string result = negative ? "-" : "";
  result += whole;
  if (decimals > 0) {
    result += '.';
    result += kept.substr(static_cast<size_t>(point));
  }
  return result;
}

}  // namespace velt
