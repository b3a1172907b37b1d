// The accuracy command: one pass over the records in key order through the forecast scorer,
// which holds at most nine weeks of one ticker's records, for the whole file's tally; then
// each ticker named is scored again from its own records alone, found by look-ups, so that
// one ticker's tally is held at a time however many are named. With --csv, a first pass
// checks the rows and a second writes them.
#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/records/record_file.h"
#include "store/forecast_figures.h"
#include "store/forecast_record.h"
#include "support/real_format.h"
#include "support/short_string.h"
#include "support/text_utils.h"
#include "tools/base/calendar.h"
#include "tools/base/columns.h"
#include "tools/base/input_paths.h"
#include "tools/base/message_text.h"
#include "tools/commands/commands.h"
#include "tools/compute/forecast_scoring.h"
#include "tools/formats/csv.h"
#include "tools/formats/forecast_csv.h"
#include "tools/input/data_file_reader.h"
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
    "then for each TICKER named (taken as the viewer takes a ticker).\n";

constexpr size_t kColumnWidth = 15;
// The longest row labels, the two median ones, take 23 characters with their indent, which leaves
// one blank before the first column.
constexpr size_t kLabelWidth = 24;

// "4 (66.7%)": a count and its share of `of` in tenths of a percent, rounded half up.
std::string CountAndShare(int64_t count, int64_t of) {
  // Nothing judged gives a dash and avoids a division by zero.
  if (of == 0) return "-";
  // Adding half the divisor before dividing does the rounding in whole numbers: 4 of 6 gives 8006
  // / 12 = 667, shown as 66.7%, and 1 of 16 gives 2016 / 32 = 63, shown as 6.3%.
  const int64_t tenths = (count * 2000 + of) / (2 * of);
  return std::to_string(count) + " (" + std::to_string(tenths / 10) + "." +
         std::to_string(tenths % 10) + "%)";
}

std::string Hundredths(const std::optional<int64_t>& value) {
  if (!value) return "-";
  const int64_t cents = *value % 100;
  // A single-digit remainder needs its leading zero: 105 becomes 1.05, not 1.5. This relies on a
  // value of zero or more, as the remainder of a negative one would bring its own minus sign.
  return std::to_string(*value / 100) + (cents < 10 ? ".0" : ".") + std::to_string(cents);
}

// The array has a fixed width and no terminator, so its size bounds the view, and the trailing
// padding is then trimmed.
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
      ExactText(static_cast<double>(o.last)),
      std::to_string(o.percent),
      FormatReal(static_cast<double>(o.change), 4),
      FormatReal(o.target, 4),
      std::string(realised_date),
      ExactText(static_cast<double>(o.realised_last)),
      ExactText(o.realised_change),
      o.direction_right ? "yes" : "no",
      o.target_reached ? "yes" : "no",
  };
  out << CsvRecord(fields);
}

// The tickers named, each once: in the order named, and sorted for finding one, with the
// number of records the file holds of each. Memory grows with the tickers named only.
class NamedTickers {
 public:
  void Add(std::string ticker) { in_order_.push_back(std::move(ticker)); }
  // Drops the repeats (the first naming stands) and sorts the index; call once, after Add.
  void Settle() {
    std::vector<std::string> kept;
    std::vector<size_t> order(in_order_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return in_order_[a] < in_order_[b]; });
    std::vector<bool> repeat(in_order_.size(), false);
    for (size_t i = 1; i < order.size(); ++i) {
      if (in_order_[order[i]] == in_order_[order[i - 1]]) repeat[order[i]] = true;
    }
    for (size_t i = 0; i < in_order_.size(); ++i) {
      if (!repeat[i]) kept.push_back(std::move(in_order_[i]));
    }
    in_order_ = std::move(kept);
    sorted_.resize(in_order_.size());
    for (size_t i = 0; i < sorted_.size(); ++i) sorted_[i] = i;
    std::sort(sorted_.begin(), sorted_.end(),
              [&](size_t a, size_t b) { return in_order_[a] < in_order_[b]; });
    records_.assign(in_order_.size(), 0);
  }
  bool Empty() const { return in_order_.empty(); }
  size_t Size() const { return in_order_.size(); }
  const std::string& Ticker(size_t i) const { return in_order_[i]; }
  int64_t& Records(size_t i) { return records_[i]; }
  // The place of `ticker` in the order named, or nothing when it is not named.
  std::optional<size_t> Find(std::string_view ticker) const {
    const auto found =
        std::lower_bound(sorted_.begin(), sorted_.end(), ticker,
                         [&](size_t i, std::string_view wanted) { return in_order_[i] < wanted; });
    if (found == sorted_.end() || in_order_[*found] != ticker) return std::nullopt;
    return *found;
  }

 private:
  std::vector<std::string> in_order_;
  std::vector<size_t> sorted_;  // places in in_order_, by ticker
  std::vector<int64_t> records_;
};

// Feeds `scorer` every whole record of `ticker` (6 bytes) in key order, by look-ups from the
// lowest key of the ticker: one ticker's records at a time, however many are named.
RecordFileResult ScoreTicker(RecordFile& file, std::string_view ticker, ForecastScorer& scorer) {
  TickerKey key{};  // the ticker and six zero bytes: at or below its lowest key
  std::copy(ticker.begin(), ticker.end(), key.begin());
  const TickerKey lowest = key;
  ForecastRecord record{};
  TickerKey found{};
  const auto bytes = [](auto& array) { return reinterpret_cast<uint8_t*>(array.data()); };
  RecordFileResult result = file.FindAtOrBelow(bytes(key), bytes(record), bytes(found));
  if (result == RecordFileResult::kOk && found == lowest &&
      std::equal(found.begin(), found.end(), record.begin())) {
    scorer.Add(record);
  } else if (result != RecordFileResult::kOk && result != RecordFileResult::kNoRecord &&
             result != RecordFileResult::kBadRecord) {
    return result;
  }
  for (;;) {
    result = file.FindNextWhole(bytes(key), bytes(record), bytes(key));
    if (result == RecordFileResult::kNoRecord) return RecordFileResult::kOk;
    if (result != RecordFileResult::kOk) return result;
    if (!std::equal(ticker.begin(), ticker.end(), key.begin())) return RecordFileResult::kOk;
    scorer.Add(record);
  }
}

// Whether the outcome's text may be written as CSV (IsCsvText: the one rule of every CSV).
bool IsCsvOutcome(const ForecastOutcome& o) {
  return IsCsvText(std::string_view(o.ticker.data(), o.ticker.size())) &&
         IsCsvText(std::string_view(o.date.data(), o.date.size())) &&
         IsCsvText(std::string_view(o.realised_date.data(), o.realised_date.size()));
}

constexpr OptionRow kCsvOption =
    WithHelp(FlagOption("csv"),
             "write instead one CSV row per judged forecast (of the tickers named, if any):\n"
             "ticker,date,horizon,last,percent,change,target,realised_date, "
             "realised_last,realised_change,direction_right,target_reached;\na ticker that is not "
             "printable ASCII is named, and then no CSV\nis written (exit status 1)");

int RunAccuracy(const CommandCall& call) {
  std::ostream& out = call.Out();
  std::ostream& err = call.Err();
  const std::string_view name = call.Row().name;
  const bool csv = call.Has(kCsvOption);
  const std::string& path = call.Operand(0);
  // Each ticker named, as the viewer prepares a typed one; in the order named, each once.
  NamedTickers named;
  for (size_t i = 1; i < call.Operands().size(); ++i) {
    named.Add(PreparedTicker(ShortString(call.Operand(i))).Str());
  }
  named.Settle();

  RecordFile& file = call.DataFile();
  const auto wanted = [&](const ForecastOutcome& outcome) {
    return named.Empty() ||
           named.Find(std::string_view(outcome.ticker.data(), outcome.ticker.size()));
  };

  // The first pass: the counts, the whole file's tally and, for CSV, the rows that cannot be
  // written (each ticker named once), so that no CSV is begun that would be refused.
  ScoreTally total;
  int64_t records = 0, tickers = 0, damaged = 0, undated = 0, refused = 0;
  std::string previous_ticker, refused_ticker;
  ForecastScorer scorer([&](const ForecastOutcome& outcome) {
    if (!csv) {
      total.Add(outcome);
      return;
    }
    if (!outcome.judged || !wanted(outcome) || IsCsvOutcome(outcome)) return;
    ++refused;
    const std::string_view ticker(outcome.ticker.data(), outcome.ticker.size());
    if (ticker == refused_ticker) return;
    refused_ticker = ticker;
    call.Error() << path << ": ticker \"" << ticker
                 << "\": holds a character other than printable ASCII";
  });
  std::string error;
  RecordFileResult result = file.ForEach(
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
        if (const auto place = named.Find(ticker)) ++named.Records(*place);
        if (!DayOfDate(ForecastDateText(stored.record))) ++undated;
        scorer.Add(record);
        return true;
      },
      &error);
  scorer.Finish();
  if (result != RecordFileResult::kOk) {
    ReportFileError(err, name, path, result, error);
    return kExitFailure;
  }
  if (refused > 0) {
    call.Error() << path << ": " << Counted(refused, "row")
                 << " cannot be written as CSV; no CSV written";
    return kExitFailure;
  }

  if (csv) {  // the second pass writes the rows as they come
    out << "ticker,date,horizon,last,percent,change,target,realised_date,realised_last,"
           "realised_change,direction_right,target_reached\r\n";
    ForecastScorer writer([&](const ForecastOutcome& outcome) {
      if (outcome.judged && wanted(outcome)) WriteCsvRow(out, outcome);
    });
    result = file.ForEach(
        [&](const StoredRecord& stored) {
          ForecastRecord record{};
          if (ReadableRecord(stored, &record)) writer.Add(record);
          return out.good();
        },
        &error);
    writer.Finish();
    if (result != RecordFileResult::kOk) {
      out.flush();
      ReportFileError(err, name, path, result, error);
      return kExitFailure;
    }
  }

  bool all_found = true;
  for (size_t i = 0; i < named.Size(); ++i) {
    if (named.Records(i) > 0) continue;
    all_found = false;
    call.Error() << path << ": " << TrimRight(ShortString(named.Ticker(i))).View() << " not found";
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
    for (size_t i = 0; i < named.Size() && out.good(); ++i) {
      const int64_t count = named.Records(i);
      if (count == 0) continue;
      ScoreTally tally;
      ForecastScorer of_ticker([&](const ForecastOutcome& outcome) { tally.Add(outcome); });
      result = ScoreTicker(file, named.Ticker(i), of_ticker);
      of_ticker.Finish();
      if (result != RecordFileResult::kOk) {
        out.flush();
        ReportFileError(err, name, path, result, "a look-up of " + named.Ticker(i) + " failed");
        return kExitFailure;
      }
      out << '\n';
      WriteTable(out,
                 PrintableText(TrimRight(ShortString(named.Ticker(i))).View()) + " (" +
                     std::to_string(count) + (count == 1 ? " record)" : " records)"),
                 tally);
    }
  }
  return all_found ? kExitOk : kExitFailure;
}

}  // namespace

constexpr OptionRow kAccuracyOptions[] = {kCsvOption};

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
    .opens_data_file = true,
    .description = kAccuracyHelp,
    .exit_status =
        "0 written, 1 a ticker named is not in the file, the file could not be read or a row "
        "cannot be CSV",
    .run = RunAccuracy,
};

}  // namespace velt::tool
