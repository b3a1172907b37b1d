// The table's rows from the medians of the run. Times of look-ups are in microseconds, of
// processes in milliseconds or seconds; memory in MiB (the kernel's peak resident set).
#include "bench/bench_report.h"

#include <string>

namespace velt::bench {

namespace {

// Turns the medians and counters in `Results` into the finished rows of the benchmark table.
// BuildRows walks the sections in the order the table shows them and asks one RowMaker for each
// row, by the name its benchmark was registered under. RowMaker reads the raw value, scales it to
// the printed unit, and adds a ratio, target and verdict where they apply. A figure that was not
// measured still gets its row, marked n/a, so the table keeps its shape. The rows pile up inside
// RowMaker until BuildRows takes them out at the end.
std::string Count(long records) {
  // Only exact multiples are shortened, so that no digits are lost: 1000000 gives "1M", 1500000
  // gives "1500k" and 1234 stays "1234".
  if (records >= 1000000 && records % 1000000 == 0) return std::to_string(records / 1000000) + "M";
  if (records >= 1000 && records % 1000 == 0) return std::to_string(records / 1000) + "k";
  return std::to_string(records);
}

std::string Verdict(bool met) { return met ? "met" : "NOT met"; }

// Collects rows in the order of the calls. It keeps a reference to the results, not a copy, so
// they must outlive it.
class RowMaker {
 public:
  explicit RowMaker(const Results& results) : results_(results) {}

  bool Get(const std::string& name, double* value) const { return results_.Get(name, value); }

  // A measured figure beside an anchor: value, anchor value, the ratio, and the target on
  // the ratio (`max_ratio` <= 0: no target).
  void Compare(const std::string& figure, const std::string& name, const std::string& anchor,
               const std::string& anchor_name, double scale, const std::string& unit, int decimals,
               double max_ratio) {
    // The fields are filled by position, so this list depends on the order of TableRow's fields.
    // The blanks are the cells that may stay empty when there is no ratio or target.
    TableRow row{figure, "", anchor, "", "", "", ""};
    double value = 0;
    double anchor_value = 0;
    const bool have = Get(name, &value);
    const bool have_anchor = Get(anchor_name, &anchor_value);
    // Only the printed text is scaled and rounded; `value` stays raw for the ratio below.
    row.measured = have ? Fixed(value * scale, decimals) + " " + unit : Missing(name);
    row.anchor_value =
        have_anchor ? Fixed(anchor_value * scale, decimals) + " " + unit : Missing(anchor_name);
    // The ratio needs both figures and an anchor above zero. An anchor that counted nothing, such
    // as 0 stalled queries, leaves the cell blank instead of dividing by zero.
    if (have && have_anchor && anchor_value > 0) {
      // Both values are raw and in the same unit, so the scale would cancel out: 1150 us over 1000
      // us is 1.15, as it is in milliseconds.
      const double ratio = value / anchor_value;
      row.ratio = Fixed(ratio, 2) + "x";
      // The verdict uses the unrounded ratio. With a target of 1.15, a ratio of 1.154 prints as
      // 1.15x and is still NOT met.
      if (max_ratio > 0) row.verdict = Verdict(ratio <= max_ratio);
    }
    if (max_ratio > 0) {
      row.target = "<= " + Fixed(max_ratio, 2) + "x";
      // An empty verdict here means no ratio could be formed, so a row with a target says so
      // rather than leaving the cell blank.
      if (row.verdict.empty()) row.verdict = "not measured";
    }
    rows_.push_back(row);
  }

  // A figure with an absolute target (`limit` <= 0: none), in `unit` after `scale`.
  void Absolute(const std::string& figure, const std::string& name, double scale,
                const std::string& unit, int decimals, double limit) {
    TableRow row{figure, "", "", "", "", "", ""};
    double value = 0;
    const bool have = Get(name, &value);
    row.measured = have ? Fixed(value * scale, decimals) + " " + unit : Missing(name);
    // `limit` is in the printed unit, not the raw one, hence the scaling before the comparison: a
    // limit of 12 MiB admits a raw peak of up to 12288 KiB.
    if (limit > 0) {
      row.target = "<= " + Fixed(limit, decimals) + " " + unit;
      row.verdict = have ? Verdict(value * scale <= limit) : "not measured";
    }
    rows_.push_back(row);
  }

  // For a row that neither Compare nor Absolute can shape, such as the growth row.
  void Add(TableRow row) { rows_.push_back(std::move(row)); }
  // Moves the rows out, so it belongs after the last row has been added.
  std::vector<TableRow> Take() { return std::move(rows_); }

 private:
  // Adds the note a benchmark left under this name, if there is one, so that the table itself
  // tells why a figure is absent.
  std::string Missing(const std::string& name) const {
    std::string note = results_.Note(name);
    return note.empty() ? "n/a" : "n/a (" + note + ")";
  }

  const Results& results_;
  std::vector<TableRow> rows_;
};

}  // namespace

// The names asked for here must match those given at registration. A plain name is a time in
// microseconds; a name with "#" is a counter of that benchmark, so "web/new#peak_kib" is the
// `peak_kib` counter that RunWeb sets.
std::vector<TableRow> BuildRows(const Results& results, const std::vector<long>& sizes,
                                long startup_records, long load_records) {
  RowMaker rows(results);
  constexpr double kMillisecond = 1e-3;       // from microseconds
  constexpr double kMebibyte = 1.0 / 1024.0;  // from KiB
  // Relies on `sizes` being sorted, smallest first. With no sizes it is 0, and the names built
  // from it below end in 0.
  const long largest = sizes.empty() ? 0 : sizes.back();

  // 1. Get Less Than or Equal.
  for (long n : sizes) {
    const std::string size = std::to_string(n);
    const std::string at = ", " + Count(n);
    const std::string engine = "lookup/engine/" + size;
    // The look-up targets hold at exactly one million records; at other sizes a 0 is passed, which
    // prints the figures without target or verdict.
    const bool one_million = n == 1000000;
    rows.Absolute("GetLE through RecordManagerCall" + at, engine, 1, "us", 3,
                  one_million ? 3.0 : 0);
    // This and the comparisons after it divide the same engine time by different anchors. The
    // leading spaces in the label set them under the GetLE row.
    rows.Compare("  vs bare SQLite statement, the engine's settings" + at, engine, "SQLite tuned",
                 "lookup/sqlite_tuned/" + size, 1, "us", 3, one_million ? 1.15 : 0);
    rows.Compare("  vs the same statement, 8 MiB page cache" + at, engine, "SQLite 8 MiB cache",
                 "lookup/sqlite_cache8m/" + size, 1, "us", 3, 0);
    rows.Compare("  vs the same statement memory-mapped (unsafe)" + at, engine, "SQLite mapped",
                 "lookup/sqlite_mapped/" + size, 1, "us", 3, 0);
    rows.Compare("  vs bare SQLite statement, default locking" + at, engine, "SQLite default",
                 "lookup/sqlite/" + size, 1, "us", 3, 0);
    rows.Compare("  vs LMDB set-range and step back" + at, engine, "LMDB", "lookup/lmdb/" + size, 1,
                 "us", 3, one_million ? 3.0 : 0);
    rows.Compare("  vs std::upper_bound in memory" + at, engine, "in memory",
                 "lookup/memory/" + size, 1, "us", 3, 0);
  }
  // Growth is the time at the largest size over the time at the smallest, so it takes two sizes:
  // 2.4 us over 0.8 us would print as 3.00x.
  if (sizes.size() >= 2) {
    const std::string small = std::to_string(sizes.front());
    const std::string big = std::to_string(largest);
    double engine_small = 0, engine_big = 0, lmdb_small = 0, lmdb_big = 0;
    // Both growth cells start as n/a and are replaced only when both ends were measured and the
    // smaller time is above zero, which also guards the division.
    TableRow growth{"GetLE growth " + Count(largest) + " / " + Count(sizes.front()),
                    "n/a",
                    "LMDB's growth",
                    "n/a",
                    "",
                    "",
                    ""};
    if (rows.Get("lookup/engine/" + small, &engine_small) &&
        rows.Get("lookup/engine/" + big, &engine_big) && engine_small > 0) {
      growth.measured = Fixed(engine_big / engine_small, 2) + "x";
    }
    if (rows.Get("lookup/lmdb/" + small, &lmdb_small) &&
        rows.Get("lookup/lmdb/" + big, &lmdb_big) && lmdb_small > 0) {
      growth.anchor_value = Fixed(lmdb_big / lmdb_small, 2) + "x";
    }
    // The 3.50x target is meant for a span from 1k to 10M records. A narrower run, say 1k to 1M,
    // still prints its growth, but the target names the span and the verdict tells how to include
    // 10M.
    if (largest >= 10000000 && sizes.front() <= 1000) {
      growth.target = "<= 3.50x";
      growth.verdict =
          engine_small > 0 ? Verdict(engine_big / engine_small <= 3.5) : "not measured";
    } else {
      growth.target = "<= 3.50x at 10M / 1k";
      growth.verdict = "10M not run (BENCH_10M=1)";
    }
    rows.Add(growth);
  }

  rows.Absolute("Heap allocations per GetLE through RecordManagerCall, " + Count(largest),
                "lookup/engine/" + std::to_string(largest) + "#allocs", 1, "", 3, 0);

  // 2. The whole query beside the look-up alone (no target: what a reader sees is the time
  // from Enter to the last byte on the terminal, below).
  for (long n : sizes) {
    const std::string size = std::to_string(n);
    // The anchor is the engine's own look-up, so the ratio shows how much the rest of the query
    // adds to it.
    rows.Compare("Whole query, typed line to report drawn, " + Count(n), "query/whole/" + size,
                 "look-up alone", "lookup/engine/" + size, 1, "us", 3, 0);
  }

  // 3. On a pseudo-terminal: a long session of queries, and the start.
  for (long n : sizes) {
    // Ends in "#" because the session figures read below are all counters; each row appends its
    // counter's name.
    const std::string session = "session/" + std::to_string(n) + "#";
    // Unlike the look-up targets above, these also apply beyond one million, so a 10M set is
    // judged too.
    const bool one_million = n >= 1000000;
    rows.Compare("Enter to the last byte of the report, median, " + Count(n),
                 session + "viewer_median_us", "curses loop", session + "anchor_median_us",
                 kMillisecond, "ms", 3, one_million ? 1.10 : 0);
    rows.Compare("Enter to the last byte of the report, p99, " + Count(n),
                 session + "viewer_p99_us", "curses loop", session + "anchor_p99_us", kMillisecond,
                 "ms", 3, one_million ? 1.20 : 0);
    rows.Compare("Enter to the last byte of the report, maximum, " + Count(n),
                 session + "viewer_max_us", "curses loop", session + "anchor_max_us", kMillisecond,
                 "ms", 3, 0);
    rows.Compare("  Enter to its first byte, p99, " + Count(n), session + "viewer_first_p99_us",
                 "curses loop", session + "anchor_first_p99_us", kMillisecond, "ms", 3, 0);
    rows.Compare("  Enter to its first byte, maximum, " + Count(n), session + "viewer_first_max_us",
                 "curses loop", session + "anchor_first_max_us", kMillisecond, "ms", 3, 0);
    rows.Compare("  queries whose report took over 4 ms, " + Count(n), session + "viewer_stalls",
                 "curses loop", session + "anchor_stalls", 1, "queries", 0, 0);
    rows.Compare("  bytes of a report after a prompt, median, " + Count(n),
                 session + "viewer_bytes", "curses loop", session + "anchor_bytes", 1, "B", 0, 0);
    rows.Compare("Peak memory after the session's look-ups, " + Count(n),
                 session + "viewer_peak_kib", "curses loop", session + "anchor_peak_kib", kMebibyte,
                 "MiB", 1, 0);
    if (one_million) {
      // Reads the same counter as the row above, this time against a fixed limit of 12 MiB rather
      // than beside the curses loop.
      rows.Absolute("  the same against its limit, " + Count(n), session + "viewer_peak_kib",
                    kMebibyte, "MiB", 1, 12);
    }
  }
  const std::string startup_at = " (" + Count(startup_records) + " file)";
  // RunStartups takes the medians over its own starts and stores them as counters. Its iteration
  // time is a fixed 1, so the plain name "startup" would give no useful time.
  rows.Compare("Start-up to first byte" + startup_at, "startup#viewer_first_byte_us",
               "minimal curses", "startup#anchor_first_byte_us", kMillisecond, "ms", 2, 0);
  rows.Compare("Start-up to the last byte of the first picture" + startup_at,
               "startup#viewer_full_us", "minimal curses", "startup#anchor_full_us", kMillisecond,
               "ms", 2, 1.20);
  rows.Compare("Bytes of the first picture" + startup_at, "startup#viewer_bytes", "minimal curses",
               "startup#anchor_bytes", 1, "B", 0, 0);
  rows.Absolute("Open plus first look-up" + startup_at, "open_first_lookup/engine", 1, "us", 1,
                150);
  rows.Compare("  vs bare SQLite open, prepare, look-up" + startup_at, "open_first_lookup/engine",
               "SQLite tuned", "open_first_lookup/sqlite_tuned", 1, "us", 1, 0);

  // 4. Loading.
  const std::string load_at = ", " + Count(load_records) + " records";
  // A ratio below 1 asks the tool to beat the shell, not just keep near it: 1.3 s against 2.0 s is
  // 0.65x and meets 0.70x.
  rows.Compare("Load" + load_at, "load/tool", "sqlite3 .import", "load/shell", 1e-6, "s", 3, 0.7);
  rows.Compare("  peak memory of the load" + load_at, "load/tool#peak_kib", "sqlite3 .import",
               "load/shell#peak_kib", kMebibyte, "MiB", 1, 0);
  // The anchor is the tool's own load of the same records, so the ratio is the price of reading
  // them as CSV.
  rows.Compare("Import CSV" + load_at, "import_csv/tool", "load", "load/tool", 1e-6, "s", 3, 0);
  rows.Absolute("  peak memory of the CSV import" + load_at, "import_csv/tool#peak_kib", kMebibyte,
                "MiB", 1, 32);
  rows.Absolute("Accuracy, one pass over the file" + load_at, "accuracy/tool", 1e-6, "s", 3, 5);
  rows.Absolute("Top 20, every ticker ranked in one pass" + load_at, "top/tool", 1e-6, "s", 3, 1);
  rows.Absolute("  peak memory of top 20" + load_at, "top/tool#peak_kib", kMebibyte, "MiB", 1, 16);
  // Each of the two issues is nominally as large as the load set, so the command reads about twice
  // `load_records`.
  rows.Absolute("Diff of two issues a week apart, each" + load_at, "diff/tool", 1e-6, "s", 3, 1.0);
  rows.Absolute("  peak memory of the diff" + load_at, "diff/tool#peak_kib", kMebibyte, "MiB", 1,
                32);
  rows.Absolute("  every move, as CSV" + load_at, "diff_all/tool", 1e-6, "s", 3, 1.0);
  rows.Absolute("  peak memory of every move, as CSV" + load_at, "diff_all/tool#peak_kib",
                kMebibyte, "MiB", 1, 32);
  rows.Absolute("Dump to a file" + load_at, "dump/tool", 1e-6, "s", 3, 0);
  rows.Absolute("  peak memory of the dump" + load_at, "dump/tool#peak_kib", kMebibyte, "MiB", 1,
                32);
  rows.Absolute("Export CSV to a file" + load_at, "export_csv/tool", 1e-6, "s", 3, 0);
  rows.Absolute("  peak memory of the CSV export" + load_at, "export_csv/tool#peak_kib", kMebibyte,
                "MiB", 1, 32);
  rows.Absolute("Export CSV to standard output, checked first" + load_at, "export_csv_stdout/tool",
                1e-6, "s", 3, 0);
  rows.Absolute("  peak memory of the CSV export to standard output" + load_at,
                "export_csv_stdout/tool#peak_kib", kMebibyte, "MiB", 1, 32);

  // The reading commands at the edges of what a file may hold: time (no target) and peak.
  const struct {
    // The text shown in the table; `name` below must equal the one in the list that registers
    // these runs.
    const char* label;
    const char* name;
  } kBounds[] = {
      {"Top, every ticker, 200k tickers x 4 weeks", "bounds/top_all/200k_tickers"},
      {"Top, every ticker, 600k tickers x 4 weeks", "bounds/top_all/600k_tickers"},
      {"Top, every ticker, 1M records", "bounds/top_all/1m_records"},
      {"Top, every ticker as CSV, checked first, 600k tickers", "bounds/top_csv_all/600k_tickers"},
      {"Stats, one ticker's 1M records of distinct dates", "bounds/stats/one_ticker_1m"},
      {"History, one ticker's 1M records of distinct dates", "bounds/history/one_ticker_1m"},
      {"Accuracy, 100k tickers named, 200k tickers", "bounds/accuracy/100k_named"},
  };
  for (const auto& bound : kBounds) {
    // The label carries the size, as these files are fixed and do not follow `sizes`.
    rows.Absolute(bound.label, bound.name, 1e-6, "s", 3, 0);
    // One limit of 32 MiB serves all the bounds, whatever the command or the size of its file.
    rows.Absolute("  its peak memory", std::string(bound.name) + "#peak_kib", kMebibyte, "MiB", 1,
                  32);
  }

  // 5. The web edition.
  rows.Absolute("Web edition, 6k tickers x 10 weeks, into a new folder", "web/new", 1e-6, "s", 3,
                1.0);
  rows.Absolute("  the same in place of the old site", "web/replace", 1e-6, "s", 3, 1.0);
  rows.Absolute("  peak memory", "web/new#peak_kib", kMebibyte, "MiB", 1, 32);
  rows.Absolute("  the largest ticker page", "web/new#largest_page_bytes", 1, "B", 0, 20000);
  rows.Absolute("  the index", "web/new#index_bytes", 1, "B", 0, 1000000);
  // The benchmark's name carries no record count, so the label takes it from `largest`, the last
  // of the run's sets.
  rows.Absolute("Web edition, peak memory, " + Count(largest) + " records", "web/largest#peak_kib",
                kMebibyte, "MiB", 1, 32);
  rows.Absolute("  its time (no target)", "web/largest", 1e-6, "s", 3, 0);

  // 6. Terminal traffic, on the largest file of the run.
  const std::string run = "run/viewer/" + std::to_string(largest);
  // The viewer's byte count is reset just before Enter is typed, so this covers the report and the
  // prompt after it, not the keys of the ticker.
  rows.Absolute("Bytes written for one report screen after a prompt", run + "#report_bytes", 1, "B",
                0, 2000);
  // Counted from one typed character, the ticker's first, until the terminal falls quiet.
  rows.Absolute("Bytes written for one echoed key", run + "#echo_bytes", 1, "B", 0, 16);
  return rows.Take();
}

}  // namespace velt::bench
