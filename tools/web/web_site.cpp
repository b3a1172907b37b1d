// The two passes of the web edition and the pages' buffers.
#include "tools/web/web_site.h"

#include <array>
#include <deque>
#include <vector>

#include "store/forecast_figures.h"
#include "store/forecast_record.h"
#include "tools/compute/issue_date.h"
#include "tools/compute/price_chart.h"
#include "tools/compute/record_figures.h"
#include "tools/compute/report_screen.h"
#include "tools/input/data_file_reader.h"
#include "tools/output/standard_output.h"
#include "tools/web/html_text.h"
#include "tools/web/html_writer.h"
#include "tools/web/index_rank.h"
#include "tools/web/page_names.h"
#include "tools/web/svg_chart.h"
#include "tools/web/web_assets.h"
#include "tools/web/web_ticker_page.h"

namespace velt::tool {

namespace {

// Turns a record file into a folder of linked pages. ReadIssueFacts walks the file once for the
// counts and the newest date; WriteWebSite then ranks the tickers and walks it again, handing the
// whole records to a SiteWriter. The calls there are Begin, Add for each record and Finish: the
// index stays open all the while, and ticker pages are opened and closed one after another beside
// it. Text gathers in a PageOutput and goes to disk in pieces, so memory does not grow with the
// site.
constexpr size_t kFlushAt = size_t{64} * 1024;
constexpr char kMarkerName[] = ".forecast-data-web";
constexpr char kMarkerBytes[] =
    "This folder is a web edition written by forecast-data web. Below, the folder and every\n"
    "file the command wrote into it; when it writes the site again it replaces those, and it\n"
    "refuses a folder that holds anything else, or whose list names another folder.\n";

// One file of the site being written: its text gathered, and written out in large pieces.
class PageOutput {
 public:
  PageOutput() = default;
  // The writer is tied to the text_ of its own object, so a copy would write into the wrong
  // buffer.
  PageOutput(const PageOutput&) = delete;
  PageOutput& operator=(const PageOutput&) = delete;

  // The same object serves one ticker page after another, so the old text is cleared. The name is
  // kept for later error messages.
  bool Open(FolderWriter& site, const std::string& name, std::string* error) {
    name_ = name;
    text_.clear();
    return site.CreateFile(name, &file_, error);
  }
  HtmlWriter& Html() { return html_; }
  // Writes what is gathered once it is large; false (with `error`) when a write failed.
  bool FlushIfLarge(std::string* error) { return text_.size() < kFlushAt || Flush(error); }
  // The file is closed even when the last write failed, but a failure to close is reported only
  // after a good flush, so the first error's message stands.
  bool Close(std::string* error) {
    const bool flushed = Flush(error);
    if (!file_.Close() && flushed) {
      *error = "cannot write " + name_ + ": " + SystemErrorText(file_.FailureErrno());
      return false;
    }
    return flushed;
  }

 private:
  // The text is cleared whether or not the write succeeded, so a failed piece is not tried again.
  bool Flush(std::string* error) {
    const bool wrote = file_.Write(text_);
    text_.clear();
    if (!wrote) *error = "cannot write " + name_ + ": " + SystemErrorText(file_.FailureErrno());
    return wrote;
  }

  FolderFile file_;
  std::string name_;
  // Must stay declared before html_, which is built from it.
  std::string text_;
  HtmlWriter html_{text_};  // the only way into text_ but the flush
};

TickerLink LinkTo(std::string_view ticker) { return {TickerPageName(ticker), ShownTicker(ticker)}; }

// The pass that writes: the state of the ticker being written.
class SiteWriter {
 public:
  // Keeps references, so the file, facts, ranks and folder must outlive the writer. A null
  // last_issue means that there is no comparison.
  SiteWriter(RecordFile& file, const IssueFacts& facts, const IndexRanks& ranks,
             const PreviousIssue* last_issue, FolderWriter& site)
      : file_(file),
        facts_(facts),
        ranks_(ranks),
        last_issue_(last_issue),
        site_(site),
        policies_(MakeSitePolicies()) {}

  // The changes page is finished and closed here, while the index is left open for the rows that
  // StartPage adds and the tail that Finish adds.
  bool Begin(std::string* error) {
    if (last_issue_ != nullptr) {
      PageOutput changes;
      if (!changes.Open(site_, kChangesPageName, error)) return false;
      AppendChangesPage(changes.Html(), *last_issue_, SiteTitle(facts_), policies_.ticker);
      if (!changes.Close(error)) return false;
    }
    if (!index_.Open(site_, kIndexPageName, error)) return false;
    AppendIndexHead(index_.Html(), facts_, policies_, last_issue_);
    return true;
  }

  // Records of one ticker must come together and oldest first. A ticker that came back later would
  // open its page a second time under the same name, and the first and last dates are simply those
  // of the first and last record added.
  bool Add(const ForecastRecord& record, std::string* error) {
    const std::string_view ticker(record.data(), kTickerLength);
    if (!in_page_ || ticker != ticker_) {
      // The old page has to be ended before StartPage resets the count and the chart that EndPage
      // still writes.
      if (in_page_ && !EndPage(error)) return false;
      if (!StartPage(ticker, error)) return false;
    }
    const ReportFigures figures = ComputeReportFigures(record, kStartDampingDivisor);
    const FigureTexts texts = RecordFigureTexts(figures);
    const std::string date = ShownText(ForecastDateText(record));
    AppendRecordRow(page_.Html(), date, texts);
    if (records_ == 0) first_date_ = date;
    last_date_ = date;
    ++records_;
    WebChartWeek week{date,
                      static_cast<double>(figures.values.last),
                      {figures.target[0], figures.target[1], figures.target[2]},
                      texts[kFigureLast],
                      {texts[FigureTarget(0)], texts[FigureTarget(1)], texts[FigureTarget(2)]}};
    chart_.push_back(std::move(week));
    // Only the latest kChartMostWeeks weeks are kept, the oldest going first, while records_
    // counts them all; EndPage hands both to the chart.
    if (chart_.size() > kChartMostWeeks) chart_.pop_front();
    return page_.FlushIfLarge(error);
  }

  // With no whole record there is no open page, and the index is still completed with an empty
  // table.
  bool Finish(std::string* error) {
    if (in_page_ && !EndPage(error)) return false;
    AppendIndexTail(index_.Html());
    return index_.Close(error);
  }

  int64_t Pages() const { return pages_; }

 private:
  // Starts the ticker's page and also writes its row in the index. Both neighbours are needed
  // first, because the page's head links to them.
  bool StartPage(std::string_view ticker, std::string* error) {
    // Taken before ticker_ is overwritten. in_page_ stays true after EndPage, so from the second
    // page on this links to the ticker just finished.
    previous_ = in_page_ ? LinkTo(ticker_) : TickerLink{};
    ticker_.assign(ticker);
    in_page_ = true;
    records_ = 0;
    chart_.clear();
    // The next ticker: the first whole record above every key of this one.
    std::array<uint8_t, kTickerKeyLength> key{};
    // The ticker's bytes followed by 0xff to the end make a key that no record of the ticker can
    // exceed.
    key.fill(0xff);
    std::copy(ticker.begin(), ticker.end(), key.begin());
    ForecastRecord next_record{};
    // Looks ahead in the file because the walk has not reached the next ticker yet. Damaged
    // records are passed over here as in WriteWebSite, so the link does not lead to a ticker that
    // gets no page.
    const RecordFileResult next =
        file_.FindNextWhole(key.data(), reinterpret_cast<uint8_t*>(next_record.data()), key.data());
    // No further record is the normal case for the last ticker, which gets an empty link.
    if (next != RecordFileResult::kOk && next != RecordFileResult::kNoRecord) {
      *error = "reading the next ticker after " + ShownTicker(ticker) + ": " +
               std::string(RecordFileResultText(next));
      return false;
    }
    next_ = next == RecordFileResult::kOk
                ? LinkTo(std::string_view(next_record.data(), kTickerLength))
                : TickerLink{};

    // What the viewer shows for it: the newest record at or below its look-up key.
    IndexRow row{ShownTicker(ticker), TickerPageName(ticker), false, {}, {}, {}};
    const TickerKey look_up = LookUpKey(ticker);
    std::copy(look_up.begin(), look_up.end(), key.begin());
    ForecastRecord shown{};
    const RecordFileResult found =
        file_.FindAtOrBelow(key.data(), reinterpret_cast<uint8_t*>(shown.data()), key.data());
    ReportShown kind = ReportShown::kNothing;
    std::string text;
    // The nearest record at or below the key may belong to an earlier ticker. If BBB has no record
    // that low, the search can land on AAA's newest, so the ticker is compared before the record
    // is used.
    if (found == RecordFileResult::kOk && std::string_view(shown.data(), kTickerLength) == ticker) {
      kind = ReportShown::kReport;
      text = screen_.Report(shown);
      const ReportFigures figures = ComputeReportFigures(shown, kStartDampingDivisor);
      // Set in this branch alone; in the others the index row shows "n/a" for its figures.
      row.reported = true;
      row.date = std::to_string(figures.values.forecast_date);
      row.figures = RecordFigureTexts(figures);
      row.rank = ranks_.RankText(ticker);
    } else if (found == RecordFileResult::kOk || found == RecordFileResult::kNoRecord) {
      kind = ReportShown::kNotFound;  // every record of it is dated above 999999
      text = screen_.NotFound(ShortString(std::string(ticker)));
    } else if (found == RecordFileResult::kBadRecord) {
      // A damaged record does not stop the run: kind stays kNothing and the page carries this
      // sentence. Results not handled here end the run with an error.
      text =
          "The viewer shows nothing for this ticker: the record it finds is damaged (status "
          "31).";
    } else {
      *error = "reading the record of " + ShownTicker(ticker) + ": " +
               std::string(RecordFileResultText(found));
      return false;
    }
    AppendIndexRow(index_.Html(), row);
    if (!index_.FlushIfLarge(error) || !page_.Open(site_, row.page, error)) return false;
    AppendTickerPageHead(page_.Html(), row.ticker, SiteTitle(facts_), previous_, next_,
                         policies_.ticker, kind, text, last_issue_, ticker);
    ++pages_;
    return true;
  }

  bool EndPage(std::string* error) {
    AppendRecordsEnd(page_.Html(), records_, first_date_, last_date_);
    AppendChartFigure(page_.Html(), std::vector<WebChartWeek>(chart_.begin(), chart_.end()),
                      static_cast<size_t>(records_));
    AppendTickerPageEnd(page_.Html(), previous_, next_);
    return page_.Close(error);
  }

  RecordFile& file_;
  const IssueFacts& facts_;
  const IndexRanks& ranks_;
  const PreviousIssue* last_issue_;
  FolderWriter& site_;
  SitePolicies policies_;
  ReportScreen screen_;
  PageOutput index_;
  PageOutput page_;
  bool in_page_ = false;
  std::string ticker_;
  TickerLink previous_, next_;
  int64_t records_ = 0;
  int64_t pages_ = 0;
  std::string first_date_, last_date_;
  std::deque<WebChartWeek> chart_;
};

}  // namespace

FolderMarker WebSiteMarker() { return {kMarkerName, kMarkerBytes}; }

// Counts in one walk and keeps just the last ticker seen, not a list of them.
bool ReadIssueFacts(RecordFile& file, IssueFacts* facts, std::string* error) {
  *facts = {};
  std::string last_ticker;
  IssueNewestDate newest;  // the rule of stats and top: a calendar date of a sound record
  const RecordFileResult result = file.ForEach(
      [&](const StoredRecord& stored) {
        if (!IsWholeRecord(stored)) {
          // Returning true goes on with the walk, so damage is counted and is no failure.
          ++facts->damaged;
          return true;
        }
        ++facts->records;
        const std::string_view ticker = stored.key.substr(0, kTickerLength);
        // Counts the changes of ticker, which works because a ticker's records stand together:
        // AAA, AAA, BBB give 3 records and 2 tickers. The first whole record counts whatever its
        // ticker.
        if (facts->records == 1 || ticker != last_ticker) {
          ++facts->tickers;
          last_ticker.assign(ticker);
        }
        if (newest.Add(stored)) {
          facts->newest_bytes = newest.Date();
          facts->newest_date = ShownText(newest.Date());
        }
        return true;
      },
      error);
  if (result != RecordFileResult::kOk) {
    *error = std::string(RecordFileResultText(result)) + ": " + *error;
    return false;
  }
  return true;
}

// `facts` should come from ReadIssueFacts on the same file, as the titles and the index's head
// repeat it. The number of pages is set only on success, and `progress` may be empty.
bool WriteWebSite(RecordFile& file, const IssueFacts& facts, const PreviousIssue* last_issue,
                  FolderWriter& site, const std::function<void(int64_t records)>& progress,
                  int64_t* pages, std::string* error) {
  IndexRanks ranks;  // the index's rank column: the top command's order
  // Done before any page, since StartPage puts a ticker's rank in its index row at once.
  if (!ranks.Compute(file, error)) return false;
  SiteWriter writer(file, facts, ranks, last_issue, site);
  if (!writer.Begin(error)) return false;
  int64_t records = 0;
  bool written = true;
  // Kept apart from `error`, so that a message from the walk cannot replace one from the writer.
  std::string read_error;
  const RecordFileResult result = file.ForEach(
      [&](const StoredRecord& stored) {
        // The same test as in ReadIssueFacts, so a full run counts up to facts.records.
        if (!IsWholeRecord(stored)) return true;
        ForecastRecord record{};
        ReadableRecord(stored, &record);
        written = writer.Add(record, error);
        if (progress) progress(++records);
        return written;
      },
      &read_error);
  // Checked before the walk's own result: the writer stopped the walk and has already put its
  // message in `error`.
  if (!written) return false;
  if (result != RecordFileResult::kOk) {
    *error = std::string(RecordFileResultText(result)) + ": " + read_error;
    return false;
  }
  if (!writer.Finish(error)) return false;
  *pages = writer.Pages();
  return true;
}

}  // namespace velt::tool
