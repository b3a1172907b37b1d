// A small terminal emulator for the benchmarks: it takes the bytes a program writes to a
// pseudo-terminal and keeps the picture they leave on an 80 x 25 screen, so a benchmark can
// tell when a screen has fully arrived. It knows the cursor, erase, scroll and repeat sequences
// a curses library sends to an xterm-like terminal; attributes and modes are ignored.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velt::bench {

class TerminalModel {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  TerminalModel();

  void Feed(std::string_view bytes);
  // One row (1-based) as UTF-8, trailing blanks removed.
  std::string Row(int row) const;
  int CursorColumn() const { return column_ + 1; }
  int CursorRow() const { return row_ + 1; }

 private:
  void Ground(uint8_t byte);
  void Csi(char final);
  void Print(char32_t c);
  void LineFeed();
  void ReverseLineFeed();
  void ScrollUp(int top, int bottom, int count);
  void ScrollDown(int top, int bottom, int count);
  void EraseCells(int row, int from, int to);
  int Param(size_t index, int fallback) const;

  enum class State { kGround, kEscape, kEscapeIntermediate, kCsi, kString, kStringEscape };

  std::array<std::array<char32_t, kColumns>, kRows> cells_{};
  int row_ = 0;
  int column_ = 0;
  bool wrap_pending_ = false;
  int top_ = 0;
  int bottom_ = kRows - 1;
  int saved_row_ = 0;
  int saved_column_ = 0;
  char32_t last_printed_ = U' ';
  State state_ = State::kGround;
  std::string params_;
  char32_t utf8_value_ = 0;
  int utf8_left_ = 0;
};

}  // namespace velt::bench
