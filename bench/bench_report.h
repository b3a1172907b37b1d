// The rows of the benchmark table: every figure of the run beside its anchor, with its ratio
// and, where the project has one, its target and whether this run met it.
#pragma once

#include <vector>

#include "bench/result_table.h"

namespace velt::bench {

// `sizes`: the record counts of the run's data sets, smallest first.
std::vector<TableRow> BuildRows(const Results& results, const std::vector<long>& sizes,
                                long startup_records, long load_records);

}  // namespace velt::bench
