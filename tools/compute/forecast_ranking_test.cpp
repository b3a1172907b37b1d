// Tests of the forecast ranker: hand-worked cases in one table (ties on the percent and on
// the percent and change, capped and damped percents, stale tickers and a newest date that
// moves on, damaged records, look-ups that find nothing, each filter at its edge, the
// count), an empty file, the bounded heap against a full sort of random tickers, and the
// ranking page by page against the whole of it.

#include "tools/compute/forecast_ranking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_run.h"

namespace velt::tool {
namespace {

std::string Digits(long value, size_t width) {
  std::string text = std::to_string(value);
  return std::string(width - text.size(), '0') + text;
}

struct Slot {
  int percent;    // as the record holds it, before damping
  double change;  // dollars, before damping
};

// A record of `ticker` and `date`: last price, volume in hundreds, slots 1 to 3 (4 to 6 zero);
// high, low and previous close at the last price.
std::string Record(std::string ticker, const char* date, double last, long volume, Slot s1,
                   Slot s2 = {0, 0}, Slot s3 = {0, 0}) {
  ticker.resize(6, ' ');
  std::string text = ticker + date + Digits(volume, 6);
  for (const Slot& slot : {s1, s2, s3}) text += Digits(slot.percent + 5000, 4);
  text += "500050005000";
  for (const Slot& slot : {s1, s2, s3}) text += Digits(std::lround(slot.change * 32) + 50000, 5);
  text += "500005000050000";
  const std::string price = Digits(std::lround(last * 32), 6);
  return text + price + price + price + price;
}

// One stored record: its key and its bytes (the key is the record's first 12 unless given).
struct Stored {
  std::string key, record;
};
Stored Intact(const std::string& record) { return {record.substr(0, 12), record}; }

// The base issue of 930326. Damped by 1.2 (a percent rounded, a change divided), then capped
// at the price's limit (at 20: 54; at 30: 48; at 60: 29; at 100 and above: 5), a capped
// change being the percent of the last price.
//   AAA 20: 12 % $3 -> 10 % $2.50;  BBB and CCC 20: 12 % $6 -> 10 % $5 (the same figures);
//   CAP 100: 36 % $30 -> 30 %, capped to 5 %, $5;  DMP 30: 8 % $2 -> 6.67 rounded to 7 %,
//   $1.67;  NEG 60: -60 % -$30 -> -50 %, capped to -29 %, -$17.40.
// Slot 2: AAA 24 % -> 20; BBB -12 % -> -10; CCC 0; CAP 36 % -> 5 % $5 (capped); DMP 12 % ->
// 10; NEG 6 % $3 -> 5 % $2.50. Slot 3: all 0 % $0.
std::vector<Stored> BaseIssue() {
  return {
      Intact(Record("AAA", "930326", 20, 250, {12, 3}, {24, 1})),
      Intact(Record("BBB", "930326", 20, 250, {12, 6}, {-12, -1})),
      Intact(Record("CAP", "930326", 100, 250, {36, 30}, {36, 30})),
      Intact(Record("CCC", "930326", 20, 250, {12, 6}, {0, 0})),
      Intact(Record("DMP", "930326", 30, 250, {8, 2}, {12, 3})),
      Intact(Record("NEG", "930326", 60, 250, {-60, -30}, {6, 3})),
  };
}

// The base issue with `extra` records put in key order among its own.
std::vector<Stored> BaseWith(std::vector<Stored> extra) {
  std::vector<Stored> records = BaseIssue();
  records.insert(records.end(), extra.begin(), extra.end());
  std::sort(records.begin(), records.end(),
            [](const Stored& a, const Stored& b) { return a.key < b.key; });
  return records;
}

// The edge issue: E1 at 20 with 250 hundreds, E2 a 32nd below with 251, E3 a 32nd above
// with 249; percents 10, 20 and 30 once damped.
std::vector<Stored> EdgeIssue() {
  return {
      Intact(Record("E1", "930326", 20, 250, {12, 1})),
      Intact(Record("E2", "930326", 20 - 1.0 / 32, 251, {24, 1})),
      Intact(Record("E3", "930326", 20 + 1.0 / 32, 249, {36, 1})),
  };
}

struct Shown {
  std::string ticker;  // trailing blanks removed
  int percent;         // the chosen horizon's, as the report shows it
  double change;
};

struct Case {
  const char* name;
  std::vector<Stored> records;
  RankingRequest request;
  std::vector<Shown> rows;
  RankingCounts counts;  // tickers, current, filtered_out, stale, unshowable, damaged_records
  const char* newest = "930326";
};

RankingRequest Request(int horizon, bool falling, size_t count) {
  RankingRequest request;
  request.horizon = horizon;
  request.falling = falling;
  request.count = count;
  return request;
}
RankingRequest MinPrice(double price) {
  RankingRequest request;
  request.min_price = price;
  return request;
}
RankingRequest MinVolume(int64_t shares) {
  RankingRequest request;
  request.min_volume = shares;
  return request;
}

const std::vector<Shown> kRising = {{"BBB", 10, 5},      {"CCC", 10, 5}, {"AAA", 10, 2.5},
                                    {"DMP", 7, 5.0 / 3}, {"CAP", 5, 5},  {"NEG", -29, -17.4}};

std::vector<Case> Cases() {
  std::string short_record = Record("DDD", "930326", 20, 250, {60, 10});
  short_record.pop_back();
  std::string other_key = Record("EEE", "930312", 20, 250, {60, 10});
  return {
      {"rising: a tie on the percent goes to the change, a tie on both to the ticker",
       BaseIssue(),
       {},
       kRising,
       {6, 6, 0, 0, 0, 0}},
      {"falling: the lowest percent first, a tie to the lower change",
       BaseIssue(),
       Request(0, true, 20),
       {{"NEG", -29, -17.4},
        {"CAP", 5, 5},
        {"DMP", 7, 5.0 / 3},
        {"AAA", 10, 2.5},
        {"BBB", 10, 5},
        {"CCC", 10, 5}},
       {6, 6, 0, 0, 0, 0}},
      {"a count of 2 keeps the best two",
       BaseIssue(),
       Request(0, false, 2),
       {kRising[0], kRising[1]},
       {6, 6, 0, 0, 0, 0}},
      {"a count of 5 leaves out the lowest", BaseIssue(), Request(0, false, 5),
       std::vector<Shown>(kRising.begin(), kRising.begin() + 5), RankingCounts{6, 6, 0, 0, 0, 0}},
      {"a count of 0 keeps every ticker", BaseIssue(), Request(0, false, 0), kRising,
       RankingCounts{6, 6, 0, 0, 0, 0}},
      {"horizon 2: a capped 5 % of $5 before an uncapped 5 % of $2.50",
       BaseIssue(),
       Request(1, false, 20),
       {{"AAA", 20, 1.0 / 1.2},
        {"DMP", 10, 2.5},
        {"CAP", 5, 5},
        {"NEG", 5, 2.5},
        {"CCC", 0, 0},
        {"BBB", -10, -1.0 / 1.2}},
       {6, 6, 0, 0, 0, 0}},
      {"horizon 3: every percent and change alike, by ticker either way",
       BaseIssue(),
       Request(2, true, 20),
       {{"AAA", 0, 0}, {"BBB", 0, 0}, {"CAP", 0, 0}, {"CCC", 0, 0}, {"DMP", 0, 0}, {"NEG", 0, 0}},
       {6, 6, 0, 0, 0, 0}},
      {"the newest record of a ticker is the one ranked, a stale ticker is counted",
       BaseWith({Intact(Record("BBB", "930319", 20, 250, {60, 10})),
                 Intact(Record("OLD", "930319", 20, 250, {60, 10}))}),
       {},
       kRising,
       {7, 6, 0, 1, 0, 0}},
      {"the newest date moves on after two tickers: both become stale",
       {Intact(Record("AAA", "930319", 20, 250, {12, 1})),
        Intact(Record("BBB", "930312", 20, 250, {12, 1})),
        Intact(Record("CCC", "930326", 20, 250, {-12, -1})),
        Intact(Record("DDD", "930319", 20, 250, {24, 1}))},
       {},
       {{"CCC", -10, -1.0 / 1.2}},
       {4, 1, 0, 3, 0, 0}},
      {"a damaged newest record: the ticker is not shown, nor counted as stale",
       BaseWith({Intact(Record("DDD", "930319", 20, 250, {60, 10})),
                 {short_record.substr(0, 12), short_record}}),
       {},
       kRising,
       {7, 6, 0, 0, 1, 1}},
      {"a damaged older record: the ticker's newest is ranked",
       BaseWith(
           {{"EEE   930319", other_key}, Intact(Record("EEE", "930326", 20, 250, {-60, -10}))}),
       Request(0, true, 1),
       {{"EEE", -50, -10 / 1.2}},
       {7, 7, 0, 0, 0, 1}},
      {"a damaged record beyond the look-up's key is passed over; one alone finds nothing",
       BaseWith({Intact(Record("FFF", "930326", 20, 250, {-60, -10})),
                 {"FFF   A00000", short_record},
                 {"GGG   A00000", short_record}}),
       Request(0, true, 1),
       {{"FFF", -50, -10 / 1.2}},
       {8, 7, 0, 0, 1, 2}},
      {"a record dated 999999, the top of the look-up's key, is the one found: damaged",
       BaseWith({Intact(Record("GGG", "930326", 20, 250, {60, 10})),
                 Intact(Record("GGG", "999999", 20, 250, {60, 10}))}),
       {},
       kRising,
       {7, 6, 0, 0, 1, 1}},
      {"a whole record dated beyond 999999 is damaged: never the newest date, never shown",
       BaseWith({Intact(Record("GGG", "A00000", 20, 250, {60, 10}))}),
       {},
       kRising,
       {7, 6, 0, 0, 1, 1}},
      {"a whole record of month 13 is damaged: never the newest date, its ticker not shown",
       BaseWith({Intact(Record("GGG", "931345", 20, 250, {60, 10})),
                 Intact(Record("HHH", "930326", 20, 250, {60, 10})),
                 Intact(Record("HHH", "930401", 20, 250, {60, 10}))}),
       {},
       {{"HHH", 50, 10 / 1.2}},
       {8, 1, 0, 6, 1, 1},
       "930401"},
      {"a ticker whose newest record is of day 29 of month 2 in 1993 is not shown",
       BaseWith({Intact(Record("GGG", "930326", 20, 250, {60, 10})),
                 Intact(Record("GGG", "930329", 20, 250, {60, 10})),
                 Intact(Record("HHH", "930229", 20, 250, {60, 10}))}),
       {},
       {{"GGG", 50, 10 / 1.2}},
       {8, 1, 0, 6, 1, 1},
       "930329"},
      {"the newest date moves on after a ticker below the filters: its count starts again",
       {Intact(Record("AAA", "930319", 10, 250, {12, 1})),
        Intact(Record("BBB", "930326", 20, 250, {12, 1})),
        Intact(Record("CCC", "930326", 10, 250, {24, 1}))},
       MinPrice(15),
       {{"BBB", 10, 1 / 1.2}},
       {3, 2, 1, 1, 0, 0}},
      {"a ticker in lower case is found by no typed ticker",
       BaseWith({Intact(Record("low", "930326", 20, 250, {60, 10}))}),
       {},
       kRising,
       {7, 6, 0, 0, 1, 0}},
      {"a key shorter than a ticker is a damaged record of no ticker",
       BaseWith({{"AB", Record("AB", "930326", 20, 250, {60, 10})}}),
       {},
       kRising,
       {6, 6, 0, 0, 0, 1}},
      {"the least price at a last price keeps it, a 32nd above leaves it out",
       EdgeIssue(),
       MinPrice(20),
       {{"E3", 30, 1 / 1.2}, {"E1", 10, 1 / 1.2}},
       {3, 3, 1, 0, 0, 0}},
      {"the least price a 32nd below the lowest last keeps every ticker",
       EdgeIssue(),
       MinPrice(20 - 1.0 / 32),
       {{"E3", 30, 1 / 1.2}, {"E2", 20, 1 / 1.2}, {"E1", 10, 1 / 1.2}},
       {3, 3, 0, 0, 0, 0}},
      {"the least price at the highest last keeps only it",
       EdgeIssue(),
       MinPrice(20 + 1.0 / 32),
       {{"E3", 30, 1 / 1.2}},
       {3, 3, 2, 0, 0, 0}},
      {"the least volume at a volume keeps it",
       EdgeIssue(),
       MinVolume(25000),
       {{"E2", 20, 1 / 1.2}, {"E1", 10, 1 / 1.2}},
       {3, 3, 1, 0, 0, 0}},
      {"the least volume one share above a volume leaves it out",
       EdgeIssue(),
       MinVolume(25001),
       {{"E2", 20, 1 / 1.2}},
       {3, 3, 2, 0, 0, 0}},
      {"the least volume one share above the highest leaves out every ticker",
       EdgeIssue(),
       MinVolume(25101),
       {},
       {3, 3, 3, 0, 0, 0}},
      {"the least volume one share below the lowest keeps every ticker",
       EdgeIssue(),
       MinVolume(24899),
       {{"E3", 30, 1 / 1.2}, {"E2", 20, 1 / 1.2}, {"E1", 10, 1 / 1.2}},
       {3, 3, 0, 0, 0, 0}},
  };
}

Ranking Rank(const std::vector<Stored>& records, const RankingRequest& request) {
  ForecastRanker ranker(request);
  for (const Stored& stored : records) ranker.Add({stored.key, stored.record, true});
  return ranker.Finish();
}

std::string Ticker(const RankedForecast& row) {
  std::string ticker(row.record.data(), kTickerLength);
  return ticker.erase(ticker.find_last_not_of(' ') + 1);
}

TEST(ForecastRanking, HandWorkedCases) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Ranking ranking = Rank(c.records, c.request);
    EXPECT_EQ(ranking.newest_date, c.newest);
    ASSERT_EQ(ranking.rows.size(), c.rows.size());
    const size_t k = static_cast<size_t>(c.request.horizon);
    for (size_t i = 0; i < c.rows.size(); ++i) {
      SCOPED_TRACE("row " + std::to_string(i + 1));
      const ForecastValues& v = ranking.rows[i].figures.values;
      EXPECT_EQ(Ticker(ranking.rows[i]), c.rows[i].ticker);
      EXPECT_EQ(v.percent[k], c.rows[i].percent);
      EXPECT_NEAR(v.change[k], c.rows[i].change, 1e-5);
      // The row's figures are the report's own.
      const ReportFigures report = ComputeReportFigures(ranking.rows[i].record, 1.2f);
      EXPECT_EQ(v.percent, report.values.percent);
      EXPECT_EQ(v.change, report.values.change);
    }
    const RankingCounts& got = ranking.counts;
    EXPECT_EQ(got.tickers, c.counts.tickers);
    EXPECT_EQ(got.current, c.counts.current);
    EXPECT_EQ(got.filtered_out, c.counts.filtered_out);
    EXPECT_EQ(got.stale, c.counts.stale);
    EXPECT_EQ(got.unshowable, c.counts.unshowable);
    EXPECT_EQ(got.damaged_records, c.counts.damaged_records);
  }
}

// With keys only, every case ranks the same tickers in the same order as its full ranking
// of every row: the keys start again too when the newest date moves on.
TEST(ForecastRanking, TheKeysOnlyRankingIsTheFullOnesOrder) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    RankingRequest request = c.request;
    request.count = 0;
    const Ranking full = Rank(c.records, request);
    ForecastRanker ranker(request, true);
    for (const Stored& stored : c.records) ranker.Add({stored.key, stored.record, true});
    const Ranking keys = ranker.Finish();
    EXPECT_TRUE(keys.rows.empty());
    ASSERT_EQ(keys.keys.size(), full.rows.size());
    for (size_t i = 0; i < full.rows.size(); ++i) {
      EXPECT_EQ(std::string(keys.keys[i].ticker.data(), kTickerLength),
                std::string(full.rows[i].record.data(), kTickerLength));
    }
    EXPECT_EQ(keys.counts.current, full.counts.current);
    EXPECT_EQ(keys.counts.stale, full.counts.stale);
  }
}

TEST(ForecastRanking, BothFiltersAtOnce) {
  RankingRequest request = MinPrice(20);
  request.min_volume = 25000;
  const Ranking ranking = Rank(EdgeIssue(), request);
  ASSERT_EQ(ranking.rows.size(), 1u);
  EXPECT_EQ(Ticker(ranking.rows[0]), "E1");
  EXPECT_EQ(ranking.counts.filtered_out, 2);
}

TEST(ForecastRanking, AnEmptyFile) {
  const Ranking ranking = Rank({}, {});
  EXPECT_EQ(ranking.newest_date, "");
  EXPECT_TRUE(ranking.rows.empty());
  EXPECT_EQ(ranking.counts.tickers, 0);
  EXPECT_EQ(ranking.counts.current, 0);
}

// Random tickers with few distinct percents and changes, so that ties are many: the heap of
// N gives the first N rows of the whole ranking, for each N and direction.
TEST(ForecastRanking, TheBoundedHeapKeepsTheFirstRowsOfTheWholeRanking) {
  std::mt19937 random(19930326);
  std::vector<Stored> records;
  for (int i = 0; i < 600; ++i) {
    const std::string ticker = "T" + Digits(i, 4);
    const int percent = static_cast<int>(random() % 13) - 6;
    const double change = static_cast<double>(random() % 5) / 4;
    const double last = static_cast<double>(10 + random() % 50);
    records.push_back(Intact(Record(ticker, "930326", last, 250, {percent, change})));
  }
  for (bool falling : {false, true}) {
    const Ranking all = Rank(records, Request(0, falling, 0));
    ASSERT_EQ(all.rows.size(), records.size());
    for (size_t i = 1; i < all.rows.size(); ++i) {
      ASSERT_TRUE(RanksBefore(all.rows[i - 1], all.rows[i], Request(0, falling, 0)));
    }
    for (size_t count : std::vector<size_t>{1, 7, 20, 599, 600, 601}) {
      SCOPED_TRACE(std::to_string(count) + (falling ? " falling" : " rising"));
      const Ranking top = Rank(records, Request(0, falling, count));
      ASSERT_EQ(top.rows.size(), std::min(count, records.size()));
      for (size_t i = 0; i < top.rows.size(); ++i) {
        EXPECT_EQ(top.rows[i].record, all.rows[i].record);
      }
    }
  }
}

// Page by page, for page sizes and counts on both sides of each other and of the number of
// rows, the rows come in the whole ranking's order, each once, and the counts are its own.
TEST(ForecastRanking, PageByPageIsTheWholeRanking) {
  std::mt19937 random(19930329);
  std::string text;
  std::vector<Stored> records;
  for (int i = 0; i < 40; ++i) {
    const std::string ticker = "P" + Digits(i, 3);
    const int percent = static_cast<int>(random() % 5) - 2;
    const double change = static_cast<double>(random() % 3) / 4;
    const double last = static_cast<double>(10 + random() % 50);
    // Every fifth ticker is stale, and below the least price every seventh.
    const char* date = i % 5 == 4 ? "930319" : "930326";
    records.push_back(Intact(Record(ticker, date, i % 7 == 6 ? 5 : last, 250, {percent, change})));
    text += records.back().record + "\n";
  }
  testing::TempFolder folder("velt-pages-");
  const std::string text_path = folder / "issue.txt", data_path = folder / "issue.OPT";
  std::string error;
  ASSERT_TRUE(WriteWholeFile(text_path, text, &error)) << error;
  ASSERT_EQ(Tool({"load", text_path, data_path}).code, 0);
  RecordFile file;
  ASSERT_EQ(file.Open(data_path, 0, &error), RecordFileResult::kOk) << error;

  for (bool falling : {false, true}) {
    RankingRequest whole_request = Request(0, falling, 0);
    whole_request.min_price = 6;
    const Ranking whole = Rank(records, whole_request);
    const size_t rows = whole.rows.size();
    ASSERT_GT(rows, 20u);
    for (size_t page_rows : std::vector<size_t>{1, 2, 7, rows - 1, rows, rows + 1}) {
      for (size_t count : std::vector<size_t>{0, 1, 6, 7, 8, 14, rows - 1, rows, rows + 1}) {
        SCOPED_TRACE("page " + std::to_string(page_rows) + ", count " + std::to_string(count) +
                     (falling ? ", falling" : ""));
        RankingRequest request = whole_request;
        request.count = count;
        RankingPages pages(file, request, page_rows);
        ASSERT_EQ(pages.First(&error), RecordFileResult::kOk);
        EXPECT_EQ(pages.FirstPage().counts.current, whole.counts.current);
        EXPECT_EQ(pages.FirstPage().counts.filtered_out, whole.counts.filtered_out);
        EXPECT_EQ(pages.FirstPage().counts.stale, whole.counts.stale);
        const size_t wanted = count == 0 ? rows : std::min(count, rows);
        if (pages.OnePage()) {
          EXPECT_EQ(pages.FirstPage().rows.size(), wanted);
        }
        if (wanted > page_rows) {
          EXPECT_FALSE(pages.OnePage());
        }
        // Twice, as top --csv does: once to check, once to write.
        for (int run = 0; run < 2; ++run) {
          std::vector<std::string> got;
          ASSERT_EQ(pages.ForEachRow(
                        [&](const RankedForecast& row, size_t rank) {
                          EXPECT_EQ(rank, got.size() + 1);
                          got.push_back(Ticker(row));
                          return got.size() <= wanted;  // a row too many ends the pass
                        },
                        &error),
                    RecordFileResult::kOk);
          ASSERT_EQ(got.size(), wanted);
          for (size_t i = 0; i < wanted; ++i) EXPECT_EQ(got[i], Ticker(whole.rows[i])) << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace velt::tool
