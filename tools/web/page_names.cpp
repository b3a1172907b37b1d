// Ticker page names: the bytes kept or written as hex, and the reserved names marked.
#include "tools/web/page_names.h"

#include <array>

namespace velt::tool {

namespace {

// Names that a file system refuses or takes for a device whatever follows the dot, and the
// index's own.
constexpr std::array<std::string_view, 26> kReservedStems = {
    "con",  "prn",  "aux",  "nul",  "com0", "com1", "com2",  "com3", "com4",
    "com5", "com6", "com7", "com8", "com9", "lpt0", "lpt1",  "lpt2", "lpt3",
    "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9", "index", "",
};

}  // namespace

std::string TickerPageName(std::string_view ticker) {
  const size_t end = ticker.find_last_not_of(' ');
  ticker = end == std::string_view::npos ? std::string_view() : ticker.substr(0, end + 1);
  constexpr char kHex[] = "0123456789abcdef";
  std::string stem;
  for (const char c : ticker) {
    if (c >= 'A' && c <= 'Z') {
      stem += static_cast<char>(c - 'A' + 'a');
    } else if (c >= '0' && c <= '9') {
      stem += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      stem += '_';
      stem += kHex[byte >> 4];
      stem += kHex[byte & 0x0f];
    }
  }
  for (const std::string_view reserved : kReservedStems) {
    if (stem == reserved) {
      stem += '_';  // never part of an escape, which is always "_" and two hex digits
      break;
    }
  }
  return stem + ".html";
}

}  // namespace velt::tool
