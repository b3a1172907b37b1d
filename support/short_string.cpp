// The Short string's storage rules.
#include "support/short_string.h"

#include <algorithm>

namespace velt {

// Construction and assignment both store text through Append, which copies at most capacity_ minus
// length_ characters, so length_ never passes capacity_.
ShortString::ShortString(std::string_view text, int capacity)
    : capacity_(static_cast<uint8_t>(std::clamp(capacity, 1, kMaxCapacity))) {
  Append(text);
}

ShortString& ShortString::operator=(const ShortString& other) {
  // Without this check, zeroing length_ would also empty other's View, and a self-assignment would
  // erase the text.
  if (this != &other) {
    length_ = 0;
    Append(other.View());
  }
  return *this;
}

bool ShortString::Append(uint8_t c) {
  if (length_ >= capacity_) return false;
  chars_[length_++] = static_cast<char>(c);
  return true;
}

void ShortString::Append(std::string_view text) {
  size_t room = static_cast<size_t>(capacity_ - length_);
  size_t count = std::min(room, text.size());
  std::copy_n(text.data(), count, chars_.data() + length_);
  length_ = static_cast<uint8_t>(length_ + count);
}

void ShortString::DropLast() {
  if (length_ > 0) --length_;
}

}  // namespace velt
