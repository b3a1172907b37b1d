// The comparison of two issues: their tickers merged in key order, each pair sorted into its
// change, the biggest moves kept in a bounded heap when only the biggest are listed.
#include "tools/compute/forecast_changes.h"

#include <algorithm>
#include <cstdlib>

namespace velt::tool {

namespace {

// Walks two ticker-sorted issues with one index each, pairs equal tickers and gives each pair one
// outcome. A forecast that is not current in its own issue is treated as absent, so a ticker held
// by both issues can still come out as added, dropped or neither. Added, dropped and turned rows
// gather in merge order, while moved rows pass through a collector that may discard the smaller
// ones; the moved count is taken separately, so it includes the discarded. Both inputs must
// already be in ascending ticker order.
bool Turned(int before, int after) {
  return (before > 0 && after < 0) || (before < 0 && after > 0);
}

// The moved rows so far: every one, or a heap of the `most` biggest with the smallest on top.
class MovedRows {
 public:
  explicit MovedRows(size_t most) : most_(most) {}

  void Add(const ChangedTicker& row) {
    if (most_ == 0) {
      rows_.push_back(row);
      return;
    }
    if (rows_.size() < most_) {
      rows_.push_back(row);
      std::push_heap(rows_.begin(), rows_.end(), MovesBefore);
      return;
    }
    // MovesBefore acts as the heap's less-than, so the front is the kept row that moved least.
    // With three kept and B4 at 4 points, C3 at 3 and D4 at 4, E5 at 5 replaces C3; F4 at 4 then
    // loses its tie to D4 and is not kept.
    if (!MovesBefore(row, rows_.front())) return;
    std::pop_heap(rows_.begin(), rows_.end(), MovesBefore);
    rows_.back() = row;
    std::push_heap(rows_.begin(), rows_.end(), MovesBefore);
  }

  // Heap order is not list order, so the sort is needed with a limit as well as without one. The
  // rows are moved out, so call this once, after the last Add.
  std::vector<ChangedTicker> Sorted() {
    std::sort(rows_.begin(), rows_.end(), MovesBefore);
    return std::move(rows_);
  }

 private:
  size_t most_;
  std::vector<ChangedTicker> rows_;
};

}  // namespace

std::string_view ForecastChangeName(ForecastChange change) {
  switch (change) {
    case ForecastChange::kAdded:
      return "added";
    case ForecastChange::kDropped:
      return "dropped";
    case ForecastChange::kTurned:
      return "turned";
    case ForecastChange::kMoved:
      return "moved";
  }
  return "moved";
}

bool MovesBefore(const ChangedTicker& a, const ChangedTicker& b) {
  if (a.points != b.points) return a.points > b.points;
  return a.Ticker() < b.Ticker();  // as bytes, the key order
}

IssueChanges CompareIssues(const IssueForecasts& old_issue, const IssueForecasts& new_issue,
                           size_t most_moved) {
  IssueChanges changes;
  changes.old_date = old_issue.newest_date;
  changes.new_date = new_issue.newest_date;
  ChangeCounts& counts = changes.counts;
  counts.old_damaged_records = old_issue.damaged_records;
  counts.new_damaged_records = new_issue.damaged_records;
  std::vector<ChangedTicker> added, dropped, turned;
  MovedRows moved(most_moved);

  const std::vector<ShownForecast>& olds = old_issue.tickers;
  const std::vector<ShownForecast>& news = new_issue.tickers;
  size_t i = 0, j = 0;
  while (i < olds.size() || j < news.size()) {
    // The next ticker in key order, from one issue or from both.
    const ShownForecast* old_side = nullptr;
    const ShownForecast* new_side = nullptr;
    // The size checks come first so that neither list is read past its end once it runs out.
    if (j == news.size() || (i < olds.size() && olds[i].Ticker() < news[j].Ticker())) {
      old_side = &olds[i++];
    } else if (i == olds.size() || news[j].Ticker() < olds[i].Ticker()) {
      new_side = &news[j++];
    } else {
      old_side = &olds[i++];
      new_side = &news[j++];
    }
    if (old_side != nullptr && !old_side->shown) ++counts.old_unshowable;
    if (new_side != nullptr && !new_side->shown) ++counts.new_unshowable;
    ChangedTicker row;
    row.ticker = (new_side != nullptr ? new_side : old_side)->ticker;
    row.in_old = old_side != nullptr && old_issue.IsCurrent(*old_side);
    row.in_new = new_side != nullptr && new_issue.IsCurrent(*new_side);
    if (row.in_old) row.old_percent = old_side->percent;
    if (row.in_new) row.new_percent = new_side->percent;

    if (!row.in_old && !row.in_new) {
      ++counts.neither;
    } else if (!row.in_old) {
      row.change = ForecastChange::kAdded;
      ++counts.added;
      added.push_back(row);
    } else if (!row.in_new) {
      row.change = ForecastChange::kDropped;
      ++counts.dropped;
      dropped.push_back(row);
    } else {
      bool turn = false;
      // Runs on after a turn is found, because points must be the largest change over all the
      // horizons: 2 to 2, 3 to 3 and 4 to -4 give 8.
      for (size_t k = 0; k < kReportHorizons; ++k) {
        const int before = row.old_percent[k], after = row.new_percent[k];
        row.points = static_cast<int16_t>(std::max<int>(row.points, std::abs(after - before)));
        turn = turn || Turned(before, after);
      }
      // Tested before the points, since a turn has points too: 1 to -1 is 2.
      if (turn) {
        row.change = ForecastChange::kTurned;
        ++counts.turned;
        turned.push_back(row);
      } else if (row.points > 0) {
        row.change = ForecastChange::kMoved;
        ++counts.moved;
        moved.Add(row);
      } else {
        ++counts.unchanged;
      }
    }
  }
  std::vector<ChangedTicker>& rows = changes.rows;
  rows = std::move(added);
  rows.insert(rows.end(), dropped.begin(), dropped.end());
  rows.insert(rows.end(), turned.begin(), turned.end());
  const std::vector<ChangedTicker> biggest = moved.Sorted();
  rows.insert(rows.end(), biggest.begin(), biggest.end());
  return changes;
}

}  // namespace velt::tool
