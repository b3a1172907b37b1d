// The line editor: the keys of a line prompt and what each does to the line and its echo.
// Backspace and Ctrl-S take back one character, Esc and Ctrl-A all of them; Ctrl-D brings
// back the previous line's next character and Ctrl-F the rest of it.
#include "support/line_editor.h"

namespace velt {

namespace {

constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kEnter = 0x0D;
constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kCtrlA = 0x01;
constexpr uint8_t kCtrlD = 0x04;
constexpr uint8_t kCtrlF = 0x06;
constexpr uint8_t kCtrlS = 0x13;

}  // namespace

void LineEditor::Start() { line_ = ShortString(std::string_view(), kLineInputLimit); }

bool LineEditor::Key(uint8_t code, LineEcho* echo) {
  *echo = LineEcho{};
  if (code == kEnter) return true;
  if (code == kBackspace || code == kCtrlS) {
    if (!line_.Empty()) {
      line_.DropLast();
      echo->erase = 1;
    }
  } else if (code == kEscape || code == kCtrlA) {
    echo->erase = line_.Length();
    line_.Clear();
  } else if (code == kCtrlD || code == kCtrlF) {
    const int last = (code == kCtrlD) ? line_.Length() + 1 : previous_.Length();
    while (line_.Length() < last && line_.Length() < previous_.Length()) {
      const uint8_t c = previous_.At(line_.Length());
      if (!line_.Append(c)) break;
      echo->put += static_cast<char>(c);
    }
  } else if (code >= 0x20) {
    if (line_.Append(code)) echo->put += static_cast<char>(code);
  }
  return false;
}

ShortString LineEditor::Finish(int capacity) {
  previous_ = line_;
  return line_.WithCapacity(capacity);
}

}  // namespace velt
