// The console rules: writing, wrapping and scrolling, number formats, the line editor and the
// two sudden ends (Ctrl-Break and console failure).
#include "support/console_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace velt {

namespace {

constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kBell = 0x07;
constexpr uint8_t kEnter = 0x0D;
constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kCtrlA = 0x01;
constexpr uint8_t kCtrlD = 0x04;
constexpr uint8_t kCtrlF = 0x06;
constexpr uint8_t kCtrlS = 0x13;
// The characters that the writer acts on instead of putting them in a cell.
constexpr bool IsControl(char c) {
  return c == static_cast<char>(kBell) || c == static_cast<char>(kBackspace) ||
         c == static_cast<char>(kEnter) || c == '\n';
}

// The length of the run of plain characters at the start of `text`.
size_t PlainRun(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && !IsControl(text[i])) ++i;
  return i;
}

// The fixed-point format in integers for the common case: a magnitude from 1e-5 to below
// 1e17 with at most kMaxFastDecimals decimals. The stored value m * 2^e is first rounded to 18
// significant digits as its exact decimal expansion would be (to nearest, a tie to even, as
// the expansion's last digit is), then those digits half away from zero at `decimals` digits
// after the point: the same two roundings as the expansion in FormatRealExpanded, whose
// digits these are. `kept` is the number times 10^decimals; false outside the case.
constexpr int kMaxFastDecimals = 17;

__extension__ typedef unsigned __int128 Wide;  // products of 53 bits and 10^22

constexpr uint64_t kPowersOfTen[] = {1ULL,
                                     10ULL,
                                     100ULL,
                                     1000ULL,
                                     10000ULL,
                                     100000ULL,
                                     1000000ULL,
                                     10000000ULL,
                                     100000000ULL,
                                     1000000000ULL,
                                     10000000000ULL,
                                     100000000000ULL,
                                     1000000000000ULL,
                                     10000000000000ULL,
                                     100000000000000ULL,
                                     1000000000000000ULL,
                                     10000000000000000ULL,
                                     100000000000000000ULL,
                                     1000000000000000000ULL,
                                     10000000000000000000ULL};

Wide PowerOfTen(int n) {
  if (n <= 19) return kPowersOfTen[n];
  return static_cast<Wide>(kPowersOfTen[19]) * kPowersOfTen[n - 19];
}

// round(mantissa * 2^exponent * 10^scale), to nearest with a tie to even; scale >= 0, and
// the product's whole part below 10^19.
uint64_t ScaledDigits(uint64_t mantissa, int exponent, int scale) {
  const Wide product = static_cast<Wide>(mantissa) * PowerOfTen(scale);
  if (exponent >= 0) return static_cast<uint64_t>(product << exponent);
  const int shift = -exponent;
  const Wide whole = product >> shift;
  const Wide rest = product - (whole << shift);
  const Wide half = static_cast<Wide>(1) << (shift - 1);
  const bool up = rest > half || (rest == half && (whole & 1) != 0);
  return static_cast<uint64_t>(whole) + (up ? 1 : 0);
}

bool KeptDigits(double magnitude, int decimals, uint64_t* kept) {
  if (magnitude == 0.0) {
    *kept = 0;
    return true;
  }
  if (!(magnitude >= 1e-5 && magnitude < 1e17)) return false;
  int binary_exponent = 0;
  const double fraction = std::frexp(magnitude, &binary_exponent);  // [0.5, 1)
  const uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
  const int exponent = binary_exponent - 53;
  // The decimal exponent of the leading digit: a guess from the binary one, then corrected.
  int leading = static_cast<int>(std::floor((binary_exponent - 1) * 0.30102999566398120));
  uint64_t digits = 0;  // 18 significant digits: 10^17 <= digits < 10^18
  for (int attempt = 0;; ++attempt) {
    if (attempt == 3) return false;
    const int scale = 17 - leading;
    if (scale < 0 || scale > 22) return false;
    digits = ScaledDigits(mantissa, exponent, scale);
    if (digits < kPowersOfTen[17]) {
      --leading;
    } else if (digits == kPowersOfTen[18]) {
      // The rounding carried into a 19th digit: 1 and seventeen zeros, one place up.
      digits = kPowersOfTen[17];
      ++leading;
      break;
    } else if (digits > kPowersOfTen[18]) {
      ++leading;
    } else {
      break;
    }
  }
  // The number is digits * 10^(leading - 17); keep `decimals` digits after the point.
  const int drop = 17 - leading - decimals;  // digits of `digits` below the last kept one
  if (drop <= 0) {
    const Wide whole = static_cast<Wide>(digits) * PowerOfTen(-drop);
    if (whole >= kPowersOfTen[19]) return false;
    *kept = static_cast<uint64_t>(whole);
    return true;
  }
  if (drop > 18) {
    *kept = 0;  // every digit is below half a unit of the last decimal
    return true;
  }
  const uint64_t unit = kPowersOfTen[drop];
  *kept = digits / unit + (digits % unit >= unit / 2 ? 1 : 0);
  return true;
}

void WritePadded(ConsoleWriter& console, const std::string& text, int width) {
  console.WriteText(std::string_view(text), width);
}

}  // namespace

ConsoleWriter::ConsoleWriter(TextScreen& screen, Display& display, ProgramEnd& end)
    : screen_(screen), display_(display), end_(end) {}

void ConsoleWriter::CheckBreak() {
  if (display_.TakeBreak()) BreakEnd();
}

void ConsoleWriter::BreakEnd() {
  display_.FlushKeys();
  PutChar('^');
  PutChar('C');
  NextRow();
  if (!display_.Show(screen_)) RuntimeError(kRuntimeErrorOutput, "screen output");
  end_.End(kBreakExitCode);
  std::abort();  // an end never returns
}

void ConsoleWriter::RuntimeError(int number, std::string_view location) {
  std::string line =
      "Runtime error " + std::to_string(number) + " at " + std::string(location) + ".";
  for (char c : line) PutChar(static_cast<uint8_t>(c));
  NextRow();
  if (!display_.Show(screen_)) {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  end_.End(number);
  std::abort();  // an end never returns
}

void ConsoleWriter::NextRow() {
  int row = screen_.CursorRow();
  if (row >= kScreenRows) {
    screen_.ScrollUp();
    screen_.SetCursor(1, kScreenRows);
  } else {
    screen_.SetCursor(1, row + 1);
  }
}

void ConsoleWriter::PutChar(uint8_t c) {
  int column = screen_.CursorColumn();
  int row = screen_.CursorRow();
  switch (c) {
    case kBell:
      display_.Beep();
      return;
    case kBackspace:
      if (column > 1) screen_.SetCursor(column - 1, row);
      return;
    case kEnter:  // carriage return
      screen_.SetCursor(1, row);
      return;
    case '\n':  // line feed: down one row, same column
      if (row >= kScreenRows) {
        screen_.ScrollUp();
      } else {
        screen_.SetCursor(column, row + 1);
      }
      return;
    default:
      break;
  }
  screen_.Put(column, row, c);
  if (column >= kScreenColumns) {
    NextRow();
  } else {
    screen_.SetCursor(column + 1, row);
  }
}

void ConsoleWriter::ClearScreen() {
  CheckBreak();
  screen_.Fill(' ');
  screen_.SetCursor(1, 1);
}

void ConsoleWriter::MoveCursor(int column, int row) {
  CheckBreak();
  screen_.SetCursor(column, row);
}

void ConsoleWriter::WriteText(const ShortString& text, int width) { WriteText(text.View(), width); }

void ConsoleWriter::WriteText(std::string_view text, int width) {
  CheckBreak();
  static constexpr std::string_view kBlanks(
      "                                                                                ");
  for (int pad = width - static_cast<int>(text.size()); pad > 0;) {
    const int count = std::min(pad, static_cast<int>(kBlanks.size()));
    PutPlain(kBlanks.substr(0, static_cast<size_t>(count)));
    pad -= count;
  }
  // Runs of plain characters go into the row at once; the four control characters one by one.
  while (!text.empty()) {
    const size_t plain = PlainRun(text);
    PutPlain(text.substr(0, plain));
    if (plain == text.size()) break;
    PutChar(static_cast<uint8_t>(text[plain]));
    text.remove_prefix(plain + 1);
  }
}

void ConsoleWriter::PutPlain(std::string_view text) {
  while (!text.empty()) {
    const int column = screen_.CursorColumn();
    const int row = screen_.CursorRow();
    const size_t room = static_cast<size_t>(kScreenColumns - column + 1);
    const size_t count = std::min(room, text.size());
    screen_.PutRun(column, row, text.substr(0, count));
    text.remove_prefix(count);
    if (count == room) {
      NextRow();  // the last character went into column 80
    } else {
      screen_.SetCursor(column + static_cast<int>(count), row);
    }
  }
}

void ConsoleWriter::WriteInteger(int32_t value, int width) {
  WritePadded(*this, std::to_string(value), width);
}

std::string ConsoleWriter::FormatReal(double value, int decimals) {
  uint64_t kept = 0;
  const double magnitude = std::fabs(value);
  if (decimals < 0 || decimals > kMaxFastDecimals || !KeptDigits(magnitude, decimals, &kept)) {
    return FormatRealExpanded(value, decimals);
  }
  // The kept digits as text: the whole part, the point and `decimals` digits after it.
  char digits[24];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + kept % 10);
    kept /= 10;
  } while (kept != 0 || length <= decimals);
  std::string result;
  result.reserve(static_cast<size_t>(length) + 2);
  if (std::signbit(value)) result += '-';
  for (int i = length - 1; i >= 0; --i) {
    result += digits[i];
    if (i == decimals && decimals > 0) result += '.';
  }
  return result;
}

std::string ConsoleWriter::FormatRealExpanded(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 40) decimals = 40;
  const bool negative = std::signbit(value);
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return negative ? "-INF" : "INF";
  const double magnitude = std::fabs(value);

  // The stored value expanded to 18 significant digits: digits[0..17] with the decimal point
  // after `point` digits (point may be 0 or negative for values below 0.1).
  std::string digits;
  int point = 1;
  if (magnitude == 0.0) {
    digits = "0";
  } else {
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 17);
    (void)error;  // 64 characters always hold 18 digits and an exponent
    const std::string_view text(buffer, static_cast<size_t>(end - buffer));
    const size_t e = text.find('e');
    digits.assign(text.substr(0, 1));
    digits.append(text.substr(2, e - 2));
    int exponent = 0;
    const std::string_view exponent_text = text.substr(e + 1);
    std::from_chars(exponent_text.data() + (exponent_text[0] == '+' ? 1 : 0),
                    exponent_text.data() + exponent_text.size(), exponent);
    point = exponent + 1;
  }
  if (point < 1) {
    digits.insert(0, static_cast<size_t>(1 - point), '0');
    point = 1;
  }
  const size_t keep = static_cast<size_t>(point + decimals);
  if (digits.size() < keep + 1) digits.append(keep + 1 - digits.size(), '0');

  std::string kept = digits.substr(0, keep);
  if (digits[keep] >= '5') {
    bool carry = true;
    for (size_t i = kept.size(); carry && i > 0; --i) {
      if (kept[i - 1] == '9') {
        kept[i - 1] = '0';
      } else {
        ++kept[i - 1];
        carry = false;
      }
    }
    if (carry) {
      kept.insert(0, 1, '1');
      ++point;
    }
  }
  std::string whole = kept.substr(0, static_cast<size_t>(point));
  size_t first = whole.find_first_not_of('0');
  whole = (first == std::string::npos) ? "0" : whole.substr(first);
  std::string result = negative ? "-" : "";
  result += whole;
  if (decimals > 0) {
    result += '.';
    result += kept.substr(static_cast<size_t>(point));
  }
  return result;
}

void ConsoleWriter::WriteReal(double value, int width, int decimals) {
  WritePadded(*this, FormatReal(value, decimals), width);
}

void ConsoleWriter::EndLine() {
  CheckBreak();
  NextRow();
}

void ConsoleWriter::Flush() {
  if (!display_.Show(screen_)) RuntimeError(kRuntimeErrorOutput, "screen output");
}

KeyEvent ConsoleWriter::WaitKey() {
  CheckBreak();
  Flush();
  KeyEvent key;
  switch (display_.ReadKey(&key)) {
    case KeyRead::kKey:
      return key;
    case KeyRead::kBreak:
      BreakEnd();
    case KeyRead::kFailed:
      break;
  }
  RuntimeError(kRuntimeErrorInput, "keyboard input");
}

uint8_t ConsoleWriter::ReadKeyCode() {
  if (pending_scan_ >= 0) {
    CheckBreak();
    uint8_t scan = static_cast<uint8_t>(pending_scan_);
    pending_scan_ = -1;
    return scan;
  }
  KeyEvent key = WaitKey();
  if (key.code == 0) pending_scan_ = key.scan;
  return key.code;
}

bool ConsoleWriter::KeyWaiting() {
  CheckBreak();
  if (pending_scan_ >= 0) return true;
  bool waiting = display_.KeyWaiting();
  CheckBreak();
  return waiting;
}

void ConsoleWriter::EraseLast() {
  // Steps back over the last echoed character, to the row above when it stood in column 80.
  int column = screen_.CursorColumn();
  int row = screen_.CursorRow();
  if (column > 1) {
    --column;
  } else if (row > 1) {
    column = kScreenColumns;
    --row;
  } else {
    return;
  }
  screen_.Put(column, row, ' ');
  screen_.SetCursor(column, row);
}

ShortString ConsoleWriter::ReadLine(int capacity) {
  ShortString line(std::string_view(), kLineInputLimit);
  for (;;) {
    uint8_t code = ReadKeyCode();
    if (code == 0) {
      ReadKeyCode();  // an extended key's scan code; extended keys are ignored
      continue;
    }
    if (code == kEnter) break;
    if (code == kBackspace || code == kCtrlS) {
      if (!line.Empty()) {
        line.DropLast();
        EraseLast();
      }
    } else if (code == kEscape || code == kCtrlA) {
      while (!line.Empty()) {
        line.DropLast();
        EraseLast();
      }
    } else if (code == kCtrlD || code == kCtrlF) {
      int last = (code == kCtrlD) ? line.Length() + 1 : previous_line_.Length();
      while (line.Length() < last && line.Length() < previous_line_.Length()) {
        uint8_t c = previous_line_.At(line.Length());
        if (!line.Append(c)) break;
        PutChar(c);
      }
    } else if (code >= 0x20) {
      if (line.Append(code)) PutChar(code);
    }
    // other control keys, Ctrl-Z among them, are ignored
  }
  NextRow();
  previous_line_ = line;
  return line.WithCapacity(capacity);
}

}  // namespace velt
