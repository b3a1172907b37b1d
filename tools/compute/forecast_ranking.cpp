// The ranking's one pass: the viewer's look-up worked out from key order (the record it finds
// for a ticker is the ticker's last one at or below its 6 bytes and "999999"), the issue's
// newest date as it moves on, and a bounded heap whose top is the lowest-ranked row kept.
#include "tools/compute/forecast_ranking.h"

#include <algorithm>
#include <string_view>

#include "support/short_string.h"
#include "tools/input/data_file_reader.h"

namespace velt::tool {

// Ranks a key-ordered stream of records in one pass, holding back one ticker's candidate record
// until the next ticker, or the end, shows that it is final. The candidate is then checked against
// the newest date so far, the filters and the page's starting key, and goes to the heap or the key
// list. A later newest date empties both, since what they hold has become stale. For long rankings
// the pass is repeated page by page, each page starting after the last key of the one before.
RankKey RankKeyOf(const RankedForecast& row, const RankingRequest& request) {
  const size_t k = static_cast<size_t>(request.horizon);
  RankKey key;
  key.percent = row.figures.values.percent[k];
  key.change = row.figures.values.change[k];
  std::copy_n(row.record.begin(), kTickerLength, key.ticker.begin());
  return key;
}

bool RanksBefore(const RankKey& a, const RankKey& b, bool falling) {
  // Falling reverses the percent and the change but not the ticker below, so tied rows stay in
  // ascending ticker order both ways.
  if (a.percent != b.percent) return falling ? a.percent < b.percent : a.percent > b.percent;
  if (a.change != b.change) return falling ? a.change < b.change : a.change > b.change;
  return a.ticker < b.ticker;
}

bool RanksBefore(const RankedForecast& a, const RankedForecast& b, const RankingRequest& request) {
  return RanksBefore(RankKeyOf(a, request), RankKeyOf(b, request), request.falling);
}

void ForecastRanker::Add(const StoredRecord& stored) {
  RankingCounts& counts = ranking_.counts;
  const bool intact = IsSoundRecord(stored);  // a record of no calendar date is damaged
  if (!intact) ++counts.damaged_records;
  // A key shorter than a ticker is found by no look-up of a ticker that has records.
  if (stored.key.size() < static_cast<size_t>(kTickerLength)) return;
  const std::string_view ticker = stored.key.substr(0, kTickerLength);
  // The previous ticker must be closed before ticker_ and found_ are overwritten, as EndTicker
  // reads both.
  if (ticker != ticker_) {
    EndTicker();
    ticker_ = ticker;
    found_ = Found::kNone;
    ++counts.tickers;
  }
  // Comes after EndTicker, so the previous ticker is already in current and moves to stale with
  // the rest. Filtered tickers were counted in current too, so resetting filtered_out loses none
  // of them.
  if (newest_.Add(stored)) {
    // Every ticker shown so far has an older record than the new newest date.
    counts.stale += counts.current;
    counts.current = 0;
    counts.filtered_out = 0;
    heap_.clear();
    ranking_.keys.clear();
  }
  if (stored.key.substr(kTickerLength) > kLookUpDate) return;  // beyond the look-up's key
  // Each later record replaces the verdict, so a damaged last record hides an intact earlier one:
  // the ticker becomes unshowable instead of falling back to the older record.
  found_ = intact ? Found::kIntact : Found::kDamaged;
  if (intact) std::copy(stored.record.begin(), stored.record.end(), found_record_.begin());
}

void ForecastRanker::EndTicker() {
  if (ticker_.empty()) return;
  RankingCounts& counts = ranking_.counts;
  if (found_ != Found::kIntact || PreparedTicker(ShortString(ticker_)).View() != ticker_) {
    ++counts.unshowable;
    return;
  }
  const std::string_view date = ForecastDateText(found_record_);
  if (date < newest_.Date()) {
    ++counts.stale;
    return;
  }
  ++counts.current;
  RankedForecast candidate;
  candidate.record = found_record_;
  candidate.figures = ComputeReportFigures(found_record_, kStartDampingDivisor);
  const ForecastValues& v = candidate.figures.values;
  // The volume is widened to 64 bits before the multiplication, so the product cannot overflow 32
  // bits.
  if ((request_.min_price && static_cast<double>(v.last) < *request_.min_price) ||
      (request_.min_volume && int64_t{v.volume_hundreds} * 100 < *request_.min_volume)) {
    ++counts.filtered_out;
    return;
  }
  // Checked after the counts are taken, so every page reports the counts of the whole ranking. The
  // row whose key is `after` does not rank before itself, so it is left out and not repeated.
  if (request_.after &&
      !RanksBefore(*request_.after, RankKeyOf(candidate, request_), request_.falling)) {
    return;  // on an earlier page
  }
  Keep(candidate);
}

void ForecastRanker::Keep(const RankedForecast& candidate) {
  const auto ranks_before = [this](const RankedForecast& a, const RankedForecast& b) {
    return RanksBefore(a, b, request_);
  };
  if (keys_only_) {
    ranking_.keys.push_back(RankKeyOf(candidate, request_));
    return;
  }
  if (request_.count == 0) {
    heap_.push_back(candidate);
    return;
  }
  if (heap_.size() < request_.count) {
    // The reservation is capped at a page's rows, so a huge count does not claim its memory before
    // there are rows to fill it.
    if (heap_.empty()) heap_.reserve(std::min(request_.count, kRankingPageRows));
    heap_.push_back(candidate);
    std::push_heap(heap_.begin(), heap_.end(), ranks_before);
    return;
  }
  // With ranks_before as the heap's less-than, the front is the worst row kept, and one comparison
  // is enough to reject a candidate.
  if (!ranks_before(candidate, heap_.front())) return;  // no better than the lowest kept
  std::pop_heap(heap_.begin(), heap_.end(), ranks_before);
  heap_.back() = candidate;
  std::push_heap(heap_.begin(), heap_.end(), ranks_before);
}

Ranking ForecastRanker::Finish() {
  // No further ticker arrives to close the last one, so it is closed here, before the sorts.
  EndTicker();
  ticker_.clear();
  std::sort(heap_.begin(), heap_.end(), [this](const RankedForecast& a, const RankedForecast& b) {
    return RanksBefore(a, b, request_);
  });
  ranking_.rows = std::move(heap_);
  std::sort(ranking_.keys.begin(), ranking_.keys.end(), [this](const RankKey& a, const RankKey& b) {
    return RanksBefore(a, b, request_.falling);
  });
  ranking_.newest_date = newest_.Date();
  return std::move(ranking_);
}

// The ranking is filled in even when reading fails, from the records read until then, so callers
// must look at the result first.
RecordFileResult RankForecasts(RecordFile& file, const RankingRequest& request, Ranking* ranking,
                               std::string* detail, bool keys_only) {
  ForecastRanker ranker(request, keys_only);
  const RecordFileResult result = file.ForEach(
      [&ranker](const StoredRecord& stored) {
        ranker.Add(stored);
        return true;
      },
      detail);
  *ranking = ranker.Finish();
  return result;
}

RankingPages::RankingPages(RecordFile& file, const RankingRequest& request, size_t page_rows)
    : file_(file), request_(request), page_rows_(page_rows) {}

RecordFileResult RankingPages::First(std::string* detail) {
  RankingRequest page = request_;
  page.after.reset();
  // With pages of 65,536 rows, a count of 100,000 asks for 65,536 here and leaves one_page_ false
  // if the page fills; a count of 40,000 equals its page's count, so one page is enough.
  page.count = request_.count == 0 ? page_rows_ : std::min(request_.count, page_rows_);
  const RecordFileResult result = RankForecasts(file_, page, &first_, detail);
  // A full page leaves rows for the next one when more are wanted than a page holds.
  one_page_ = first_.rows.size() < page.count || request_.count == page.count;
  return result;
}

RecordFileResult RankingPages::ForEachRow(
    const std::function<bool(const RankedForecast&, size_t rank)>& visit, std::string* detail) {
  RankingRequest page = request_;
  // Reached only when more than a page was wanted, so page_rows_ is the count First used. Only the
  // rows are replaced; the counts and date from First stay. On failure the flag stays set and a
  // later call tries again.
  if (first_let_go_) {
    page.count = page_rows_;
    Ranking again;
    const RecordFileResult result = RankForecasts(file_, page, &again, detail);
    if (result != RecordFileResult::kOk) return result;
    first_.rows = std::move(again.rows);
    first_let_go_ = false;
  }
  size_t rank = 0;
  for (const RankedForecast& row : first_.rows) {
    if (!visit(row, ++rank)) return RecordFileResult::kOk;
  }
  if (one_page_) return RecordFileResult::kOk;
  // The key is copied before the rows are released. Swapping with an empty vector gives up the
  // storage, which clear would keep, so the next page is not held beside this one.
  RankKey last = RankKeyOf(first_.rows.back(), request_);
  std::vector<RankedForecast>().swap(first_.rows);
  first_let_go_ = true;
  while (request_.count == 0 || rank < request_.count) {
    page.after = last;
    // For a count of 100,000 after 65,536 rows, the second page asks for the remaining 34,464.
    page.count = request_.count == 0 ? page_rows_ : std::min(request_.count - rank, page_rows_);
    Ranking next;
    const RecordFileResult result = RankForecasts(file_, page, &next, detail);
    if (result != RecordFileResult::kOk) return result;
    for (const RankedForecast& row : next.rows) {
      if (!visit(row, ++rank)) return RecordFileResult::kOk;
    }
    // When every row is wanted and the previous page ended exactly at the last one, this page is
    // empty; stopping here also keeps back() off an empty vector.
    if (next.rows.size() < page.count) break;  // the last page
    last = RankKeyOf(next.rows.back(), request_);
  }
  return RecordFileResult::kOk;
}

}  // namespace velt::tool
