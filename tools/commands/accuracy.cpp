// The accuracy command: one pass over the records in key order through the forecast scorer,
// which holds at most nine weeks of one ticker's records; the tallies hold counts and the
// median counters, so memory does not grow with the file.
#include <charconv>
#include <map>
#include <string_view>
#include <vector>

#include "platform/record_file.h"
#include "store/forecast_figures.h"
#include "store/forecast_record.h"
#include "support/console_writer.h"
#include "support/short_string.h"
#include "support/text_utils.h"
#include "tools/commands/commands.h"
#include "tools/compute/calendar.h"
#include "tools/compute/forecast_scoring.h"
#include "tools/formats/csv.h"
#include "tools/input/data_file_reader.h"
#include "tools/input/input_paths.h"
#include "tools/output/columns.h"
#include "tools/output/message_text.h"
#include "tools/output/standard_output.h"

namespace velt::tool {

namespace {

constexpr char kAccuracyHelp[] =
    "Judges the forecasts of the data file DATAFILE against its own later records.\n"
    "The forecast of horizon 1 to 3, 2 to 6 or 3 to 9 weeks of a record dated D is\n"
    "judged when the same ticker has records dated from D plus the first to D plus\n"
    "the last week of the window (7 to 21, 14 to 42 or 21 to 63 days; YYMMDD dates\n"
    "read as 1900 to 1999). Its forecast percent, dollar change and target are the\n"
    "report's (damped and capped).\n"
    "  direction right: the last price of the window's newest record less the\n"
    "    forecast's last price has the sign of the forecast percent (a zero percent:\n"
    "    no change);\n"
    "  target reached: a last price in the window is at or beyond the target, on the\n"
    "    target's side of the forecast's last price (equal to it for a zero change);\n"
    "  error: the realised change (as for the direction) against the forecast dollar\n"
    "    change, in dollars, and against the forecast percent, in percent of the last\n"
    "    price.\n"
    "\n"
    "Writes, per horizon, the forecasts judged, those not judgeable (no record in the\n"
    "window), direction right and target reached (count and percent of those judged),\n"
    "and the median absolute error in dollars and in percent: for the whole file,\n"
    "then for each TICKER named (taken as the viewer takes a ticker).\n"
    "\n"
    "Options:\n"
    "  --csv   write instead one CSV row per judged forecast (of the tickers named,\n"
    "          if any):\n"
    "          ticker,date,horizon,last,percent,change,target,realised_date,\n"
    "          realised_last,realised_change,direction_right,target_reached\n"
    "\n"
    "Exit status: 0 written, 1 a ticker named is not in the file or the file could\n"
    "not be read, 2 usage error.\n";

constexpr size_t kColumnWidth = 15;
constexpr size_t kLabelWidth = 24;

// "4 (66.7%)": a count and its share of `of` in tenths of a percent, rounded half up.
std::string CountAndShare(int64_t count, int64_t of) {
  if (of == 0) return "-";
  const int64_t tenths = (count * 2000 + of) / (2 * of);
  return std::to_string(count) + " (" + std::to_string(tenths / 10) + "." +
         std::to_string(tenths % 10) + "%)";
}

std::string Hundredths(const std::optional<int64_t>& value) {
  if (!value) return "-";
  const int64_t cents = *value % 100;
  return std::to_string(*value / 100) + (cents < 10 ? ".0" : ".") + std::to_string(cents);
}

// The shortest text that reads back as `value` (a price or a realised change: 32nds).
std::string Exact(double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)error;  // 64 characters hold any double
  return std::string(buffer, end);
}

std::string TickerText(const std::array<char, kTickerLength>& ticker) {
  return TrimRight(ShortString(std::string_view(ticker.data(), ticker.size()))).Str();
}

void WriteTable(std::ostream& out, const std::string& title, const ScoreTally& tally) {
  out << LeftAligned(title + ' ', kLabelWidth);
  for (const Horizon& horizon : kHorizons) {
    out << RightAligned(std::string(horizon.weeks) + " weeks", kColumnWidth);
  }
  out << '\n';
  const auto row = [&](std::string_view label, auto cell) {
    out << LeftAligned("  " + std::string(label), kLabelWidth);
    for (const HorizonTally& horizon : tally.horizons)
      out << RightAligned(cell(horizon), kColumnWidth);
    out << '\n';
  };
  row("forecasts judged", [](const HorizonTally& h) { return std::to_string(h.judged); });
  row("not judgeable", [](const HorizonTally& h) { return std::to_string(h.not_judged); });
  row("direction right",
      [](const HorizonTally& h) { return CountAndShare(h.direction_right, h.judged); });
  row("target reached",
      [](const HorizonTally& h) { return CountAndShare(h.target_reached, h.judged); });
  row("median error, dollars",
      [](const HorizonTally& h) { return Hundredths(h.error_dollars.MedianHundredths()); });
  row("median error, percent",
      [](const HorizonTally& h) { return Hundredths(h.error_percent.MedianHundredths()); });
}

void WriteCsvRow(std::ostream& out, const ForecastOutcome& o) {
  const std::string_view date(o.date.data(), o.date.size());
  const std::string_view realised_date(o.realised_date.data(), o.realised_date.size());
  const std::vector<std::string> fields = {
      TickerText(o.ticker),
      std::string(date),
      std::string(kHorizons[o.horizon].name),
      Exact(static_cast<double>(o.last)),
      std::to_string(o.percent),
      ConsoleWriter::FormatReal(static_cast<double>(o.change), 4),
      ConsoleWriter::FormatReal(o.target, 4),
      std::string(realised_date),
      Exact(static_cast<double>(o.realised_last)),
      Exact(o.realised_change),
      o.direction_right ? "yes" : "no",
      o.target_reached ? "yes" : "no",
  };
  out << CsvRecord(fields);
}

int RunAccuracy(const CommandCall& call) {
  std::ostream& out = call.Out();
  std::ostream& err = call.Err();
  constexpr char kName[] = "accuracy";
  const bool csv = call.Has("csv");
  const std::string& path = call.Operand(0);
  // Each ticker named, as the viewer prepares a typed one, with its tally and its count of
  // records; in the order named, each once.
  std::vector<std::string> named;
  std::map<std::string, std::pair<ScoreTally, int64_t>, std::less<>> by_ticker;
  for (size_t i = 1; i < call.Operands().size(); ++i) {
    const std::string ticker = PreparedTicker(ShortString(call.Operand(i))).Str();
    if (by_ticker.emplace(ticker, std::pair<ScoreTally, int64_t>{}).second) {
      named.push_back(ticker);
    }
  }

  RecordFile file;
  if (!OpenForecastData(kName, path, &file, err)) return kExitFailure;

  ScoreTally total;
  int64_t records = 0, tickers = 0, damaged = 0, undated = 0;
  std::string previous_ticker;
  if (csv) {
    out << "ticker,date,horizon,last,percent,change,target,realised_date,realised_last,"
           "realised_change,direction_right,target_reached\r\n";
  }
  ForecastScorer scorer([&](const ForecastOutcome& outcome) {
    const std::string_view ticker(outcome.ticker.data(), outcome.ticker.size());
    const auto wanted = by_ticker.find(ticker);
    if (csv) {
      if (outcome.judged && (named.empty() || wanted != by_ticker.end())) {
        WriteCsvRow(out, outcome);
      }
      return;
    }
    total.Add(outcome);
    if (wanted != by_ticker.end()) wanted->second.first.Add(outcome);
  });
  std::string error;
  const RecordFileResult result = file.ForEach(
      [&](const StoredRecord& stored) {
        ForecastRecord record{};
        if (!ReadableRecord(stored, &record)) {
          ++damaged;
          return true;
        }
        ++records;
        const std::string_view ticker = stored.record.substr(0, kTickerLength);
        if (ticker != previous_ticker) {
          ++tickers;
          previous_ticker = ticker;
        }
        const auto wanted = by_ticker.find(ticker);
        if (wanted != by_ticker.end()) ++wanted->second.second;
        if (!DayOfDate(ForecastDateText(stored.record))) ++undated;
        scorer.Add(record);
        return true;
      },
      &error);
  scorer.Finish();
  if (result != RecordFileResult::kOk) {
    out.flush();
    ReportFileError(err, kName, path, result, error);
    return kExitFailure;
  }

  bool all_found = true;
  for (const std::string& ticker : named) {
    if (by_ticker[ticker].second > 0) continue;
    all_found = false;
    call.Error() << path << ": " << TrimRight(ShortString(ticker)).View() << " not found";
  }
  if (!csv) {
    MessageLine(out) << path << ": " << Counted(records, "record") << ", "
                     << Counted(tickers, "ticker");
    if (damaged > 0) out << "  damaged records (left out): " << damaged << '\n';
    if (undated > 0) {
      out << "  records whose date is not a calendar date (not judged): " << undated << '\n';
    }
    out << '\n';
    WriteTable(out, "All tickers", total);
    for (const std::string& ticker : named) {
      const auto& [tally, count] = by_ticker[ticker];
      if (count == 0) continue;
      out << '\n';
      WriteTable(out,
                 PrintableText(TrimRight(ShortString(ticker)).View()) + " (" +
                     std::to_string(count) + (count == 1 ? " record)" : " records)"),
                 tally);
    }
  }
  return all_found ? kExitOk : kExitFailure;
}

}  // namespace

constexpr OptionRow kAccuracyOptions[] = {FlagOption("csv")};

extern const CommandRow kAccuracyCommand = {
    .name = "accuracy",
    .summary = "judge the forecasts against the file's later records",
    .operands = "DATAFILE [TICKER...]",
    .min_operands = 1,
    .max_operands = SIZE_MAX,
    .operands_named = "DATAFILE",
    .options = kAccuracyOptions,
    .tickers_from = 1,
    .data_file = 0,
    .description = kAccuracyHelp,
    .run = RunAccuracy,
};

}  // namespace velt::tool
