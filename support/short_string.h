// Short string: a text of at most 255 one-byte characters (code page 437) with an explicit
// length and a declared capacity. Storing a longer text keeps its leading characters. It
// holds its characters in place and never allocates.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velt {

class ShortString {
 public:
  static constexpr int kMaxCapacity = 255;

  ShortString() = default;
  // The text cut to `capacity` (1 to 255) characters.
  ShortString(std::string_view text, int capacity = kMaxCapacity);        // NOLINT: texts convert
  ShortString(const char* text) : ShortString(std::string_view(text)) {}  // NOLINT
  // A copy has the capacity of the text it copies; an assignment keeps the capacity the
  // variable was declared with and cuts the assigned text to it.
  ShortString(const ShortString&) = default;
  ShortString& operator=(const ShortString& other);

  int Length() const { return length_; }
  int Capacity() const { return capacity_; }
  bool Empty() const { return length_ == 0; }
  // The character at a 0-based index; 0 outside the text.
  uint8_t At(int index) const {
    return (index >= 0 && index < length_)
               ? static_cast<uint8_t>(chars_[static_cast<size_t>(index)])
               : 0;
  }
  std::string_view View() const { return {chars_.data(), static_cast<size_t>(length_)}; }
  std::string Str() const { return std::string(View()); }

  // Appends one character; false (and no change) when the text is at its capacity.
  bool Append(uint8_t c);
  // Appends as much of `text` as the capacity takes.
  void Append(std::string_view text);
  // Drops the last character, if any.
  void DropLast();
  void Clear() { length_ = 0; }

  // The same text stored in a Short string of another capacity.
  ShortString WithCapacity(int capacity) const { return ShortString(View(), capacity); }

  // Texts compare by length and characters; the capacity does not count.
  friend bool operator==(const ShortString& a, const ShortString& b) {
    return a.View() == b.View();
  }

 private:
  std::array<char, kMaxCapacity> chars_;  // only the first length_ are ever read
  uint8_t length_ = 0;
  uint8_t capacity_ = kMaxCapacity;
};

}  // namespace velt
