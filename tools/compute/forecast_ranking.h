// The issue's strongest forecasts: every ticker's newest record, as the viewer would show it,
// ranked by one horizon's forecast percent as the report shows it (damped and capped). Pure:
// fed the stored records in key order, it keeps one ticker's newest record at a time and a
// heap of the best N, so its memory is bounded by N, not by the file. The top command and the
// web edition's index both rank through it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/records/record_file.h"
#include "store/forecast_figures.h"
#include "store/forecast_record.h"
#include "tools/compute/issue_date.h"

namespace velt::tool {

// What the order looks at of a row: the chosen horizon's percent and dollar change, as the
// report shows them, and the ticker.
struct RankKey {
  int32_t percent = 0;
  float change = 0;
  std::array<char, kTickerLength> ticker{};
};

struct RankingRequest {
  int horizon = 0;                    // report slot 0, 1 or 2: 1 to 3, 2 to 6 or 3 to 9 weeks
  bool falling = false;               // lowest percent first instead of highest
  size_t count = 20;                  // the rows kept; 0: every one
  std::optional<double> min_price;    // dollars: a last price at least this
  std::optional<int64_t> min_volume;  // shares (the report's volume, hundreds times 100)
  // A page of a longer ranking: only the rows ranked after this row's key are kept (the
  // counts are the whole ranking's all the same). Set by RankingPages.
  std::optional<RankKey> after;
};

// One ranked ticker: its newest record and the report's figures of it.
struct RankedForecast {
  ForecastRecord record{};
  ReportFigures figures;
};

RankKey RankKeyOf(const RankedForecast& row, const RankingRequest& request);
// Whether `a` ranks before `b` (the order below, of the rows' keys).
bool RanksBefore(const RankKey& a, const RankKey& b, bool falling);

// Whether `a` ranks before `b`: the chosen horizon's percent, highest first (lowest when
// falling); on a tie its dollar change, in the same direction; then the ticker, A before B
// either way. Tickers differ, so the order is total and the same on every run.
bool RanksBefore(const RankedForecast& a, const RankedForecast& b, const RankingRequest& request);

// What became of each ticker of the file (a ticker: the first 6 bytes of a key).
struct RankingCounts {
  int64_t tickers = 0;       // every ticker of the file
  int64_t current = 0;       // shown with a record of the issue's newest date
  int64_t filtered_out = 0;  // of those, left out by the least price or volume
  int64_t stale = 0;         // shown with an older record: no forecast of the newest date
  // Tickers not ranked: the record the viewer's look-up finds is damaged (IsSoundRecord), no
  // record of the ticker is at or below its look-up key (a date beyond "999999"), or no
  // typed ticker is looked up as this one (it holds a lower-case letter).
  int64_t unshowable = 0;
  int64_t damaged_records = 0;  // every record not sound (the newest or not)
};

struct Ranking {
  std::vector<RankedForecast> rows;  // best first; at most `count` of them
  // With keys only (the ranker's second argument): in place of `rows`, every row's key, best
  // first, 16 bytes a row, for a caller that needs every ticker's place and no figures.
  std::vector<RankKey> keys;
  std::string newest_date;  // the issue's newest date (IssueNewestDate); empty: none
  RankingCounts counts;
};

// The ranking of one pass over a file.
class ForecastRanker {
 public:
  // With `keys_only`, the ranking keeps only each row's key (Ranking::keys), whatever the
  // count; `count` is then not looked at.
  explicit ForecastRanker(const RankingRequest& request, bool keys_only = false)
      : request_(request), keys_only_(keys_only) {}

  // The next stored record, in key order.
  void Add(const StoredRecord& stored);
  // The ranking of every record added; call once, after the last Add.
  Ranking Finish();

 private:
  enum class Found { kNone, kIntact, kDamaged };

  // The ticker of the records added last is complete: rank the record its look-up finds.
  void EndTicker();
  // A record of the newest date that passes the filters, into the heap of the best.
  void Keep(const RankedForecast& candidate);

  RankingRequest request_;
  bool keys_only_ = false;
  Ranking ranking_;
  IssueNewestDate newest_;
  std::string ticker_;  // the ticker of the records being added; empty before the first
  Found found_ = Found::kNone;
  ForecastRecord found_record_{};
  // The best rows so far, a heap with the lowest-ranked on top (all rows when count is 0).
  std::vector<RankedForecast> heap_;
};

// Ranks every record of `file` in one pass; the file's result (kOk or why reading failed),
// `detail` as ForEach gives it.
RecordFileResult RankForecasts(RecordFile& file, const RankingRequest& request, Ranking* ranking,
                               std::string* detail, bool keys_only = false);

// The rows kept in memory at once by RankingPages: about 220 bytes each, 14 MB in all.
inline constexpr size_t kRankingPageRows = 65'536;

// The ranking of `file` page by page, so that memory stays bounded whatever the count and
// the file: the first page (at most kRankingPageRows rows) with the whole ranking's counts and
// date, then, when more rows are wanted than a page holds, each further page by one more
// pass over the file, each starting after the last row of the one before.
class RankingPages {
 public:
  // `page_rows`: the rows of one page (tests make it small).
  RankingPages(RecordFile& file, const RankingRequest& request,
               size_t page_rows = kRankingPageRows);
  // Ranks the first page; the file's result, `detail` as ForEach gives it.
  RecordFileResult First(std::string* detail);
  // The first page, its counts and date those of the whole ranking.
  const Ranking& FirstPage() const { return first_; }
  // Whether every row wanted is on the first page.
  bool OnePage() const { return one_page_; }
  // Each row wanted, in rank order, from 1; `visit` returns false to stop. Reads the file
  // again for the rows past the first page, and then lets the first page go (a later call
  // ranks it again), so that one page at a time is held; the file's result.
  RecordFileResult ForEachRow(const std::function<bool(const RankedForecast&, size_t rank)>& visit,
                              std::string* detail);

 private:
  RecordFile& file_;
  RankingRequest request_;  // its count that of the whole ranking (0: every row)
  size_t page_rows_;
  Ranking first_;
  bool one_page_ = true;
  bool first_let_go_ = false;  // first_.rows is empty: ranked again when wanted
};

}  // namespace velt::tool
