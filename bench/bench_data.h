// The benchmarks' data: synthetic issues made by the data tool's sample command, cached under
// the build folder keyed by their parameters, with the anchor files built from the same
// records (an SQLite file of the documented layout written here with SQLite directly, and an
// LMDB environment), the records in memory in key order, and the look-up keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/forecast_record.h"

namespace velt::bench {

struct DataShape {
  int tickers = 0;
  int weeks = 0;
  int seed = 1;
  // The nominal count that names the set; a few tickers may have fewer weeks.
  long Records() const { return static_cast<long>(tickers) * weeks; }
};

struct DataSet {
  DataShape shape;
  std::string folder;       // holds the data file under the viewer's name
  std::string text_path;    // the sample issue's text, one record per line
  std::string sqlite_path;  // folder + "/#_930329.OPT"
  std::string lmdb_path;    // an LMDB environment folder
  long records = 0;
};

// Makes the data set in `cache_dir` (or finds it there); false with a reason on failure.
bool PrepareDataSet(const std::string& tool_path, const std::string& cache_dir,
                    const DataShape& shape, DataSet* set, std::string* error);

// The issues that try the data tool's bounds, built from `base` (its records read again) and
// cached beside it: `copies` times its tickers under new names of five letters, in key order
// (600,000 tickers from three copies of 200,000), or one ticker's `records` records under
// the distinct dates 000000 upwards, most of them no calendar date, as a file written from
// outside the tool. The data file's path in `path`; false with a reason.
bool PrepareWideIssue(const DataSet& base, int copies, std::string* path, std::string* error);
bool PrepareOneTickerIssue(const DataSet& base, long records, std::string* path,
                           std::string* error);

// The records in key order: the in-memory truth and the in-memory anchor.
struct RecordTable {
  std::vector<TickerKey> keys;
  std::vector<ForecastRecord> records;
  // Index of the record with the greatest key not above `key`, or -1.
  long FindLessOrEqual(const TickerKey& key) const;
};

bool ReadRecordTable(const std::string& text_path, RecordTable* table, std::string* error);

// The look-up keys (a ticker and "999999", as a reader's typed ticker is looked up): every
// ticker of the file once, in a random order, and after every nine of them one absent from the
// file. A run longer than the sequence starts it again.
std::vector<TickerKey> MakeLookupKeys(const RecordTable& table, uint32_t seed);

}  // namespace velt::bench
