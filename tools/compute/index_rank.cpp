// The index's rank score.
#include "tools/compute/index_rank.h"

namespace velt::tool {

std::string IndexRankScore(const ReportFigures& figures) {
  return std::to_string(figures.values.percent[0]);
}

}  // namespace velt::tool
