// The benchmarks' results and the one table they are printed in: medians by name, and rows
// of (figure, measured, anchor, ratio, target, verdict) laid out as a Markdown table.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace velt::bench {

// Medians by name: "lookup/engine/1000000" (microseconds) or "startup#viewer_first_byte_us" (a
// counter of a benchmark). A counter without a note of its own has its benchmark's.
class Results {
 public:
  void Set(const std::string& name, double value) { values_[name] = value; }
  bool Get(const std::string& name, double* value) const;
  void SetNote(const std::string& name, const std::string& note) { notes_[name] = note; }
  std::string Note(const std::string& name) const;

 private:
  std::map<std::string, double> values_;
  std::map<std::string, std::string> notes_;
};

struct TableRow {
  std::string figure;
  std::string measured;
  std::string anchor;
  std::string anchor_value;
  std::string ratio;
  std::string target;
  std::string verdict;  // "met", "NOT met", or empty when the row has no target
};

// The rows as a Markdown table with aligned columns, ended by a line end.
std::string FormatTable(const std::vector<TableRow>& rows);

// A number with `decimals` digits after the point.
std::string Fixed(double value, int decimals);

}  // namespace velt::bench
