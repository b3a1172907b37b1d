// Taking the value-less options out of a command's words.
#include "tools/flag_options.h"

#include <algorithm>

namespace velt::tool {

// Sorts a command's words into flags, marked in `found` by their place in `flags`, and the rest,
// returned in their given order for a later parse.
std::vector<std::string> TakeFlags(std::span<const std::string> args,
                                   std::span<const std::string_view> flags,
                                   std::vector<bool>* found) {
  found->assign(flags.size(), false);
  std::vector<std::string> rest;
  bool options_ended = false;
  for (const std::string& arg : args) {
    if (!options_ended) {
      // The "--" itself is kept in the result, so the later parse still sees it.
      if (arg == "--") options_ended = true;
      const auto flag = std::find(flags.begin(), flags.end(), arg);
      if (flag != flags.end()) {
        (*found)[static_cast<size_t>(flag - flags.begin())] = true;
        continue;
      }
    }
    rest.push_back(arg);
  }
  return rest;
}

}  // namespace velt::tool
