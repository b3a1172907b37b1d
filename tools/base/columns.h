// Text set in columns of a fixed width, for the tables and charts that commands write to
// standard output (history, accuracy, the price chart): one padding rule for all of them. A
// width counts bytes, so it is meant for ASCII text (numbers, dates, labels).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velt::tool {

// `text` with blanks before it up to `width`; a text at least that long is returned whole.
std::string RightAligned(std::string_view text, size_t width);

// `text` with blanks after it up to `width`; a text at least that long is returned whole.
std::string LeftAligned(std::string_view text, size_t width);

}  // namespace velt::tool
