// The top command: the strongest forecasts, every ticker's newest record ranked by
// the forecast ranker (tools/compute/forecast_ranking.h) one page of rows at a time, so that
// memory stays bounded for every ticker of any file too, written as a table of at most 80
// columns with its heading and its counts, or as CSV.
#include <charconv>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/records/record_file.h"
#include "store/forecast_figures.h"
#include "store/forecast_record.h"
#include "support/real_format.h"
#include "support/short_string.h"
#include "support/text_utils.h"
#include "tools/base/columns.h"
#include "tools/base/message_text.h"
#include "tools/commands/commands.h"
#include "tools/compute/forecast_ranking.h"
#include "tools/formats/csv.h"
#include "tools/formats/forecast_csv.h"
#include "tools/input/data_file_reader.h"
#include "tools/output/standard_output.h"

namespace velt::tool {

namespace {

// The order, the ties and the leaving out described here are the work of RankingPages; the code
// below only passes on the request and writes what comes back. A change of the rules there has to
// be carried into this text.
constexpr char kTopHelp[] =
    "Ranks the tickers of the data file DATAFILE by their forecasts. Each ticker's\n"
    "newest record is taken, the one the viewer shows for it, and the tickers are\n"
    "ranked by the forecast percent of one horizon exactly as the report shows it\n"
    "(damped and capped), highest first; a tie goes to the higher dollar change, then\n"
    "to the ticker in alphabetical order. A ticker whose newest record is older than\n"
    "the issue's newest forecast date (as stats gives it) is left out and counted,\n"
    "and so is one the viewer cannot show (the record its look-up finds is damaged,\n"
    "or no typed ticker finds it).\n"
    "\n"
    "The table has one line per ticker: the rank, ticker, date, last price, volume in\n"
    "shares, the horizon's percent, dollar change and target, then the other two\n"
    "horizons' percents. A heading line names the horizon and the filters; the counts\n"
    "stand below the table.\n";

// The position of a choice, not its digit, becomes request.horizon: "3" gives 2. The order must
// therefore be that of kHorizons, which is indexed by that number.
constexpr std::string_view kHorizonChoices[] = {"1", "2", "3"};
// The count option's message repeats this limit in digits, so both have to change together.
constexpr int64_t kMostRows = 1'000'000;
constexpr int64_t kMostVolume = 99'999'900;  // 999999 hundreds, the widest volume field

// A horizon's percent column of the CSV: "percent_1_3".
std::string PercentColumn(const Horizon& horizon) {
  return "percent_" + std::to_string(horizon.first_week) + "_" + std::to_string(horizon.last_week);
}

// The table's columns, right-aligned but for the ticker and the date; 79 columns in all.
constexpr size_t kRankWidth = 4, kTickerWidth = 6, kDateWidth = 6, kLastWidth = 9,
                 kVolumeWidth = 10, kPercentWidth = 7, kChangeWidth = 8, kTargetWidth = 9,
                 kOtherWidth = 8;

// The other two horizons than the chosen one, in order.
std::vector<size_t> OtherHorizons(size_t chosen) {
  // With the middle horizon chosen (1) this gives 0 and 2. The headings and the rows, of the table
  // and of the CSV alike, take their last two columns from here, which keeps each percent under
  // its own heading.
  std::vector<size_t> others;
  for (size_t k = 0; k < kReportHorizons; ++k) {
    if (k != chosen) others.push_back(k);
  }
  return others;
}

// Only blanks at the right end go; the text may still hold unprintable characters. The table
// therefore passes it through PrintableText, and RunTop checks it before any CSV is written.
std::string TickerText(const ForecastRecord& record) {
  return TrimRight(ShortString(std::string_view(record.data(), kTickerLength))).Str();
}

std::string DateText(const ForecastRecord& record) { return std::string(ForecastDateText(record)); }

std::string VolumeText(const ForecastValues& v) {
  // The zeros are appended as text, not multiplied in: 12345 hundreds give "1234500", and a volume
  // of 0 gives "000".
  return std::to_string(v.volume_hundreds) + "00";  // as the report writes it
}

// "Top 20 of 930326, 1 to 3 weeks, highest first; last price >= 12.5, volume >= 10000".
std::string Heading(const RankingRequest& request, const Ranking& ranking,
                    const std::string* min_price) {
  // A count of 0 asks for every ticker, hence "All" and not "Top 0".
  std::string heading = request.count == 0 ? "All" : "Top " + std::to_string(request.count);
  heading += " of " +
             (ranking.newest_date.empty() ? "no date" : PrintableText(ranking.newest_date)) + ", " +
             std::string(kHorizons[static_cast<size_t>(request.horizon)].weeks) + " weeks, " +
             (request.falling ? "lowest" : "highest") + " first";
  std::vector<std::string> filters;
  // The price is quoted as the text of the option's value, not formatted from a number, so 12.5
  // stays "12.5".
  if (min_price != nullptr) filters.push_back("last price >= " + *min_price);
  // The test is whether a minimum was given, not whether it is above zero: a minimum of 0 is still
  // named.
  if (request.min_volume) filters.push_back("volume >= " + std::to_string(*request.min_volume));
  // The first filter follows a semicolon and a second one a comma; with no filter the heading ends
  // after "first".
  for (size_t i = 0; i < filters.size(); ++i) heading += (i == 0 ? "; " : ", ") + filters[i];
  return heading;
}

void WriteTableHeadings(std::ostream& out, const RankingRequest& request) {
  const size_t chosen = static_cast<size_t>(request.horizon);
  const std::vector<size_t> others = OtherHorizons(chosen);
  const std::string group = "<=== " + std::string(kHorizons[chosen].weeks) + " Weeks ===>";
  // The blanks span all columns before the percent: 4 + 2 + 6 + 2 + 6 + 9 + 10 = 39. The group
  // title then covers the 7 + 8 + 9 = 24 columns of percent, change and target, and two columns of
  // 8 bring the line to 79.
  out << std::string(kRankWidth + 2 + kTickerWidth + 2 + kDateWidth + kLastWidth + kVolumeWidth,
                     ' ')
      << RightAligned(group, kPercentWidth + kChangeWidth + kTargetWidth);
  for (size_t k : others) out << RightAligned(std::string(kHorizons[k].weeks), kOtherWidth);
  out << '\n'
      << RightAligned("RANK", kRankWidth) << "  " << LeftAligned("TICKER", kTickerWidth) << "  "
      << LeftAligned("DATE", kDateWidth) << RightAligned("LAST", kLastWidth)
      << RightAligned("VOLUME", kVolumeWidth) << RightAligned("PCT", kPercentWidth)
      << RightAligned("$CHANGE", kChangeWidth) << RightAligned("$TARGET", kTargetWidth);
  for (size_t i = 0; i < others.size(); ++i) out << RightAligned("PCT", kOtherWidth);
  out << '\n';
}

// The widths and their order must match WriteTableHeadings, since nothing else ties a value to its
// heading. The ticker and the date are the file's own bytes, so they go through PrintableText. The
// change and the target are rounded to one decimal here, while the CSV gives them with four.
void WriteTableRow(std::ostream& out, const RankingRequest& request, const RankedForecast& row,
                   size_t rank) {
  const size_t chosen = static_cast<size_t>(request.horizon);
  const ForecastValues& v = row.figures.values;
  out << RightAligned(std::to_string(rank), kRankWidth) << "  "
      << LeftAligned(PrintableText(TickerText(row.record)), kTickerWidth) << "  "
      << LeftAligned(PrintableText(DateText(row.record)), kDateWidth)
      << RightAligned(FormatReal(static_cast<double>(v.last), 3), kLastWidth)
      << RightAligned(VolumeText(v), kVolumeWidth)
      << RightAligned(std::to_string(v.percent[chosen]), kPercentWidth)
      << RightAligned(FormatReal(static_cast<double>(v.change[chosen]), 1), kChangeWidth)
      << RightAligned(FormatReal(row.figures.target[chosen], 1), kTargetWidth);
  for (size_t k : OtherHorizons(chosen)) {
    out << RightAligned(std::to_string(v.percent[k]), kOtherWidth);
  }
  out << '\n';
}

// The last two names depend on the horizon: for the middle one they are percent_1_3 and
// percent_3_9. A reader of the CSV must go by the names, as the same position can hold another
// horizon in another run.
void WriteCsvHeader(std::ostream& out, const RankingRequest& request) {
  out << "rank,ticker,date,last,volume,horizon,percent,change,target";
  for (size_t k : OtherHorizons(static_cast<size_t>(request.horizon))) {
    out << ',' << PercentColumn(kHorizons[k]);
  }
  out << "\r\n";
}

// The parameters are those of WriteTableRow, because RunTop picks one of the two functions in a
// single expression; a change to one signature needs the same in the other.
void WriteCsvRow(std::ostream& out, const RankingRequest& request, const RankedForecast& row,
                 size_t rank) {
  const size_t chosen = static_cast<size_t>(request.horizon);
  const ForecastValues& v = row.figures.values;
  // The nine values stand in the order of the names in WriteCsvHeader; a column added to one has
  // to be added at the same place in the other. Ticker and date go in unaltered, as RunTop has by
  // then refused rows that are not printable ASCII.
  std::vector<std::string> fields = {
      std::to_string(rank),
      TickerText(row.record),
      DateText(row.record),
      ExactText(static_cast<double>(v.last)),
      VolumeText(v),
      std::string(kHorizons[chosen].name),
      std::to_string(v.percent[chosen]),
      FormatReal(static_cast<double>(v.change[chosen]), 4),
      FormatReal(row.figures.target[chosen], 4),
  };
  for (size_t k : OtherHorizons(chosen)) fields.push_back(std::to_string(v.percent[k]));
  out << CsvRecord(fields);
}

// "1 ticker has", "2 tickers have".
std::string Tickers(int64_t count, std::string_view singular_verb, std::string_view plural_verb) {
  // The verb follows the same count as the noun, so that 1 gives the singular of both.
  return Counted(count, "ticker") + ' ' + std::string(count == 1 ? singular_verb : plural_verb);
}

// The counts below the table: what was ranked, and each kind of ticker left out.
std::vector<std::string> CountLines(const Ranking& ranking, size_t shown) {
  // The first line has to stay the one on what was ranked: for CSV, RunTop drops it by its
  // position, and a line put before it would be lost in its place.
  const RankingCounts& c = ranking.counts;
  const std::string date = PrintableText(ranking.newest_date);
  std::vector<std::string> lines;
  if (!ranking.newest_date.empty()) {
    // Current 8, shown 3 and filtered_out 2 give "8 tickers have a forecast of 930326, 3 shown, 2
    // below the filters". The numbers need not add up, since the count option can cut the list as
    // well.
    std::string line = Tickers(c.current, "has", "have") + " a forecast of " + date + ", " +
                       std::to_string(shown) + " shown";
    if (c.filtered_out > 0) line += ", " + std::to_string(c.filtered_out) + " below the filters";
    lines.push_back(line);
  } else {
    // An empty newest date means there was nothing to rank. This line takes the first place then,
    // and RunTop prints it for CSV too.
    lines.push_back("no record in the file can be shown");
  }
  if (c.stale > 0) lines.push_back(Tickers(c.stale, "has", "have") + " no forecast of " + date);
  if (c.unshowable > 0) {
    lines.push_back(Tickers(c.unshowable, "is", "are") +
                    " not shown: the viewer finds a damaged record or none for " +
                    (c.unshowable == 1 ? "it" : "them"));
  }
  if (c.damaged_records > 0)
    lines.push_back(Counted(c.damaged_records, "damaged record") + " left out");
  return lines;
}

constexpr OptionRow kHorizonOption = {
    .name = "horizon",
    .value_name = "1|2|3",
    .value = OptionValue::kChoice,
    .choices = kHorizonChoices,
    .takes = "1, 2 or 3 (1 to 3, 2 to 6 or 3 to 9 weeks)",
    .help = "1 (1 to 3 weeks, the default), 2 (2 to 6) or 3 (3 to 9)",
    .help_value_name = "H"};
// The low bound is 0 and not 1 because 0 has a meaning of its own, every ticker.
constexpr OptionRow kCountOption = {.name = "count",
                                    .value_name = "N",
                                    .value = OptionValue::kCount,
                                    .low = 0,
                                    .high = kMostRows,
                                    .takes = "a count from 0 (every ticker) to 1000000",
                                    .help = "the N strongest (20 by default; 0: every ticker)"};
constexpr OptionRow kFallingOption = {
    .name = "falling",
    .value_name = {},
    .takes = {},
    .help = "lowest percent first (a tie to the lower dollar change)"};
constexpr OptionRow kMinPriceOption = {
    .name = "min-price",
    .value_name = "P",
    .value = OptionValue::kPrice,
    .takes = "a price in dollars, such as 12 or 12.5",
    .help = "only tickers whose last price is at least P dollars (12 or 12.5)"};
constexpr OptionRow kMinVolumeOption = {
    .name = "min-volume",
    .value_name = "V",
    .value = OptionValue::kCount,
    .low = 0,
    .high = kMostVolume,
    .takes = "a number of shares from 0 to 99999900",
    .help = "only tickers whose volume is at least V shares, as the report shows it"};
constexpr OptionRow kCsvOption = {
    .name = "csv",
    .value_name = {},
    .takes = {},
    .help =
        "the same rows as CSV, with a header: "
        "rank,ticker,date,last,volume,horizon,percent,change,target and the other two "
        "horizons' percents (percent_1_3, percent_2_6, percent_3_9); the counts then go to "
        "standard error. A\nticker that is not printable ASCII is named, and then no\nCSV "
        "is written (exit status 1)"};

// The first page is ranked before anything is written, so a file that fails there leaves the
// output empty. The table then needs one walk over the rows and the CSV two, the first only to
// check them. A failure during the writing walk can come after rows are already out; the exit
// status tells the caller so.
int RunTop(const CommandCall& call) {
  std::ostream& out = call.Out();
  std::ostream& err = call.Err();
  const std::string_view name = call.Row().name;
  const std::string& path = call.Operand(0);

  RankingRequest request;
  request.horizon = static_cast<int>(call.Choice(kHorizonOption, 0));  // "1" the first
  // The default of 20 stands in the option's help as well.
  request.count = static_cast<size_t>(call.Count(kCountOption, 20));
  request.falling = call.Has(kFallingOption);
  const std::string* min_price = call.Value(kMinPriceOption);
  // The filter is set only when the option was given; otherwise request.min_price keeps its
  // initial state. The fallback 0 is thus never used as a price.
  if (min_price != nullptr) request.min_price = call.Price(kMinPriceOption, 0);
  // Has tells a typed 0 from no option at all: both let the same volumes through, but the typed
  // one appears in the heading.
  if (call.Has(kMinVolumeOption)) request.min_volume = call.Count(kMinVolumeOption, 0);
  const bool csv = call.Has(kCsvOption);

  RecordFile& file = call.DataFile();
  RankingPages pages(file, request);
  std::string error;
  // This call must come before FirstPage, whose newest date and counts the heading and the closing
  // lines are made from.
  RecordFileResult result = pages.First(&error);
  if (result != RecordFileResult::kOk) {
    ReportFileError(err, name, path, result, error);
    return kExitFailure;
  }
  const Ranking& ranking = pages.FirstPage();

  if (csv) {
    // The one rule of the tool's CSV: a row whose text is not printable ASCII is refused, and
    // then no CSV is written. Rows past the first page are checked by a pass of their own
    // before any is written.
    int64_t refused = 0;
    // The callback returns true for a refused row too, so the walk goes on and one run names all
    // the rows that stand in the way. Two such rows give two messages and then "2 rows cannot be
    // written as CSV".
    result = pages.ForEachRow(
        [&](const RankedForecast& row, size_t rank) {
          if (IsCsvText(TickerText(row.record)) && IsCsvText(DateText(row.record))) return true;
          ++refused;
          call.Error() << path << ": rank " << rank << " (key \""
                       << std::string_view(row.record.data(), kTickerKeyLength)
                       << "\"): its ticker or date holds a character other than printable ASCII";
          return true;
        },
        &error);
    // If the checking walk itself fails, this test and the writing block below are both passed
    // over, and the common error exit reports the result with no CSV written.
    if (result == RecordFileResult::kOk && refused > 0) {
      call.Error() << path << ": " << Counted(refused, "row")
                   << " cannot be written as CSV; no CSV written";
      return kExitFailure;
    }
  }
  // Stays 0 when no row is written, for instance when the filters leave none.
  size_t shown = 0;
  if (result == RecordFileResult::kOk) {
    if (csv) {
      WriteCsvHeader(out, request);
    } else {
      out << Heading(request, ranking, min_price) << "\n\n";
      WriteTableHeadings(out, request);
    }
    result = pages.ForEachRow(
        [&](const RankedForecast& row, size_t rank) {
          (csv ? WriteCsvRow : WriteTableRow)(out, request, row, rank);
          // The last rank serves as the number of rows, which holds as long as ForEachRow hands
          // out ranks 1, 2, 3 and so on without a gap.
          shown = rank;
          // Unlike the checking walk, this one hands back the state of the stream, so that rows
          // are not ranked and formatted for an output that no longer takes them.
          return out.good();
        },
        &error);
  }
  if (result != RecordFileResult::kOk) {
    // Rows already written leave the buffer first, so that on a shared terminal the error message
    // stands after them and not in their midst.
    out.flush();
    ReportFileError(err, name, path, result, error);
    return kExitFailure;
  }

  // The lines can be made only now, as the number shown is known once the writing walk has ended.
  std::vector<std::string> counts = CountLines(ranking, shown);
  // Counts mixed into the CSV would read as broken rows, so in that mode they go out as messages.
  if (csv) {
    // The first line (what was ranked) is the CSV itself, unless nothing could be; what was
    // left out is a message.
    for (size_t i = ranking.newest_date.empty() ? 0 : 1; i < counts.size(); ++i) {
      call.Error() << path << ": " << counts[i] << '\n';
    }
  } else {
    out << '\n';
    for (const std::string& line : counts) out << line << '\n';
  }
  return kExitOk;
}

// RunTop asks for these six by name; an option added there belongs in this list too, as the
// command's row below refers only to the list.
constexpr OptionRow kTopOptions[] = {kHorizonOption,  kCountOption,     kFallingOption,
                                     kMinPriceOption, kMinVolumeOption, kCsvOption};

}  // namespace

// The data_file entry 0 is the index of the operand that RunTop also reads as path for its
// messages, so the two must name the same operand.
extern const CommandRow kTopCommand = {
    .name = "top",
    .summary = "rank the issue's tickers by their forecasts, strongest first",
    .operands = "DATAFILE",
    .min_operands = 1,
    .max_operands = 1,
    .operands_named = "DATAFILE",
    .options = kTopOptions,
    .data_file = 0,
    .opens_data_file = true,
    .description = kTopHelp,
    .exit_status = "0 ranked, 1 the file could not be read or a row cannot be CSV",
    .run = RunTop,
};

}  // namespace velt::tool
