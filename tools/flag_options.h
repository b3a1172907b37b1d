// Options of the data tool's commands that take no value (--ascii, --csv): taken out of a
// command's words before the shared parse, which knows only options with a value.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velt::tool {

// `args` without the words that are exactly one of `flags` (before a "--", which ends the
// options); `found` gets a true for each flag given, in the order of `flags`.
std::vector<std::string> TakeFlags(std::span<const std::string> args,
                                   std::span<const std::string_view> flags,
                                   std::vector<bool>* found);

}  // namespace velt::tool
