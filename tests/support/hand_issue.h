// For the history and accuracy tests: a small hand-made issue of five tickers (falling, flat,
// with a gap in its weeks, with a single week, rising), written as a data file. Every record
// has high = last + 1, low = last - 1, previous close = last + 0.5 (net change -0.500) and a
// volume of 250 hundreds; the forecasts are given as the record holds them, before damping.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/tool_run.h"
#include "tools/base/exit_codes.h"

namespace velt::tool::testing {

struct HandSlot {
  int percent;    // as decoded, before damping
  double change;  // dollars, as decoded, before damping
};

struct HandRecord {
  const char* ticker;
  const char* date;
  double last;
  HandSlot slots[3];
};

// Slots of the rising, gap and single-week tickers: damped to 10 %, $5; 20 %, $10; 30 %,
// $15 (18 / 1.2f is 14.999999 as a float). Falling: -10 %, -$5; -20 %, -$10; -50 %, -$25,
// the last capped at the price's limit. Flat: 5 %, $1.25; 0 %, $0; -5 %, -$1.25.
inline constexpr HandSlot kUp[3] = {{12, 6.0}, {24, 12.0}, {36, 18.0}};
inline constexpr HandSlot kDown[3] = {{-12, -6.0}, {-24, -12.0}, {-60, -30.0}};
inline constexpr HandSlot kMixed[3] = {{6, 1.5}, {0, 0.0}, {-6, -1.5}};

// In key order. The weeks are 930305, 930312, 930319 and 930326 (7, 14 and 21 days apart);
// GAP's are 930305, 930402 (28 days later) and 930430 (56 days after the first).
inline const std::vector<HandRecord> kHandIssue = {
    {"FALL", "930305", 60, {kDown[0], kDown[1], kDown[2]}},
    {"FALL", "930312", 54, {kDown[0], kDown[1], kDown[2]}},
    {"FALL", "930319", 48, {kDown[0], kDown[1], kDown[2]}},
    {"FALL", "930326", 42, {kDown[0], kDown[1], kDown[2]}},
    {"FLAT", "930305", 20, {kMixed[0], kMixed[1], kMixed[2]}},
    {"FLAT", "930312", 20, {kMixed[0], kMixed[1], kMixed[2]}},
    {"FLAT", "930319", 20, {kMixed[0], kMixed[1], kMixed[2]}},
    {"FLAT", "930326", 20, {kMixed[0], kMixed[1], kMixed[2]}},
    {"GAP", "930305", 50, {kUp[0], kUp[1], kUp[2]}},
    {"GAP", "930402", 56, {kUp[0], kUp[1], kUp[2]}},
    {"GAP", "930430", 46, {kUp[0], kUp[1], kUp[2]}},
    {"ONE", "930326", 30, {kUp[0], kUp[1], kUp[2]}},
    {"RISE", "930305", 40, {kUp[0], kUp[1], kUp[2]}},
    {"RISE", "930312", 44, {kUp[0], kUp[1], kUp[2]}},
    {"RISE", "930319", 48, {kUp[0], kUp[1], kUp[2]}},
    {"RISE", "930326", 52, {kUp[0], kUp[1], kUp[2]}},
};

inline std::string Digits(long value, size_t width) {
  std::string text = std::to_string(value);
  return std::string(width - text.size(), '0') + text;
}

inline std::string HandRecordText(const HandRecord& r) {
  const auto price = [](double dollars) { return Digits(std::lround(dollars * 32), 6); };
  std::string text = r.ticker;
  text.resize(6, ' ');
  text += r.date;
  text += Digits(250, 6);
  for (const HandSlot& slot : r.slots) text += Digits(slot.percent + 5000, 4);
  text += "500050005000";
  for (const HandSlot& slot : r.slots) text += Digits(std::lround(slot.change * 32) + 50000, 5);
  text += "500005000050000";
  text += price(r.last) + price(r.last + 1) + price(r.last - 1) + price(r.last + 0.5);
  return text;
}

// Writes the issue's text and loads it into `data_path`; false when the load failed.
inline bool WriteHandIssue(const std::string& text_path, const std::string& data_path) {
  std::string text;
  for (const HandRecord& record : kHandIssue) text += HandRecordText(record) + "\n";
  std::string error;
  return WriteWholeFile(text_path, text, &error) && Tool({"load", text_path, data_path}).code == 0;
}

}  // namespace velt::tool::testing
