// The check command: the layout through the record file's own open, then each record; a
// numeric field that ParseLong rejects is reported with the position where it failed, and
// what a publisher gets wrong in a record that converts (dates, prices, tickers) is named by
// ticker, date and field as an error or a warning.
#include <cstdint>

#include "platform/records/record_file.h"
#include "store/forecast_figures.h"
#include "store/forecast_record.h"
#include "support/short_string.h"
#include "support/text_utils.h"
#include "tools/base/calendar.h"
#include "tools/base/input_paths.h"
#include "tools/base/message_text.h"
#include "tools/commands/commands.h"
#include "tools/formats/forecast_csv.h"
#include "tools/formats/text_records.h"
#include "tools/input/data_file_reader.h"
#include "tools/output/standard_output.h"

namespace velt::tool {

namespace {

constexpr char kCheckHelp[] =
    "Verifies the data file DATAFILE and writes each finding to standard error with\n"
    "the record's number and key, and a summary to standard output.\n"
    "\n"
    "Errors (the exit status is 1): the tables and layout are not a forecast file's\n"
    "(records of 96 bytes keyed by their first 12); a record is not 96 bytes or not\n"
    "stored under its own key; a numeric field does not convert as a number; and,\n"
    "named by ticker, date and field: a date that is not a calendar date (YYMMDD read\n"
    "as 1900 to 1999, so 000229 is none), a ticker that begins with a blank or holds\n"
    "one between its characters.\n"
    "\n"
    "Warnings (marked \"warning:\"; the exit status stays 0), named by ticker, date and\n"
    "field: a low above the last or the high, a last above the high.\n"
    "\n"
    "Fields are named as the CSV of import-csv names them (ticker, date, last, high,\n"
    "low).\n";

struct Finding {
  bool warning = false;
  std::string text;
};

// "ticker "ABC", date 930326, field low: " for a finding about one field of a record.
std::string FieldLead(std::string_view record, std::string_view field) {
  const std::string_view ticker = record.substr(0, kTickerLength);
  const size_t last = ticker.find_last_not_of(' ');
  return "ticker \"" +
         std::string(ticker.substr(0, last == std::string_view::npos ? 0 : last + 1)) +
         "\", date " + std::string(ForecastDateText(record)) + ", field " + std::string(field) +
         ": ";
}

// The findings of what a publisher gets wrong in a record that converts: the ticker's
// blanks, the date, and the order of the low, last and high prices.
void AddContentFindings(std::string_view record, std::vector<Finding>* findings) {
  if (std::string problem = TickerBlankProblem(record.substr(0, kTickerLength)); !problem.empty()) {
    findings->push_back({false, FieldLead(record, "ticker") + "error: the ticker " + problem});
  }
  // A date that converts yet is no calendar date ("931345", " 30326"); one that does not
  // convert is named among the fields.
  const std::string_view date = ForecastDateText(record);
  if (int32_t number = 0; ParseLong(ShortString(date), &number)) {
    if (std::string why = CalendarDateProblem(date); !why.empty()) {
      findings->push_back({false, FieldLead(record, "date") + "error: " + std::string(date) +
                                      " is not a calendar date (YYMMDD: " + why + ")"});
    }
  }
  int32_t last = 0, high = 0, low = 0;
  if (!ParseLong(ShortString(record.substr(72, 6)), &last) ||
      !ParseLong(ShortString(record.substr(78, 6)), &high) ||
      !ParseLong(ShortString(record.substr(84, 6)), &low)) {
    return;  // named as fields that do not convert
  }
  auto above = [&](std::string_view field, int32_t value, std::string_view other, int32_t bound) {
    findings->push_back({true, FieldLead(record, field) + "warning: " + std::string(field) + " " +
                                   DollarsText(value) + " is above " + std::string(other) + " " +
                                   DollarsText(bound)});
  };
  if (low > high) above("low", low, "high", high);
  if (low > last) above("low", low, "last", last);
  if (last > high) above("last", last, "high", high);
}

// The findings of one stored record, each as one line of text.
std::vector<Finding> RecordFindings(const StoredRecord& stored) {
  std::vector<Finding> findings;
  auto error = [&](std::string text) { findings.push_back({false, std::move(text)}); };
  if (!stored.key_is_blob) error("its key is not stored as bytes (BLOB)");
  if (stored.record.size() != static_cast<size_t>(kForecastRecordLength)) {
    error(Counted(static_cast<int64_t>(stored.record.size()), "byte") + "; a record has " +
          std::to_string(kForecastRecordLength));
    return findings;
  }
  if (stored.record.substr(0, kTickerKeyLength) != stored.key) {
    error("stored under another key than its first 12 bytes \"" +
          std::string(stored.record.substr(0, kTickerKeyLength)) + "\"");
  }
  for (const ForecastField& field : kForecastNumericFields) {
    const std::string_view text =
        stored.record.substr(static_cast<size_t>(field.offset), static_cast<size_t>(field.width));
    int32_t value = 0;
    if (!ParseLong(ShortString(text), &value)) {
      error(std::string(field.name) + " \"" + std::string(text) +
            "\" is not a number (fails at position " + std::to_string(value) + ")");
    }
  }
  AddContentFindings(stored.record, &findings);
  return findings;
}

int RunCheck(const CommandCall& call) {
  const std::string& path = call.Operand(0);
  int64_t records = 0;
  int64_t with_errors = 0;
  int64_t with_warnings = 0;
  const bool read = ReadForecastData(call, [&](const StoredRecord& stored) {
    ++records;
    const std::vector<Finding> findings = RecordFindings(stored);
    bool any_error = false, any_warning = false;
    for (const Finding& finding : findings) {
      (finding.warning ? any_warning : any_error) = true;
      RecordMessage(call, path, records, stored.key) << ": " << finding.text;
    }
    with_errors += any_error ? 1 : 0;
    with_warnings += any_warning ? 1 : 0;
    return true;
  });
  if (!read) return kExitFailure;
  MessageLine(call.Out()) << path << ": " << Counted(records, "record") << ", " << with_errors
                          << " with errors, " << with_warnings << " with warnings";
  return with_errors == 0 ? kExitOk : kExitFailure;
}

}  // namespace

extern const CommandRow kCheckCommand = {
    .name = "check",
    .summary = "verify a data file's layout, records and fields",
    .operands = "DATAFILE",
    .min_operands = 1,
    .max_operands = 1,
    .operands_named = "DATAFILE",
    .data_file = 0,
    .opens_data_file = true,
    .description = kCheckHelp,
    .exit_status = "0 no errors (warnings allowed), 1 any error",
    .run = RunCheck,
};

}  // namespace velt::tool
