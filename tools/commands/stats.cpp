// The stats command: one pass over the records in key order. A ticker's records stand
// together, oldest date first, so its last record is the one the viewer shows.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "platform/records/record_file.h"
#include "store/forecast_figures.h"
#include "store/forecast_record.h"
#include "support/short_string.h"
#include "support/text_utils.h"
#include "tools/base/calendar.h"
#include "tools/base/input_paths.h"
#include "tools/base/message_text.h"
#include "tools/commands/commands.h"
#include "tools/compute/issue_date.h"
#include "tools/formats/text_records.h"
#include "tools/input/data_file_reader.h"
#include "tools/output/standard_output.h"

namespace velt::tool {

namespace {

constexpr char kStatsHelp[] =
    "Summarises the data file DATAFILE: the number of records and of tickers, the\n"
    "first and last forecast date (YYMMDD, in key order, which is the order in which\n"
    "the viewer takes a date as newer), the issue's newest date and how many tickers\n"
    "have a record of it (the tickers whose newest record is older are listed by\n"
    "their newest date), and each numeric field that does not convert with the number\n"
    "of records where it does not. Damaged records (not 96 bytes, stored under\n"
    "another key, or dated by no calendar day, such as 931345: check names each) are\n"
    "counted and left out.\n";

constexpr size_t kListedTickers = 10;

int RunStats(const CommandCall& call) {
  std::ostream& out = call.Out();
  // The summary quotes the file's own bytes (dates, tickers): each line is a message line.
  const auto line = [&] { return MessageLine(out); };
  const std::string& path = call.Operand(0);

  int records = 0;
  int damaged = 0;
  // Every forecast date that occurs, by its day number: the dates of sound records are
  // calendar dates, so this is bounded by the calendar, not by the file.
  std::vector<bool> date_seen(static_cast<size_t>(kLastCalendarDay) + 1, false);
  int64_t distinct_dates = 0;
  // Tickers by their newest date, newest first: how many, and the first few in key order (as
  // one text, each ticker after a blank). A ticker is added when its last record has been
  // read, so no list of tickers is held.
  struct TickersOfDate {
    int64_t count = 0;
    std::string listed;
  };
  std::map<std::string, TickersOfDate, std::greater<>> by_newest;
  int64_t tickers = 0;
  std::string ticker;         // the ticker being read
  std::string ticker_newest;  // its newest date so far
  auto end_ticker = [&] {
    if (tickers == 0) return;
    TickersOfDate& of_date = by_newest[ticker_newest];
    if (of_date.count < static_cast<int64_t>(kListedTickers)) {
      of_date.listed += ' ';
      of_date.listed += TrimRight(ShortString(ticker)).View();
    }
    ++of_date.count;
  };
  std::array<int, kForecastNumericFields.size()> unconverted{};
  IssueNewestDate issue_date;  // the rule that top ranks by as well
  const bool read = ReadForecastData(call, [&](const StoredRecord& stored) {
    issue_date.Add(stored);
    if (!IsSoundRecord(stored)) {
      ++damaged;
      return true;
    }
    ++records;
    const std::string_view record_ticker = stored.record.substr(0, kTickerLength);
    const std::string_view date = ForecastDateText(stored.record);
    const size_t day = static_cast<size_t>(*DayOfDate(date));
    if (!date_seen[day]) {
      date_seen[day] = true;
      ++distinct_dates;
    }
    if (tickers == 0 || record_ticker != ticker) {
      end_ticker();
      ticker = record_ticker;
      ++tickers;
    }
    ticker_newest = date;  // key order: a later record of a ticker is newer
    for (size_t i = 0; i < kForecastNumericFields.size(); ++i) {
      const ForecastField& field = kForecastNumericFields[i];
      int32_t value = 0;
      if (!ParseLong(ShortString(stored.record.substr(static_cast<size_t>(field.offset),
                                                      static_cast<size_t>(field.width))),
                     &value)) {
        ++unconverted[i];
      }
    }
    return true;
  });
  if (!read) return kExitFailure;
  end_ticker();

  line() << path;
  line() << "  records: " << records;
  if (damaged > 0) line() << "  damaged records (left out): " << damaged;
  line() << "  tickers: " << tickers;
  if (distinct_dates == 0) {
    line() << "  forecast dates: none";
  } else {
    const std::string& newest_date = issue_date.Date();
    const auto first_day = std::find(date_seen.begin(), date_seen.end(), true) - date_seen.begin();
    line() << "  forecast dates: " << DateOfDay(static_cast<int32_t>(first_day)) << " to "
           << newest_date << " (" << Counted(distinct_dates, "date") << ")";
    const int64_t current = by_newest[newest_date].count;
    line() << "  tickers with a record of the newest date " << newest_date << ": " << current
           << " of " << tickers;
    for (const auto& [date, of_date] : by_newest) {
      if (date == newest_date) continue;
      MessageLine listed(out);
      listed << "  tickers whose newest date is " << date << ": " << of_date.count << " ("
             << std::string_view(of_date.listed).substr(1);
      if (of_date.count > static_cast<int64_t>(kListedTickers)) {
        listed << " and " << of_date.count - static_cast<int64_t>(kListedTickers) << " more";
      }
      listed << ')';
    }
  }
  bool any_unconverted = false;
  for (size_t i = 0; i < unconverted.size(); ++i) {
    if (unconverted[i] == 0) continue;
    if (!any_unconverted) line() << "  fields that do not convert:";
    any_unconverted = true;
    line() << "    " << kForecastNumericFields[i].name << ": " << Counted(unconverted[i], "record");
  }
  if (!any_unconverted) line() << "  fields that do not convert: none";
  return kExitOk;
}

}  // namespace

extern const CommandRow kStatsCommand = {
    .name = "stats",
    .summary = "summarise a data file: records, tickers, dates, bad fields",
    .operands = "DATAFILE",
    .min_operands = 1,
    .max_operands = 1,
    .operands_named = "DATAFILE",
    .data_file = 0,
    .opens_data_file = true,
    .description = kStatsHelp,
    .exit_status = "0 summarised, 1 the file could not be read",
    .run = RunStats,
};

}  // namespace velt::tool
