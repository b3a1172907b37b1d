// Fuzz target: ParseLong on arbitrary bytes, checked against a slow reference conversion that
// works on whole numbers (no 32-bit tricks), so the result and the error position must agree.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/short_string.h"
#include "support/text_utils.h"

namespace {

// Returns true and the value, or false and the 1-based error position.
bool Reference(const std::string& input, int64_t* out) {
  std::string text = input;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  const int64_t length = static_cast<int64_t>(text.size());
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size()) return *out = length + 1, false;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    if (++i == text.size()) return *out = length + 1, false;
  }
  bool hex = text[i] == '$';
  if (hex && ++i == text.size()) return *out = length + 1, false;
  __int128 value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return *out = static_cast<int64_t>(i) + 1, false;
    if (hex) {
      if (value >= 0x10000000) return *out = static_cast<int64_t>(i) + 1, false;
      value = value * 16 + digit;
    } else {
      value = value * 10 + digit;
      if (value > 2147483647) return *out = static_cast<int64_t>(i) + 1, false;
    }
  }
  int64_t result = static_cast<int64_t>(value);
  if (hex && result > 2147483647) result -= 4294967296LL;  // two's complement
  *out = negative ? -result : result;
  if (*out == 2147483648LL) *out = -2147483648LL;  // -$80000000 wraps to itself
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size > 255 ? 255 : size);
  // A Short string of exactly the bytes' length, so reading beyond it is caught.
  velt::ShortString text(bytes);
  int32_t value = 0;
  bool ok = velt::ParseLong(text, &value);
  int64_t expected = 0;
  bool expected_ok = Reference(bytes, &expected);
  if (ok != expected_ok || value != static_cast<int32_t>(expected)) std::abort();
  if (!ok && (value < 1 || value > 256)) std::abort();
  return 0;
}
