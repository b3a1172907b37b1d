// The padding of column text.
#include "tools/base/columns.h"

namespace velt::tool {

std::string RightAligned(std::string_view text, size_t width) {
  // The lengths are compared before the subtraction because sizes are unsigned: 6 bytes in a width
  // of 5 would wrap to a huge count.
  std::string padded(text.size() < width ? width - text.size() : 0, ' ');
  padded += text;
  return padded;
}

std::string LeftAligned(std::string_view text, size_t width) {
  std::string padded(text);
  if (padded.size() < width) padded.append(width - padded.size(), ' ');
  return padded;
}

}  // namespace velt::tool
