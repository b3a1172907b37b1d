// The benchmarks' terminal emulator: UTF-8 text, C0 controls, ESC and CSI sequences of an
// xterm-like terminal (cursor moves, erase, insert and delete, scroll region, repeat).
#include "bench/terminal_model.h"

#include <algorithm>
#include <cstdlib>

namespace velt::bench {

// Replays terminal output byte by byte through a state machine. The parser state, collected CSI
// parameters and half-read UTF-8 character live in members, so a sequence may be split between
// Feed calls. Ground takes text and controls, and Csi acts on a complete sequence with numbers
// read by Param. They share a zero-based cursor, margins and a pending wrap, while Row takes
// one-based numbers. Cells start as blanks because Row trims only blanks.
TerminalModel::TerminalModel() {
  for (auto& row : cells_) row.fill(U' ');
}

std::string TerminalModel::Row(int row) const {
  std::string text;
  if (row < 1 || row > kRows) return text;
  for (char32_t c : cells_[static_cast<size_t>(row - 1)]) {
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else if (c < 0x800) {
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // U+2500, for example, becomes E2 94 80: the top four bits, then two groups of six.
      text += static_cast<char>(0xE0 | (c >> 12));
      text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      text += static_cast<char>(0xF0 | (c >> 18));
      text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  // Blanks inside the text stay; a wholly blank row finds no end and gives an empty string.
  size_t end = text.find_last_not_of(' ');
  text.resize(end == std::string::npos ? 0 : end + 1);
  return text;
}

void TerminalModel::Feed(std::string_view bytes) {
  for (char ch : bytes) {
    const uint8_t byte = static_cast<uint8_t>(ch);
    switch (state_) {
      case State::kGround:
        Ground(byte);
        break;
      case State::kEscape:
        // Set first, so that one-byte commands are finished and only the longer forms below choose
        // another state.
        state_ = State::kGround;
        switch (byte) {
          case '[':
            params_.clear();
            state_ = State::kCsi;
            break;
          case ']':
          case 'P':
          case '_':
          case '^':
            // The body of an OSC, DCS, APC or PM string is swallowed, so a window title never
            // lands in the cells.
            state_ = State::kString;
            break;
          case '(':
          case ')':
          case '*':
          case '+':
          case '#':
          case ' ':
            // One more byte belongs to these sequences; without this state, ESC ( B would print a
            // B.
            state_ = State::kEscapeIntermediate;
            break;
          case '7':
            saved_row_ = row_;
            saved_column_ = column_;
            break;
          case '8':
            row_ = saved_row_;
            column_ = saved_column_;
            wrap_pending_ = false;
            break;
          case 'D':
            LineFeed();
            break;
          case 'E':
            column_ = 0;
            LineFeed();
            break;
          case 'M':
            ReverseLineFeed();
            break;
          // A full reset also brings back the default margins, saved cursor and parser state.
          case 'c':
            *this = TerminalModel();
            break;
          default:  // ESC = and ESC > (keypad modes) and the rest: no effect on the picture
            break;
        }
        break;
      case State::kEscapeIntermediate:
        state_ = State::kGround;  // the designated character set is taken as ASCII
        break;
      case State::kCsi:
        if (byte >= 0x40 && byte <= 0x7E) {
          state_ = State::kGround;
          Csi(static_cast<char>(byte));
        } else if (byte == 0x1B) {
          // An ESC inside a sequence abandons it and starts another.
          state_ = State::kEscape;
        } else {
          params_ += static_cast<char>(byte);
        }
        break;
      case State::kString:
        if (byte == 0x07) state_ = State::kGround;
        if (byte == 0x1B) state_ = State::kStringEscape;
        break;
      case State::kStringEscape:
        // Only a backslash after ESC ends the string; another byte resumes it.
        state_ = (byte == '\\') ? State::kGround : State::kString;
        break;
    }
  }
}

void TerminalModel::Ground(uint8_t byte) {
  if (utf8_left_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      utf8_value_ = (utf8_value_ << 6) | (byte & 0x3F);
      if (--utf8_left_ == 0) Print(utf8_value_);
      return;
    }
    // A character cut short shows one replacement mark, and the byte that broke it is then handled
    // in its own right: C3 followed by A prints U+FFFD and A.
    utf8_left_ = 0;
    Print(U'\uFFFD');
  }
  if (byte >= 0xC0 && byte < 0xF8) {
    // The lead byte gives the number of continuation bytes and the top bits. For C3 A4, one byte
    // is left and the value is 3; adding the low six bits, 24h, makes E4h.
    utf8_left_ = byte >= 0xF0 ? 3 : (byte >= 0xE0 ? 2 : 1);
    utf8_value_ = byte & (byte >= 0xF0 ? 0x07u : (byte >= 0xE0 ? 0x0Fu : 0x1Fu));
    return;
  }
  switch (byte) {
    case 0x1B:
      state_ = State::kEscape;
      return;
    case '\r':
      column_ = 0;
      wrap_pending_ = false;
      return;
    case '\n':
    case 0x0B:
    case 0x0C:
      LineFeed();
      return;
    case 0x08:
      if (column_ > 0) --column_;
      wrap_pending_ = false;
      return;
    case '\t':
      // Tab stops are eight columns apart: column 5 goes to 8, 8 to 16, and 75 is held at 79.
      column_ = std::min(kColumns - 1, (column_ / 8 + 1) * 8);
      return;
    default:
      break;
  }
  if (byte < 0x20 || byte == 0x7F) return;  // BEL, SO, SI and the other controls
  Print(byte);
}

// Filling the last column leaves the cursor there and puts off the wrap until another character
// comes. A full 80-character line followed by CR LF therefore moves down one row, not two.
void TerminalModel::Print(char32_t c) {
  if (wrap_pending_) {
    column_ = 0;
    LineFeed();
    wrap_pending_ = false;
  }
  cells_[static_cast<size_t>(row_)][static_cast<size_t>(column_)] = c;
  last_printed_ = c;
  if (column_ == kColumns - 1) {
    wrap_pending_ = true;
  } else {
    ++column_;
  }
}

// Keeps the column. Only the bottom margin scrolls; a cursor below the region moves down and stops
// at the last row.
void TerminalModel::LineFeed() {
  wrap_pending_ = false;
  if (row_ == bottom_) {
    ScrollUp(top_, bottom_, 1);
  } else if (row_ < kRows - 1) {
    ++row_;
  }
}

void TerminalModel::ReverseLineFeed() {
  wrap_pending_ = false;
  if (row_ == top_) {
    ScrollDown(top_, bottom_, 1);
  } else if (row_ > 0) {
    --row_;
  }
}

void TerminalModel::ScrollUp(int top, int bottom, int count) {
  for (int i = 0; i < count; ++i) {
    // Ascending order reads each row before it is overwritten; ScrollDown must go the other way
    // for the same reason.
    for (int r = top; r < bottom; ++r) {
      cells_[static_cast<size_t>(r)] = cells_[static_cast<size_t>(r + 1)];
    }
    cells_[static_cast<size_t>(bottom)].fill(U' ');
  }
}

void TerminalModel::ScrollDown(int top, int bottom, int count) {
  for (int i = 0; i < count; ++i) {
    for (int r = bottom; r > top; --r) {
      cells_[static_cast<size_t>(r)] = cells_[static_cast<size_t>(r - 1)];
    }
    cells_[static_cast<size_t>(top)].fill(U' ');
  }
}

// Both ends are inclusive and cut to the screen, so erasing 20 cells from column 70 stops at 79.
void TerminalModel::EraseCells(int row, int from, int to) {
  auto& cells = cells_[static_cast<size_t>(row)];
  for (int c = std::max(0, from); c <= std::min(kColumns - 1, to); ++c) {
    cells[static_cast<size_t>(c)] = U' ';
  }
}

// A missing, empty or zero parameter gives the fallback. In "5;10", index 1 starts after the
// semicolon and reads 10; a leading private marker is skipped.
int TerminalModel::Param(size_t index, int fallback) const {
  size_t start = 0;
  std::string_view text = params_;
  if (!text.empty() && (text[0] == '?' || text[0] == '>' || text[0] == '=')) start = 1;
  for (size_t i = 0; i < index; ++i) {
    start = text.find(';', start);
    if (start == std::string_view::npos) return fallback;
    ++start;
  }
  if (start >= text.size() || text[start] == ';') return fallback;
  int value = std::atoi(params_.c_str() + start);
  return value == 0 ? fallback : value;
}

void TerminalModel::Csi(char final) {
  const bool is_private = !params_.empty() && params_[0] == '?';
  const int n = Param(0, 1);
  auto clamp_row = [](int r) { return std::clamp(r, 0, kRows - 1); };
  auto clamp_column = [](int c) { return std::clamp(c, 0, kColumns - 1); };
  // Repeat keeps the pending wrap, since Print needs it to continue on the next row.
  if (final != 'b') wrap_pending_ = false;
  switch (final) {
    case 'A':
      // The top margin stops the cursor only if it starts at or below it; otherwise row 0 does.
      row_ = std::max(row_ >= top_ ? top_ : 0, row_ - n);
      break;
    case 'B':
    case 'e':
      row_ = std::min(row_ <= bottom_ ? bottom_ : kRows - 1, row_ + n);
      break;
    case 'C':
    case 'a':
      column_ = clamp_column(column_ + n);
      break;
    case 'D':
      column_ = clamp_column(column_ - n);
      break;
    case 'E':
      row_ = clamp_row(row_ + n);
      column_ = 0;
      break;
    case 'F':
      row_ = clamp_row(row_ - n);
      column_ = 0;
      break;
    case 'G':
    case '`':
      column_ = clamp_column(n - 1);
      break;
    case 'd':
      row_ = clamp_row(n - 1);
      break;
    case 'H':
    case 'f':
      row_ = clamp_row(Param(0, 1) - 1);
      column_ = clamp_column(Param(1, 1) - 1);
      break;
    case 'J': {
      const int mode = Param(0, 0);
      if (mode == 0) {
        EraseCells(row_, column_, kColumns - 1);
        for (int r = row_ + 1; r < kRows; ++r) EraseCells(r, 0, kColumns - 1);
      } else if (mode == 1) {
        for (int r = 0; r < row_; ++r) EraseCells(r, 0, kColumns - 1);
        EraseCells(row_, 0, column_);
      } else {
        for (int r = 0; r < kRows; ++r) EraseCells(r, 0, kColumns - 1);
      }
      break;
    }
    case 'K': {
      const int mode = Param(0, 0);
      if (mode == 0) EraseCells(row_, column_, kColumns - 1);
      if (mode == 1) EraseCells(row_, 0, column_);
      if (mode == 2) EraseCells(row_, 0, kColumns - 1);
      break;
    }
    case 'X':
      EraseCells(row_, column_, column_ + n - 1);
      break;
    case 'b':
      for (int i = 0; i < n; ++i) Print(last_printed_);
      break;
    case '@': {
      auto& cells = cells_[static_cast<size_t>(row_)];
      // Working from the right keeps the source cells intact. With n = 2 at column 10, cell 12
      // takes cell 10, then 11 and 10 become blank.
      for (int c = kColumns - 1; c >= column_; --c) {
        cells[static_cast<size_t>(c)] = c - n >= column_ ? cells[static_cast<size_t>(c - n)] : U' ';
      }
      break;
    }
    case 'P': {
      auto& cells = cells_[static_cast<size_t>(row_)];
      for (int c = column_; c < kColumns; ++c) {
        cells[static_cast<size_t>(c)] = c + n < kColumns ? cells[static_cast<size_t>(c + n)] : U' ';
      }
      break;
    }
    case 'L':
      // Inserting lines scrolls only from the cursor's row to the bottom margin; outside the
      // region no row moves.
      if (row_ >= top_ && row_ <= bottom_) ScrollDown(row_, bottom_, n);
      column_ = 0;
      break;
    case 'M':
      if (row_ >= top_ && row_ <= bottom_) ScrollUp(row_, bottom_, n);
      column_ = 0;
      break;
    case 'S':
      ScrollUp(top_, bottom_, n);
      break;
    case 'T':
      ScrollDown(top_, bottom_, n);
      break;
    case 'r':
      // With a question mark this restores private modes in xterm, so its numbers are not margins.
      if (is_private) break;
      top_ = clamp_row(Param(0, 1) - 1);
      bottom_ = clamp_row(Param(1, kRows) - 1);
      // A region needs at least two rows; anything less selects the whole screen.
      if (top_ >= bottom_) {
        top_ = 0;
        bottom_ = kRows - 1;
      }
      row_ = 0;
      column_ = 0;
      break;
    case 's':
      saved_row_ = row_;
      saved_column_ = column_;
      break;
    case 'u':
      row_ = saved_row_;
      column_ = saved_column_;
      break;
    default:  // m (attributes), h and l (modes), n and c (reports): no effect on the picture
      break;
  }
}

}  // namespace velt::bench
