// The web index's rank column: each ticker's place in the top command's ranking of the issue
// (every ticker with a forecast of the newest date, by its 1-to-3-week percent as the report
// shows it, ties by the dollar change, then by ticker), computed by that same ranking once
// for the whole issue, keeping only its keys (16 bytes a ticker) and then the tickers' places
// (12 bytes a ticker), so the index can be written after it in one pass in ticker order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/record_file.h"
#include "store/forecast_record.h"

namespace velt::tool {

class IndexRanks {
 public:
  // Ranks every ticker of `file` as `forecast-data top --count 0` does. False, with `error`,
  // when the file cannot be read to its end.
  bool Compute(RecordFile& file, std::string* error);
  // The place of `ticker` (its 6 bytes) from 1, or 0 when the ranking leaves it out (no
  // forecast of the newest date, or nothing the viewer shows).
  int32_t RankOf(std::string_view ticker) const;
  // The rank column's text: the place, or "none".
  std::string RankText(std::string_view ticker) const;

 private:
  struct Place {
    std::array<char, kTickerLength> ticker{};
    int32_t rank = 0;
  };
  std::vector<Place> places_;  // in ticker order
};

}  // namespace velt::tool
