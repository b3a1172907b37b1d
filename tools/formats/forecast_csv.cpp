// Encoding and decoding of a forecast record's CSV values, field by field.
#include "tools/formats/forecast_csv.h"

#include <charconv>
#include <cstdint>

#include "store/forecast_record.h"
#include "support/short_string.h"
#include "support/text_utils.h"
#include "tools/base/calendar.h"
#include "tools/formats/csv.h"

namespace velt::tool {

namespace {

// Percents and changes can be negative and are stored with a bias added, while dates, counts and
// prices are stored as they are. Changes and prices count 32nds of a dollar, the others whole
// numbers.
enum class Kind { kDate, kCount, kPercent, kChange, kPrice };

// The kind of each numeric field of kForecastNumericFields, in the same order.
constexpr std::array<Kind, 18> kKinds = {
    Kind::kDate,    Kind::kCount,   Kind::kPercent, Kind::kPercent, Kind::kPercent, Kind::kPercent,
    Kind::kPercent, Kind::kPercent, Kind::kChange,  Kind::kChange,  Kind::kChange,  Kind::kChange,
    Kind::kChange,  Kind::kChange,  Kind::kPrice,   Kind::kPrice,   Kind::kPrice,   Kind::kPrice};

// The stored number's bias, and the decoded range in the value's own unit (32nds for
// changes and prices).
int64_t Bias(Kind kind) {
  switch (kind) {
    case Kind::kPercent:
      return kPercentBias;
    case Kind::kChange:
      return kChangeBias;
    default:
      return 0;
  }
}

// Ten to the power of the width, less one: a field four digits wide holds up to 9999.
int64_t Largest(int width) {
  int64_t largest = 1;
  for (int i = 0; i < width; ++i) largest *= 10;
  return largest - 1;
}

// An empty text is no number, and a sign, blank or point fails the test too, so callers take the
// sign off and split at the point first.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The caller words each failure differently; kTooLarge gets the same out-of-range message as a
// number that parses but does not fit its field.
enum class Parse { kOk, kNotNumber, kNot32nds, kTooLarge };

// Takes a leading sign off `text`; true when it was a minus.
bool TakeSign(std::string_view* text) {
  // One sign at most comes off, so "--5" leaves "-5" and then fails as no number. A plus is
  // removed too, but reported as false.
  if (text->empty() || (text->front() != '-' && text->front() != '+')) return false;
  const bool negative = text->front() == '-';
  text->remove_prefix(1);
  return negative;
}

// The number that `digits` (only digits, at least one) write; kTooLarge past a billion, far
// beyond any field.
Parse ParseDigits(std::string_view digits, int64_t* value) {
  // On any failure `value` keeps what the caller put there.
  if (!AllDigits(digits)) return Parse::kNotNumber;
  int64_t number = 0;
  for (const char c : digits) {
    number = number * 10 + (c - '0');
    // Checked after each digit, so the next multiplication starts from a billion at most and
    // cannot overflow, however long the input is. "99999999999999" stops at its tenth digit.
    if (number > 1'000'000'000) return Parse::kTooLarge;
  }
  *value = number;
  return Parse::kOk;
}

// A whole number with an optional sign.
Parse ParseWhole(std::string_view text, int64_t* value) {
  // A sign with nothing after it leaves an empty text, which ParseDigits refuses.
  const bool negative = TakeSign(&text);
  int64_t number = 0;
  const Parse parse = ParseDigits(text, &number);
  if (parse == Parse::kOk) *value = negative ? -number : number;
  return parse;
}

// A decimal dollar amount as a whole number of 32nds; its point is `point_mark` ('.' or ',').
Parse ParseDollars(std::string_view text, int64_t* thirty_seconds, char point_mark = '.') {
  const bool negative = TakeSign(&text);
  const size_t point = text.find(point_mark);
  std::string_view whole = text.substr(0, point);
  std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // A point needs digits on both sides, so ".5" and "5." are refused, and a second point fails as
  // a non-digit in the fraction.
  if (!AllDigits(whole) || (point != std::string_view::npos && !AllDigits(fraction))) {
    return Parse::kNotNumber;
  }
  int64_t dollars = 0;
  if (const Parse parse = ParseDigits(whole, &dollars); parse != Parse::kOk) return parse;
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  // A 32nd of a dollar has five decimals (0.03125); a finer fraction is never a 32nd.
  if (fraction.size() > 5) return Parse::kNot32nds;
  // Builds the fraction as numerator over scale in whole numbers, so no rounding enters. "49.75"
  // gives 75 over 100; 75 * 32 = 2400 divides evenly into 24, and 49 * 32 + 24 = 1592. Without a
  // fraction it stays 0 over 1.
  int64_t scale = 1;
  int64_t numerator = 0;
  for (const char c : fraction) {
    numerator = numerator * 10 + (c - '0');
    scale *= 10;
  }
  // "0.01" stops here: 1 * 32 is not a multiple of 100.
  if ((numerator * 32) % scale != 0) return Parse::kNot32nds;
  const int64_t value = dollars * 32 + numerator * 32 / scale;
  *thirty_seconds = negative ? -value : value;
  return Parse::kOk;
}

// `stored` must not be negative nor have more digits than `width`, or the unsigned subtraction
// wraps to a huge count. RecordFromCsvValues checks the range before it calls this, and
// DollarsText passes 96875 at most.
std::string Padded(int64_t stored, int width) {
  std::string digits = std::to_string(stored);
  return std::string(static_cast<size_t>(width) - digits.size(), '0') + digits;
}

// The range of a field's values as a reader writes them.
std::string RangeText(Kind kind, int width) {
  // The stored limits, 0 and all nines, moved back by the bias: a percent four digits wide with a
  // bias of 5000 runs from -5000 to 4999.
  const int64_t low = -Bias(kind);
  const int64_t high = Largest(width) - Bias(kind);
  if (kind == Kind::kChange || kind == Kind::kPrice) {
    return DollarsText(low) + " to " + DollarsText(high);
  }
  return std::to_string(low) + " to " + std::to_string(high);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A value with a blank or a tab at either end.
bool HasBlanksAround(std::string_view text) {
  return !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()));
}

// Reports the first rule broken and no more, so "abc def" is named for its blank, not for its
// seven characters. On failure `record` is left as it was; on success only the ticker's own
// characters are overwritten, so the caller must have filled the field with blanks.
bool EncodeTicker(std::string_view text, std::string* record,
                  std::vector<CsvValueProblem>* problems) {
  std::string problem;
  bool visible = text.find_first_not_of(' ') != std::string_view::npos;
  const bool printable = IsCsvText(text);
  if (!visible) {
    problem = "ticker is empty";
  } else if (HasBlanksAround(text)) {
    problem = "ticker " + Quoted(text) + " has blanks around it (they are not taken off)";
  } else if (text.find(' ') != std::string_view::npos) {
    problem = "ticker " + Quoted(text) + " holds a blank between its characters";
  } else if (text.size() > static_cast<size_t>(kTickerLength)) {
    problem = "ticker " + Quoted(text) + " is longer than 6 characters";
  } else if (!printable) {
    problem = "ticker " + Quoted(text) + " holds a character other than printable ASCII";
  }
  if (!problem.empty()) {
    problems->push_back({1, problem});
    return false;
  }
  // Typed in lower case, as a spreadsheet user may: upper-cased as the viewer's prompt does.
  record->replace(0, text.size(), UpperCaseText(ShortString(text)).View());
  return true;
}

}  // namespace

// The early return for an all-blank field also keeps front() from being called on an empty view.
std::string TickerBlankProblem(std::string_view ticker_field) {
  const size_t last = ticker_field.find_last_not_of(' ');
  if (last == std::string_view::npos) return {};  // all blank: the ticker is empty
  if (ticker_field.front() == ' ') return "begins with a blank";
  // Searches just the part before the last character that is not blank, so the fill on the right
  // does not count: "A BC  " is searched as "A B".
  if (ticker_field.substr(0, last).find(' ') != std::string_view::npos) {
    return "holds a blank between its characters";
  }
  return {};
}

std::string DollarsText(int64_t thirty_seconds) {
  // The sign is set aside first because -8 / 32 is 0, which would lose the minus; the magnitude
  // gives "-0" and then ".25".
  const bool negative = thirty_seconds < 0;
  const int64_t magnitude = negative ? -thirty_seconds : thirty_seconds;
  std::string text = (negative ? "-" : "") + std::to_string(magnitude / 32);
  // Padding keeps the zeros after the point: 1 gives 3125, written as "03125". The trailing zeros
  // then go, and a whole dollar amount ends up with no point.
  std::string fraction = Padded((magnitude % 32) * 3125, 5);  // 1/32 = 0.03125
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  return text;
}

// Goes on after a bad value, so that one call names each bad column of the row. The problems are
// appended to whatever the caller already has there.
bool RecordFromCsvValues(const std::vector<std::string>& values, std::string* record,
                         std::vector<CsvValueProblem>* problems, bool decimal_comma) {
  const size_t problems_before = problems->size();
  // Starts from blanks, which fill a short ticker on the right. A refused value leaves its field
  // blank, so the record is usable only when the result is true.
  record->assign(static_cast<size_t>(kForecastRecordLength), ' ');
  // Column 0 means the row as a whole; the indexing below relies on the count being right.
  if (values.size() != kCsvColumns.size()) {
    problems->push_back({0, std::to_string(values.size()) + " values; a row has " +
                                std::to_string(kCsvColumns.size())});
    return false;
  }
  // The result can be ignored: a refused ticker adds a problem, and the count at the end catches
  // it.
  EncodeTicker(values[0], record, problems);
  for (size_t i = 0; i < kForecastNumericFields.size(); ++i) {
    const ForecastField& field = kForecastNumericFields[i];
    const Kind kind = kKinds[i];
    // Columns count from 1 and the ticker is the first, so numeric field 0, the date, is column 2
    // although its value is at index 1.
    const int column = static_cast<int>(i) + 2;
    const std::string_view name = kCsvColumns[i + 1];
    const std::string& text = values[i + 1];
    if (HasBlanksAround(text)) {
      problems->push_back(
          {column, std::string(name) + " " + Quoted(text) +
                       " has blanks around it (they are not taken off; write the value alone)"});
      continue;
    }
    if (kind == Kind::kDate) {
      if (text.size() == 5 && AllDigits(text)) {
        problems->push_back({column, "date " + Quoted(text) +
                                         " is not six digits (YYMMDD) but five: a spreadsheet that "
                                         "took it for a number dropped its leading zero (0" +
                                         text + "); format the column as text"});
      } else if (text.size() != 6 || !AllDigits(text)) {
        problems->push_back({column, "date " + Quoted(text) + " is not six digits (YYMMDD)"});
      } else if (std::string why = CalendarDateProblem(text); !why.empty()) {
        problems->push_back(
            {column, "date " + Quoted(text) + " is not a calendar date (YYMMDD: " + why + ")"});
      } else {
        // The date goes in as text, with its leading zero, and skips the bias and padding below.
        record->replace(static_cast<size_t>(field.offset), 6, text);
      }
      continue;
    }
    const bool dollars = kind == Kind::kChange || kind == Kind::kPrice;
    int64_t value = 0;
    Parse parse = dollars ? ParseDollars(text, &value) : ParseWhole(text, &value);
    // The point is tried first, so both marks work in such a file. "12,5" fails with the point and
    // then gives 12 * 32 + 16 = 400. "1.234,5" fails both ways, as thousands marks are not read.
    if (dollars && decimal_comma && parse == Parse::kNotNumber) {
      parse = ParseDollars(text, &value, ',');
    }
    // After a failed parse `value` is still 0 and this sum means nothing; the checks below look at
    // `parse` first and skip the write.
    const int64_t stored = value + Bias(kind);
    std::string problem;
    if (parse == Parse::kNotNumber) {
      problem = dollars ? " is not a dollar amount" : " is not a whole number";
    } else if (parse == Parse::kNot32nds) {
      // Testing the stored number covers both ends of a biased range: a percent of 5000 would be
      // stored as 10000, past 9999, and -5001 as -1.
      problem = " is not a whole number of 32nds of a dollar";
    } else if (parse == Parse::kTooLarge || stored < 0 || stored > Largest(field.width)) {
      problem = " is out of range (" + RangeText(kind, field.width) + ")";
    }
    if (!problem.empty()) {
      problems->push_back({column, std::string(name) + " " + Quoted(text) + problem});
      continue;
    }
    // The text has exactly the field's width, so the replacement moves no later field and the
    // record keeps its length.
    record->replace(static_cast<size_t>(field.offset), static_cast<size_t>(field.width),
                    Padded(stored, field.width));
  }
  // Compared with the count on entry, so problems from earlier rows do not fail this one.
  return problems->size() == problems_before;
}

// A field that is not plain digits still gets an empty value, which keeps the later values in
// their columns. With a record of the wrong length, `values` comes back empty.
bool CsvValuesFromRecord(std::string_view record, std::vector<std::string>* values,
                         std::vector<std::string>* problems) {
  values->clear();
  const size_t problems_before = problems->size();
  if (record.size() != static_cast<size_t>(kForecastRecordLength)) {
    problems->push_back(std::to_string(record.size()) + (record.size() == 1 ? " byte" : " bytes") +
                        "; a record has " + std::to_string(kForecastRecordLength));
    return false;
  }
  const std::string_view ticker_field = record.substr(0, kTickerLength);
  const std::string ticker = TrimRight(ShortString(ticker_field)).Str();
  // Encodes the ticker into a spare record, so an export applies the very rules of an import
  // instead of a second copy of them.
  std::string scratch(static_cast<size_t>(kForecastRecordLength), ' ');
  std::vector<CsvValueProblem> ticker_problems;
  if (!EncodeTicker(ticker, &scratch, &ticker_problems)) {
    problems->push_back("TickerField " + Quoted(ticker_field) + ": " + ticker_problems[0].message);
  } else if (scratch.compare(0, ticker.size(), ticker) != 0) {
    // An import upper-cases the ticker, so a lower-case one would not come back the same.
    problems->push_back("TickerField " + Quoted(ticker_field) + ": ticker " + Quoted(ticker) +
                        " is not upper case");
  }
  values->push_back(ticker);
  for (size_t i = 0; i < kForecastNumericFields.size(); ++i) {
    const ForecastField& field = kForecastNumericFields[i];
    const Kind kind = kKinds[i];
    const std::string_view text =
        record.substr(static_cast<size_t>(field.offset), static_cast<size_t>(field.width));
    // An import writes digits alone, zero-filled, so anything else could not come back the same.
    // ParseLong merely chooses the message: "  1600" converts to 1600 and is refused all the same.
    if (!AllDigits(text)) {
      int32_t n = 0;
      if (!ParseLong(ShortString(text), &n)) {
        problems->push_back(std::string(field.name) + " " + Quoted(text) +
                            " does not convert (fails at position " + std::to_string(n) + ")");
      } else {
        problems->push_back(std::string(field.name) + " " + Quoted(text) + " converts to " +
                            std::to_string(n) + " but is not written as " +
                            std::to_string(field.width) + " digits, as an import would write it");
      }
      values->emplace_back();
      continue;
    }
    if (kind == Kind::kDate) {
      if (std::string why = CalendarDateProblem(text); !why.empty()) {
        problems->push_back(std::string(field.name) + " " + Quoted(text) +
                            " is not a calendar date (YYMMDD: " + why + ")");
      }
      values->emplace_back(text);
      continue;
    }
    // The text is known to be digits here, so stoll finds a number. A stored change of "50016"
    // less its bias of 50000 is 16, written as "0.5".
    const int64_t value = std::stoll(std::string(text)) - Bias(kind);
    const bool dollars = kind == Kind::kChange || kind == Kind::kPrice;
    values->push_back(dollars ? DollarsText(value) : std::to_string(value));
  }
  return problems->size() == problems_before;
}

std::string ExactText(double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)error;  // 64 characters hold any double
  // to_chars writes no terminating null, so the end pointer bounds the text.
  return std::string(buffer, end);
}

}  // namespace velt::tool
