// The forecast record as one CSV row of decoded values: the ticker, the date as YYMMDD, the
// volume in hundreds, the six percents, the six dollar changes and the four prices in
// dollars. Encoding applies the biases and the 32nds of a dollar and checks every value
// against its field's range; decoding refuses a record that would not come back byte for byte.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace velt::tool {

// The header row, one column per decoded value, in record order.
inline constexpr std::array<std::string_view, 19> kCsvColumns = {
    "ticker",    "date",     "volume_hundreds", "percent1", "percent2", "percent3",
    "percent4",  "percent5", "percent6",        "change1",  "change2",  "change3",
    "change4",   "change5",  "change6",         "last",     "high",     "low",
    "prev_close"};

// One value that cannot be encoded: its 1-based column and what is wrong with it.
struct CsvValueProblem {
  int column = 0;
  std::string message;
};

// The 96-byte record of one row's 19 values. False with one problem per bad value. A value
// with blanks around it is refused, never trimmed. With `decimal_comma` (a CSV parted by
// semicolons, as a spreadsheet writes it where the comma is the decimal mark) a dollar
// amount may have a comma for its point.
bool RecordFromCsvValues(const std::vector<std::string>& values, std::string* record,
                         std::vector<CsvValueProblem>* problems, bool decimal_comma = false);

// What is wrong with blanks in a ticker (its six bytes, blank-filled on the right): a
// leading blank or one between characters; empty when there is none.
std::string TickerBlankProblem(std::string_view ticker_field);

// The 19 values of a 96-byte record. False with one message per field that does not convert
// or is not written the way an import would write it back.
bool CsvValuesFromRecord(std::string_view record, std::vector<std::string>* values,
                         std::vector<std::string>* problems);

// A whole number of 32nds of a dollar written in dollars, exactly and in the fewest digits:
// 1600 gives "50", -8 gives "-0.25", 1 gives "0.03125".
std::string DollarsText(int64_t thirty_seconds);

// The shortest text that reads back as `value`, whatever the locale: the figures that the CSV
// of top and accuracy gives as worked out ("50", "-0.25", "1.2000000476837158").
std::string ExactText(double value);

}  // namespace velt::tool
