// The diff command: what changed from one issue to the next, each ticker's shown forecast in
// OLD against NEW (tools/compute/forecast_changes.h), written as a table of at most 80
// columns with its heading and its counts, or as CSV.
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/record_file.h"
#include "store/forecast_figures.h"
#include "support/short_string.h"
#include "support/text_utils.h"
#include "tools/base/columns.h"
#include "tools/base/message_text.h"
#include "tools/commands/commands.h"
#include "tools/compute/forecast_changes.h"
#include "tools/compute/shown_forecasts.h"
#include "tools/formats/csv.h"
#include "tools/input/data_file_reader.h"
#include "tools/output/standard_output.h"

namespace velt::tool {

namespace {

// The 10 is typed into this text and into kAllOption's help, while the heading and the comparison
// take it from kMostMoved, so a new limit has to be changed in all three places.
constexpr char kDiffHelp[] =
    "Compares two issues, the data files OLD and NEW: each ticker's newest record,\n"
    "the one the viewer shows for it, with the report's percents (damped and capped).\n"
    "A ticker counts as forecast in an issue when that record is of the issue's\n"
    "newest date (as stats gives it); an older one, a damaged one and a ticker no\n"
    "typed ticker finds count as none, as in top. Each changed ticker is one of:\n"
    "  added     a forecast in NEW, none in OLD\n"
    "  dropped   a forecast in OLD, none in NEW\n"
    "  turned    a horizon's percent went from above zero to below it, or back (a\n"
    "            percent that reaches zero or leaves it has moved, not turned)\n"
    "  moved     a percent changed: the 10 biggest changes in percent points (the\n"
    "            largest of the three horizons'), a tie to the ticker in alphabetical\n"
    "            order\n"
    "Unchanged tickers are not listed. The table lists the added, the dropped and the\n"
    "turned in ticker order, then the moved, biggest first, with each horizon's\n"
    "percent in OLD and in NEW (- where an issue has none) and the change in points.\n"
    "The heading names both issues' dates; the counts stand below the table.\n"
    "\n"
    "OLD must not be newer than NEW: when OLD's newest date is after NEW's, nothing\n"
    "is compared and the exit status is 1. Two issues of the same date are compared\n"
    "as any others.\n";

// Limits only the moved rows. Under --all RunDiff hands CompareIssues 0 in its place, and 0 there
// stands for no limit, not for no rows.
constexpr size_t kMostMoved = 10;

// The table's columns: the change and the ticker left-aligned, the rest right-aligned; each
// horizon's pair of percents under its name; 73 columns in all.
constexpr size_t kChangeWidth = 9, kTickerWidth = 8, kPercentWidth = 8, kPointsWidth = 8;

// The ticker without its trailing blanks but otherwise raw: it may still hold bytes that are not
// printable. WriteTable therefore passes it through PrintableText, and RunDiff tests it with
// IsCsvText before WriteCsv may use it.
std::string TickerText(const ChangedTicker& row) {
  return TrimRight(ShortString(row.Ticker())).Str();
}

// One side's percent of horizon k: empty when that issue has no forecast for the ticker.
std::string PercentText(bool in_issue, const std::array<int16_t, kReportHorizons>& percent,
                        size_t k) {
  // A forecast of zero gives "0", so an empty text can only mean that the issue has no forecast.
  // The callers rely on that difference, and the percent of an absent side is not read at all.
  return in_issue ? std::to_string(percent[k]) : "";
}

std::string IssueDate(const std::string& date) {
  return date.empty() ? "no date" : PrintableText(date);
}

// "Changes from 930319 to 930326, the 10 biggest moves".
std::string Heading(const IssueChanges& changes, bool all) {
  // `all` changes only the wording. The rows were already limited by CompareIssues, so the caller
  // must pass the same choice to both.
  return "Changes from " + IssueDate(changes.old_date) + " to " + IssueDate(changes.new_date) +
         (all ? ", every move" : ", the " + std::to_string(kMostMoved) + " biggest moves");
}

void WriteTable(std::ostream& out, const IssueChanges& changes) {
  out << std::string(kChangeWidth + kTickerWidth, ' ');
  for (const Horizon& horizon : kHorizons) {
    // Each name spans its OLD and NEW columns together, 16 wide: "1 to 3 weeks" has 12 characters
    // and gets 4 blanks in front, so it ends above the end of NEW.
    out << RightAligned(std::string(horizon.weeks) + " weeks", 2 * kPercentWidth);
  }
  out << '\n' << LeftAligned("CHANGE", kChangeWidth) << LeftAligned("TICKER", kTickerWidth);
  for (size_t k = 0; k < kReportHorizons; ++k) {
    out << RightAligned("OLD", kPercentWidth) << RightAligned("NEW", kPercentWidth);
  }
  out << RightAligned("POINTS", kPointsWidth) << '\n';
  for (const ChangedTicker& row : changes.rows) {
    // The ticker is made printable before it is padded, so the width counts the characters shown:
    // a four-letter ticker with one byte written as \xc9 takes 7 of the 8 columns.
    out << LeftAligned(ForecastChangeName(row.change), kChangeWidth)
        << LeftAligned(PrintableText(TickerText(row)), kTickerWidth);
    for (size_t k = 0; k < kReportHorizons; ++k) {
      // The table puts "-" for an empty text so that the columns stay readable; WriteCsv leaves
      // the same text empty.
      const std::string old_text = PercentText(row.in_old, row.old_percent, k);
      const std::string new_text = PercentText(row.in_new, row.new_percent, k);
      out << RightAligned(old_text.empty() ? "-" : old_text, kPercentWidth)
          << RightAligned(new_text.empty() ? "-" : new_text, kPercentWidth);
    }
    // Added and dropped tickers have no change in points; their lines end at the percents.
    if (row.in_old && row.in_new) {
      // Points are the size of the largest change without its direction: RISE going from 10 20 30
      // to 5 0 -5 changes by 5, 20 and 35, and shows 35 although it fell.
      out << RightAligned(std::to_string(row.points), kPointsWidth);
    }
    out << '\n';
  }
}

// Expects rows whose tickers have passed the check in RunDiff. The header is put together by hand
// and the rows by CsvRecord, so the order of the fields and the CRLF line ends must be kept the
// same in both.
void WriteCsv(std::ostream& out, const IssueChanges& changes) {
  out << "ticker,change,old_date,new_date";
  for (const Horizon& horizon : kHorizons) {
    // "old_percent_1_3,new_percent_1_3"
    const std::string weeks =
        std::to_string(horizon.first_week) + "_" + std::to_string(horizon.last_week);
    out << ",old_percent_" << weeks << ",new_percent_" << weeks;
  }
  out << "\r\n";
  for (const ChangedTicker& row : changes.rows) {
    // A date is filled in only for an issue that has a forecast of the ticker, so an added one
    // starts "NEWT,added,,930326" and a dropped one "GONE,dropped,930319,".
    std::vector<std::string> fields = {TickerText(row), std::string(ForecastChangeName(row.change)),
                                       row.in_old ? changes.old_date : "",
                                       row.in_new ? changes.new_date : ""};
    // OLD and NEW alternate within each horizon, as in the header. The header loops over kHorizons
    // and this over kReportHorizons, so the two must agree in number.
    for (size_t k = 0; k < kReportHorizons; ++k) {
      fields.push_back(PercentText(row.in_old, row.old_percent, k));
      fields.push_back(PercentText(row.in_new, row.new_percent, k));
    }
    out << CsvRecord(fields);
  }
}

// "1 ticker has", "2 tickers have".
std::string Tickers(int64_t count, std::string_view singular_verb, std::string_view plural_verb) {
  return Counted(count, "ticker") + ' ' + std::string(count == 1 ? singular_verb : plural_verb);
}

// The counts below the table: each kind of change, and what each issue could not show.
std::vector<std::string> CountLines(const IssueChanges& changes, const std::string& old_path,
                                    const std::string& new_path, size_t moved_listed) {
  // These counts cover the whole comparison, while the rows may have been cut to the biggest
  // moves; that is why the number of moves listed comes in separately.
  const ChangeCounts& c = changes.counts;
  std::vector<std::string> lines;
  std::string line = std::to_string(c.added) + " added, " + std::to_string(c.dropped) +
                     " dropped, " + std::to_string(c.turned) + " turned, " +
                     std::to_string(c.moved) + " moved";
  // With 25 moved and 10 listed the line reads "25 moved (10 shown)"; when every move is listed
  // the bracket is left out.
  if (moved_listed < static_cast<size_t>(c.moved)) {
    line += " (" + std::to_string(moved_listed) + " shown)";
  }
  lines.push_back(line + ", " + std::to_string(c.unchanged) + " unchanged");
  if (c.neither > 0) {
    lines.push_back(Tickers(c.neither, "has", "have") + " a forecast of neither date");
  }
  // Pairs each path with its own counts so that one loop words both issues, OLD first. The paths
  // are references to the parameters, which outlive the array.
  const struct {
    const std::string& path;
    int64_t unshowable, damaged;
  } kIssues[] = {{old_path, c.old_unshowable, c.old_damaged_records},
                 {new_path, c.new_unshowable, c.new_damaged_records}};
  for (const auto& issue : kIssues) {
    // Tickers and records are counted apart, so one cause can give both lines: a single damaged
    // newest record makes its ticker not shown and is itself left out.
    if (issue.unshowable > 0) {
      lines.push_back(PrintableText(issue.path) + ": " + Tickers(issue.unshowable, "is", "are") +
                      " not shown: the viewer finds a damaged record or none for " +
                      (issue.unshowable == 1 ? "it" : "them"));
    }
    if (issue.damaged > 0) {
      lines.push_back(PrintableText(issue.path) + ": " + Counted(issue.damaged, "damaged record") +
                      " left out");
    }
  }
  return lines;
}

// Reads the issue of the data file the frame opened for it.
bool ReadIssue(const CommandCall& call, RecordFile& file, const std::string& path,
               IssueForecasts* issue) {
  std::string error;
  // A failure is reported here, under the command's name and the file's path, so the caller only
  // has to return its exit status and must not use the issue.
  const RecordFileResult result = ReadShownForecasts(file, issue, &error);
  if (result != RecordFileResult::kOk) {
    ReportFileError(call.Err(), call.Row().name, path, result, error);
    return false;
  }
  return true;
}

constexpr OptionRow kAllOption =
    WithHelp(FlagOption("all"), "every moved ticker, not only the 10 biggest");
constexpr OptionRow kCsvOption = WithHelp(
    FlagOption("csv"),
    "the same rows as CSV, with a header: ticker,change,old_date,new_date and each horizon's "
    "old and new percent (old_percent_1_3, new_percent_1_3, ... 3_9); a field stays empty "
    "where an issue has no forecast; the counts then go to standard error. A ticker that "
    "is\nnot printable ASCII is named, and then no CSV is written (exit 1)");

int RunDiff(const CommandCall& call) {
  // OLD is the second data file although it is typed first: kDiffCommand gives operand 0 as
  // second_data_file and operand 1 as data_file. Swapping these would turn every change around.
  const std::string& old_path = call.SecondDataFilePath();
  const std::string& new_path = call.DataFilePath();
  const bool all = call.Has(kAllOption);
  IssueForecasts old_issue, new_issue;
  // A failure in OLD returns before NEW is read, so only one file is named.
  if (!ReadIssue(call, call.SecondDataFile(), old_path, &old_issue)) return kExitFailure;
  if (!ReadIssue(call, call.DataFile(), new_path, &new_issue)) return kExitFailure;
  // The dates are compared as text, and equal ones pass. An empty date sorts before any other, so
  // OLD's cannot be empty inside this branch, but NEW's can, which is why only NEW's goes through
  // IssueDate.
  if (old_issue.newest_date > new_issue.newest_date) {
    call.Error() << old_path << " (" << old_issue.newest_date << ") is newer than " << new_path
                 << " (" << IssueDate(new_issue.newest_date) << "): give the older issue first";
    return kExitFailure;
  }
  // Each issue's tickers are no longer needed once compared: at most one issue's list and
  // the changes are held at a time beyond this point.
  const IssueChanges changes = CompareIssues(old_issue, new_issue, all ? 0 : kMostMoved);
  old_issue = {};
  new_issue = {};
  // The rows hold every added, dropped and turned ticker and then the listed moves, so the rest
  // are moves: 5 rows less 1 added, 1 dropped and 2 turned leave 1. If CompareIssues ever cut the
  // other kinds too, this unsigned subtraction would wrap around.
  const size_t moved_listed =
      changes.rows.size() -
      static_cast<size_t>(changes.counts.added + changes.counts.dropped + changes.counts.turned);
  const std::vector<std::string> counts = CountLines(changes, old_path, new_path, moved_listed);

  std::ostream& out = call.Out();
  if (call.Has(kCsvOption)) {
    // The one rule of the tool's CSV: a ticker that is not printable ASCII refuses it.
    int64_t refused = 0;
    // All rows are checked before the first byte is written, since standard output cannot be taken
    // back, and the loop goes on after a bad ticker so that one run names them all.
    for (const ChangedTicker& row : changes.rows) {
      if (IsCsvText(TickerText(row))) continue;
      ++refused;
      call.Error() << "ticker \"" << TickerText(row)
                   << "\": holds a character other than printable ASCII";
    }
    if (refused > 0) {
      call.Error() << Counted(refused, "row") << " cannot be written as CSV; no CSV written";
      return kExitFailure;
    }
    WriteCsv(out, changes);
    // The counts go to standard error to keep standard output pure CSV.
    for (const std::string& line : counts) call.Error() << line;
  } else {
    out << Heading(changes, all) << "\n\n";
    WriteTable(out, changes);
    out << '\n';
    for (const std::string& line : counts) out << line << '\n';
  }
  // Changes, damaged records and tickers not shown still count as success; the status does not
  // tell whether the issues differ.
  return kExitOk;
}

constexpr OptionRow kDiffOptions[] = {kAllOption, kCsvOption};

}  // namespace

// A const at namespace scope is private to its file by default; extern, here and in commands.h,
// lets the command table refer to this row. The operand numbers count from 0, and equal minimum
// and maximum make one or three operands a usage error.
extern const CommandRow kDiffCommand = {
    .name = "diff",
    .summary = "list what changed in the forecasts from one issue to the next",
    .operands = "OLD NEW",
    .min_operands = 2,
    .max_operands = 2,
    .operands_named = "OLD and NEW",
    .options = kDiffOptions,
    .data_file = 1,
    .second_data_file = 0,
    .opens_data_file = true,
    .description = kDiffHelp,
    .exit_status =
        "0 compared, 1 a file could not be read, OLD is newer than NEW or a ticker cannot be "
        "written as CSV",
    .run = RunDiff,
};

}  // namespace velt::tool
