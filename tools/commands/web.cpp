// The web command: the data file read twice (its facts, then every record in key order), the
// site written into a folder beside FOLDER and put in its place in one step at the end.
#include <optional>
#include <string_view>

#include "platform/files/folder_writer.h"
#include "platform/files/write_target.h"
#include "platform/records/record_file.h"
#include "tools/base/input_paths.h"
#include "tools/base/message_text.h"
#include "tools/commands/commands.h"
#include "tools/compute/forecast_changes.h"
#include "tools/compute/shown_forecasts.h"
#include "tools/input/data_file_reader.h"
#include "tools/output/progress_line.h"
#include "tools/web/web_site.h"

namespace velt::tool {

namespace {

// RunWeb keeps several of these promises, so text and code must change together: the refusal of a
// newer OLD, the single step at the end, and --quiet leaving out both the progress line and the
// summary.
constexpr char kWebHelp[] =
    "Writes a static web edition of the data file DATAFILE into the folder FOLDER:\n"
    "index.html, the issue's facts and a table of every ticker's newest forecast as\n"
    "the viewer shows it (sorted by a click on a column's heading, searched by a box,\n"
    "in ticker order without script), and one page for each ticker: its report\n"
    "exactly as the viewer draws it, every record oldest first with the figures of\n"
    "history --wide, and a chart of the last price and the three horizons' targets\n"
    "week by week. The pages need nothing but themselves: no request leaves the\n"
    "folder, and they work opened from the disk or from any web server.\n"
    "\n"
    "With --previous OLD (the data file of the issue before), the site also holds\n"
    "changes.html, linked from the index: what changed since OLD's date, every\n"
    "ticker added, dropped, turned or moved by the rules of the diff command (every\n"
    "move listed); and each ticker's page shows its three percents in OLD beside\n"
    "this issue's. An OLD newer than DATAFILE is refused, as diff refuses it, and\n"
    "nothing is written.\n"
    "\n"
    "The site is written into a new folder beside FOLDER and put in its place in one\n"
    "step when it is whole; on any failure FOLDER stays as it was. FOLDER must not\n"
    "exist yet, or be a site that this command wrote: its file .forecast-data-web\n"
    "names that very folder and lists every file written into it. A folder that holds\n"
    "anything else (a file of yours, a page changed since, a subfolder, the data\n"
    "file) is refused, naming it, and left as it is, as is any other folder, a file,\n"
    "a special file and a symlink to anything but such a site. FOLDER/ is FOLDER; a\n"
    "FOLDER that ends in . or .. is refused.\n"
    "\n"
    "A run that takes longer than about a second shows the records so far on standard\n"
    "error when that is a terminal. A summary line goes to standard output; --quiet\n"
    "leaves out both.\n";

// Each ticker's shown forecast of the data file `path` (tools/compute/shown_forecasts.h);
// false, with the reason written, when it cannot be read.
bool ReadShownIssue(const CommandCall& call, const std::string& path, IssueForecasts* issue) {
  // Opens the file anew on each call. With --previous, DATAFILE is therefore opened here as well
  // as in RunWeb, which keeps its own open file for the facts and the pages.
  RecordFile file;
  if (!OpenForecastData(call.Row().name, path, &file, call.Err())) return false;
  std::string error;
  const RecordFileResult result = ReadShownForecasts(file, issue, &error);
  if (result != RecordFileResult::kOk) {
    ReportFileError(call.Err(), call.Row().name, path, result, error);
    return false;
  }
  return true;
}

// One row serves both the option table and the look-ups in RunWeb. A look-up gives null when the
// option was not given, which is how RunWeb tells the two kinds of run apart.
constexpr OptionRow kPreviousOption = {
    .name = "previous", .value_name = "OLD", .value = OptionValue::kText, .takes = {}};

// The order of the steps matters: arguments, paths and input files are checked first, then the
// site is written, and only the commit puts it in place. Each return before the commit leaves the
// new site out of FOLDER.
int RunWeb(const CommandCall& call) {
  std::ostream& err = call.Err();
  const std::string& data_path = call.Operand(0);
  const std::string& folder_path = call.Operand(1);
  const bool quiet = call.Quiet();
  if (IsStandardStream(folder_path)) {
    return call.UsageError("a site is a folder, not standard output (-); name the folder");
  }
  if (const std::string* old_path = call.Value(kPreviousOption);
      old_path != nullptr && IsStandardStream(*old_path)) {
    return call.UsageError(kDataFileNotAStream);
  }

  std::string error;
  std::string tidy_folder;
  // The tidied path serves only the comparison with the data file's folder below; the writer and
  // the messages get the path as the user typed it.
  if (!TidyFolderPath(folder_path, &tidy_folder, &error)) {
    call.Error() << error;
    return kExitFailure;
  }
  RecordFile file;
  if (!OpenForecastData(call.Row().name, data_path, &file, err)) return kExitFailure;
  // The old site is replaced whole: it cannot hold the file the new one is made from.
  const FileIdentity folder = IdentityOf(tidy_folder);
  // Compares the identities of the two folders and not their names, so another spelling of the
  // same folder is caught too. Only the folder that directly holds the data file is compared here.
  if (SameFile(IdentityOf(FolderOf(data_path)), folder)) {
    call.Error() << data_path << " is in " << folder_path
                 << ", which is replaced whole; keep the data file outside the site";
    return kExitFailure;
  }
  IssueFacts facts;
  if (!ReadIssueFacts(file, &facts, &error)) {
    call.Error() << data_path << ": " << error;
    return kExitFailure;
  }
  // The issue before: both issues' shown forecasts and what changed, read before the site
  // is begun so that a refusal leaves nothing behind.
  std::optional<PreviousIssue> last_issue;
  if (const std::string* old_path = call.Value(kPreviousOption)) {
    last_issue.emplace();
    // The old issue is read first, and the new one only if that worked, so at most one file is
    // reported.
    if (!ReadShownIssue(call, *old_path, &last_issue->old_issue) ||
        !ReadShownIssue(call, data_path, &last_issue->new_issue)) {
      return kExitFailure;
    }
    // Issues of the same date pass; only a strictly newer OLD is refused. A new issue without a
    // date compares lower than any date, so a dated OLD is refused then too, and the message says
    // "no date" in place of an empty pair of brackets.
    if (last_issue->old_issue.newest_date > last_issue->new_issue.newest_date) {
      call.Error() << *old_path << " (" << last_issue->old_issue.newest_date << ") is newer than "
                   << data_path << " ("
                   << (last_issue->new_issue.newest_date.empty()
                           ? std::string("no date")
                           : last_issue->new_issue.newest_date)
                   << "): give the older issue to --previous";
      return kExitFailure;
    }
    last_issue->changes = CompareIssues(last_issue->old_issue, last_issue->new_issue, 0);
  }

  FolderWriter site;
  if (!site.Begin(folder_path, WebSiteMarker(), IdentityOf(data_path), &error)) {
    call.Error() << error;
    return kExitFailure;
  }
  ProgressLine progress(err, call.Row().name, !quiet);
  int64_t pages = 0;
  // Without --previous the writer gets a null pointer and no changes page is named in the summary.
  // The callback passes the count of records to the progress line, while pages brings back the
  // number for the summary.
  if (!WriteWebSite(
          file, facts, last_issue ? &*last_issue : nullptr, site,
          [&](int64_t records) { progress.Count(records); }, &pages, &error)) {
    call.Error() << folder_path << ": " << error;
    return kExitFailure;
  }
  // Cleared before the commit, so that an error, a warning or the summary does not land on the
  // same line as the progress.
  progress.Clear();
  std::string warning;
  // There are three outcomes: false means the commit failed and error says why; true with an empty
  // warning is success; true with a warning means the site is in place but something after that
  // went wrong.
  if (!call.CommitTarget([&] { return site.Commit(&error, &warning); })) {
    call.Error() << error;
    return kExitFailure;
  }
  if (!warning.empty()) {
    // The new site stands, but a last step failed: that is no plain success.
    call.Error() << "the new site is in place at " << folder_path << ", but " << warning;
    return kExitFailure;
  }
  if (!quiet) {
    // With --previous the words after the page count are ", the index and the changes page";
    // without it they are " and the index".
    call.Summary() << Counted(pages, "ticker page")
                   << (last_issue ? ", the index" : " and the index")
                   << (last_issue ? " and the changes page" : "") << " written to " << folder_path;
  }
  return kExitOk;
}

}  // namespace

constexpr OptionRow kWebOptions[] = {kQuietOption, kPreviousOption};

// A const object at namespace scope is private to its file by default, so extern is what lets
// other files refer to this row. RunWeb takes operands 0 and 1 without checking their number and
// relies on the minimum of two; data_file is the position of DATAFILE among them.
extern const CommandRow kWebCommand = {
    .name = "web",
    .summary = "write a static web edition of a data file into a folder",
    .operands = "DATAFILE FOLDER",
    .min_operands = 2,
    .max_operands = 2,
    .operands_named = "DATAFILE and FOLDER",
    .options = kWebOptions,
    .data_file = 0,
    .description = kWebHelp,
    .exit_status = "0 written, 1 the file could not be read or the site not written",
    .run = RunWeb,
};

}  // namespace velt::tool
