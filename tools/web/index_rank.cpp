// The index's ranks, from the top command's ranking.
#include "tools/web/index_rank.h"

#include <algorithm>

#include "tools/compute/forecast_ranking.h"

namespace velt::tool {

// Works in two steps: the ranking gives the keys in rank order, then the places are re-sorted by
// ticker for RankOf. The old places go first, so after a failed run RankOf gives 0 for every
// ticker.
bool IndexRanks::Compute(RecordFile& file, std::string* error) {
  places_.clear();
  RankingRequest request;
  request.count = 0;  // every ticker
  Ranking ranking;
  std::string detail;
  const RecordFileResult result = RankForecasts(file, request, &ranking, &detail, true);
  if (result != RecordFileResult::kOk) {
    *error = std::string(RecordFileResultText(result)) + ": " + detail;
    return false;
  }
  places_.reserve(ranking.keys.size());
  int32_t rank = 0;
  // The rank is the key's position in the ranking, so it must be taken before the sort below loses
  // that order.
  for (const RankKey& key : ranking.keys) places_.push_back({key.ticker, ++rank});
  std::sort(places_.begin(), places_.end(),
            [](const Place& a, const Place& b) { return a.ticker < b.ticker; });
  return true;
}

int32_t IndexRanks::RankOf(std::string_view ticker) const {
  // A ticker without its trailing blanks gets 0; the check also keeps the copy inside the key.
  if (ticker.size() != static_cast<size_t>(kTickerLength)) return 0;
  std::array<char, kTickerLength> key{};
  std::copy(ticker.begin(), ticker.end(), key.begin());
  const auto found =
      std::lower_bound(places_.begin(), places_.end(), key,
                       [](const Place& place, const std::array<char, kTickerLength>& wanted) {
                         return place.ticker < wanted;
                       });
  // lower_bound stops at the first ticker not below the key, which may be another one, hence the
  // comparison.
  return found != places_.end() && found->ticker == key ? found->rank : 0;
}

std::string IndexRanks::RankText(std::string_view ticker) const {
  const int32_t rank = RankOf(ticker);
  return rank > 0 ? std::to_string(rank) : std::string("none");
}

}  // namespace velt::tool
