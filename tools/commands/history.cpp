// The history command: one pass over the records in key order up to the end of the ticker's
// records, each of its records written as it comes (so the table costs no memory) in 80
// columns or, with --wide, in the full 124, and the newest weeks that fit the chart kept
// for it.
#include <algorithm>
#include <array>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/records/record_file.h"
#include "store/forecast_figures.h"
#include "store/forecast_record.h"
#include "support/short_string.h"
#include "support/text_utils.h"
#include "tools/base/calendar.h"
#include "tools/base/columns.h"
#include "tools/base/input_paths.h"
#include "tools/base/message_text.h"
#include "tools/commands/commands.h"
#include "tools/compute/price_chart.h"
#include "tools/compute/record_figures.h"
#include "tools/input/data_file_reader.h"
#include "tools/output/standard_output.h"

namespace velt::tool {

namespace {

constexpr char kHistoryHelp[] =
    "Writes every record of TICKER in the data file DATAFILE, oldest first, one line\n"
    "each of at most 80 columns: the forecast date, the last price, the net change\n"
    "(last less previous close), the volume in shares, and for each horizon (1 to 3,\n"
    "2 to 6 and 3 to 9 weeks) the forecast percent and target exactly as the viewer's\n"
    "report shows them (damped and capped). The ticker is taken as the viewer takes\n"
    "it: trailing blanks removed, padded to 6 characters, upper-cased. Below the\n"
    "table, the count of records and their first and last date, and the dates that\n"
    "are not calendar dates (YYMMDD read as 1900 to 1999), if any.\n"
    "\n"
    "Below the table, a chart of the last price week by week (the newest 34 weeks\n"
    "when there are more), 80 columns wide, with each week's 1-to-3-week target\n"
    "marked in its bar's column, and a line saying where the price scale starts (not\n"
    "at zero).\n";

// The most dates below the table that are named as not calendar dates.
constexpr size_t kUndatedListed = 10;
// The width of the default table and of the lines below it: a terminal's.
constexpr size_t kLineWidth = 80;

// The default table's columns, each wide enough for the widest value a record gives: a last
// price of 31249.969 ($999999/32), a net change of -31249.969, a volume of 99999900, a
// percent capped at 67 either way, a target of -1302.1 (no price, the lowest change damped)
// to 32812.5 (the highest price and 5 % of it): 78 columns. The dollar change is the target
// less the last price, and the high and low are the day's range: --wide shows them. A date
// holding a byte that is not printable is written escaped, as everywhere, and widens its line.
constexpr size_t kDateWidth = 6;
constexpr size_t kLastWidth = 10;
constexpr size_t kNetChangeWidth = 11;
constexpr size_t kVolumeWidth = 9;
constexpr size_t kPercentWidth = 6;
constexpr size_t kTargetWidth = 8;
constexpr size_t kTradingWidth = kDateWidth + kLastWidth + kNetChangeWidth + kVolumeWidth;
constexpr size_t kHorizonWidth = kPercentWidth + kTargetWidth;
static_assert(kTradingWidth + kReportHorizons * kHorizonWidth <= kLineWidth);

// The width of each figure's column in the wide table: prices, net change and volume, then
// each horizon's percent, change and target.
constexpr std::array<size_t, kFigureCount> kWideWidths = {9, 9, 9, 9, 10, 8, 8,
                                                          8, 8, 8, 8, 8,  8, 8};

std::string DateOf(const ForecastRecord& record) { return PrintableText(ForecastDateText(record)); }

// The default table's two heading lines: each horizon's label over its two columns, then
// the columns.
void WriteHeadings(std::ostream& out) {
  out << std::string(kTradingWidth, ' ');
  for (const Horizon& horizon : kHorizons) {
    out << RightAligned(std::string(horizon.weeks) + " Weeks", kHorizonWidth);
  }
  out << '\n'
      << RightAligned("DATE", kDateWidth) << RightAligned("LAST", kLastWidth)
      << RightAligned("NET CHG", kNetChangeWidth) << RightAligned("VOLUME", kVolumeWidth);
  for (size_t k = 0; k < kReportHorizons; ++k) {
    out << RightAligned("PCT", kPercentWidth) << RightAligned("$TARGET", kTargetWidth);
  }
  out << '\n';
}

// One record's line of the default table; its numbers formatted as the report formats them.
void WriteRecordLine(std::ostream& out, const ForecastRecord& record,
                     const ReportFigures& figures) {
  const FigureTexts texts = RecordFigureTexts(figures);
  out << DateOf(record) << RightAligned(texts[kFigureLast], kLastWidth)
      << RightAligned(texts[kFigureNetChange], kNetChangeWidth)
      << RightAligned(texts[kFigureVolume], kVolumeWidth);
  for (size_t k = 0; k < kReportHorizons; ++k) {
    out << RightAligned(texts[FigurePercent(k)], kPercentWidth)
        << RightAligned(texts[FigureTarget(k)], kTargetWidth);
  }
  out << '\n';
}

// The wide table's two heading lines: the horizons' labels over their three columns, then
// the columns.
void WriteWideHeadings(std::ostream& out) {
  out << std::string(52, ' ');
  for (const Horizon& horizon : kHorizons) out << "  <=== " << horizon.weeks << " Weeks ===>";
  out << "\n"
      << "  DATE     LAST     HIGH      LOW  NET CHG    VOLUME"
      << "     PCT $CHANGE $TARGET     PCT $CHANGE $TARGET     PCT $CHANGE $TARGET\n";
}

// One record's line of the wide table.
void WriteWideRecordLine(std::ostream& out, const ForecastRecord& record,
                         const ReportFigures& figures) {
  out << DateOf(record);
  const FigureTexts texts = RecordFigureTexts(figures);
  for (size_t i = 0; i < kFigureCount; ++i) out << RightAligned(texts[i], kWideWidths[i]);
  out << '\n';
}

// The dates that are not calendar dates (the first kUndatedListed of them), in lines of at
// most kLineWidth columns, the later ones indented.
void WriteUndated(std::ostream& out, const std::vector<std::string>& undated, size_t count) {
  std::string line = Counted(static_cast<int64_t>(count), "record") +
                     " dated with no calendar date (YYMMDD, 1900 to 1999):";
  const auto add = [&](const std::string& words) {
    if (line.size() + 1 + words.size() > kLineWidth) {
      out << line << '\n';
      line = " ";
    }
    line += ' ' + words;
  };
  for (size_t i = 0; i < undated.size() && i < kUndatedListed; ++i) add(undated[i]);
  if (count > kUndatedListed) {
    add("and " + std::to_string(count - kUndatedListed) + " more");
  }
  out << line << '\n';
}

constexpr OptionRow kAsciiOption = WithHelp(
    FlagOption("ascii"), "draw the chart with plain characters instead of UTF-8 block characters");
constexpr OptionRow kWideOption = WithHelp(FlagOption("wide"),
                                           "the full table, 124 columns: the high and low "
                                           "prices and each horizon's dollar change too");

int RunHistory(const CommandCall& call) {
  std::ostream& out = call.Out();
  const bool ascii = call.Has(kAsciiOption);
  const bool wide = call.Has(kWideOption);
  const std::string& path = call.Operand(0);
  // A ticker of more than 6 characters is in no record.
  const std::string ticker = PreparedTicker(ShortString(call.Operand(1))).Str();

  size_t records = 0;
  std::string first_date, last_date;
  std::vector<std::string> undated;  // the first dates that are not calendar dates, as shown
  size_t undated_count = 0;          // and how many there are
  std::deque<ChartWeek> chart;       // the newest weeks that the chart shows
  const bool read = ReadForecastData(call, [&](const StoredRecord& stored) {
    const std::string_view stored_ticker = stored.key.substr(0, kTickerLength);
    if (stored_ticker < ticker) return true;
    if (stored_ticker > ticker) return false;  // key order: the ticker's records are past
    ForecastRecord record{};
    if (!ReadableRecord(stored, &record)) return true;  // left out, as by the viewer
    if (records == 0) {
      out << PrintableText(TrimRight(ShortString(ticker)).View())
          << ": every record in the file, oldest first\n\n";
      (wide ? WriteWideHeadings : WriteHeadings)(out);
    }
    const ReportFigures figures = ComputeReportFigures(record, kStartDampingDivisor);
    (wide ? WriteWideRecordLine : WriteRecordLine)(out, record, figures);
    const std::string date = PrintableText(ForecastDateText(stored.record));
    if (records == 0) first_date = date;
    last_date = date;
    if (!DayOfDate(ForecastDateText(stored.record)) && ++undated_count <= kUndatedListed) {
      undated.push_back(date);
    }
    ++records;
    chart.push_back({date, static_cast<double>(figures.values.last), figures.target[0]});
    if (chart.size() > kChartMostWeeks) chart.pop_front();
    return true;
  });
  if (!read) return kExitFailure;
  if (records == 0) {
    call.Error() << path << ": " << TrimRight(ShortString(ticker)).View() << " not found";
    return kExitFailure;
  }
  out << '\n'
      << records << (records == 1 ? " record, " : " records, ") << first_date
      << (records == 1 ? "" : " to " + last_date) << '\n';
  if (undated_count > 0) WriteUndated(out, undated, undated_count);
  out << '\n';
  for (const std::string& line :
       DrawPriceChart(std::vector<ChartWeek>(chart.begin(), chart.end()), records, ascii)) {
    out << line << '\n';
  }
  return kExitOk;
}

}  // namespace

constexpr OptionRow kHistoryOptions[] = {kAsciiOption, kWideOption};

extern const CommandRow kHistoryCommand = {
    .name = "history",
    .summary = "write a ticker's records, oldest first, and a chart of its price",
    .operands = "DATAFILE TICKER",
    .min_operands = 2,
    .max_operands = 2,
    .operands_named = "DATAFILE and TICKER",
    .options = kHistoryOptions,
    .tickers_from = 1,
    .data_file = 0,
    .opens_data_file = true,
    .description = kHistoryHelp,
    .exit_status = "0 written, 1 the ticker is not in the file or the file could not be read",
    .run = RunHistory,
};

}  // namespace velt::tool
