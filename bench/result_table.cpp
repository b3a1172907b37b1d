// Results by name and the Markdown table printer.
#include "bench/result_table.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace velt::bench {

// An unknown name leaves `*value` untouched and, unlike operator[], adds no entry.
bool Results::Get(const std::string& name, double* value) const {
  auto it = values_.find(name);
  if (it == values_.end()) return false;
  *value = it->second;
  return true;
}

std::string Results::Note(const std::string& name) const {
  auto it = notes_.find(name);
  // For "startup#viewer_first_byte_us" this looks up "startup". A name without '#' is searched
  // again whole, and the result is an empty note.
  if (it == notes_.end()) it = notes_.find(name.substr(0, name.find('#')));  // its benchmark's
  return it == notes_.end() ? std::string() : it->second;
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string FormatTable(const std::vector<TableRow>& rows) {
  constexpr size_t kColumns = 7;
  const std::array<std::string, kColumns> heading = {"figure", "measured", "anchor", "anchor value",
                                                     "ratio",  "target",   "status"};
  // The order here must match `heading`, because widths and cells are paired by index alone.
  auto cells = [](const TableRow& row) {
    return std::array<std::string, kColumns>{row.figure, row.measured, row.anchor, row.anchor_value,
                                             row.ratio,  row.target,   row.verdict};
  };
  // Each width is the longest of the heading and all the values in its column, so the padding
  // subtraction in `line` can't go below zero. With "startup" as the longest figure the width is
  // 7, and the heading "figure" gets one extra blank.
  std::array<size_t, kColumns> widths{};
  for (size_t c = 0; c < kColumns; ++c) widths[c] = heading[c].size();
  for (const TableRow& row : rows) {
    auto values = cells(row);
    for (size_t c = 0; c < kColumns; ++c) widths[c] = std::max(widths[c], values[c].size());
  }
  auto line = [&](const std::array<std::string, kColumns>& values) {
    std::string text = "|";
    for (size_t c = 0; c < kColumns; ++c) {
      text += " " + values[c] + std::string(widths[c] - values[c].size(), ' ') + " |";
    }
    return text + "\n";
  };
  std::string table = line(heading);
  std::array<std::string, kColumns> rule;
  // Markdown needs this row of dashes under the heading to recognise a table.
  for (size_t c = 0; c < kColumns; ++c) rule[c] = std::string(widths[c], '-');
  table += line(rule);
  for (const TableRow& row : rows) table += line(cells(row));
  return table;
}

}  // namespace velt::bench
