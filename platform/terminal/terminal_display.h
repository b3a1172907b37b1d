// The real display: shows the 80 x 25 screen model on the terminal (/dev/tty, whatever the
// standard streams are) through ncursesw and reads its keys through the input decoder.
// Ctrl-C is the break key; the end signals of the signal rules end the program through the
// exit hooks, and Close, installed as one of them, gives the terminal back as it was, last
// picture in view.
#pragma once

#include <memory>
#include <string>

#include "platform/screen/display.h"
#include "platform/screen/text_screen.h"
#include "platform/signals/exit_hooks.h"

namespace velt {

class TerminalDisplay : public Display {
 public:
  // Takes the terminal. On failure (no /dev/tty, TERM unset or unknown, a terminal that
  // cannot place its cursor) returns null with a message in `error`, and has written nothing
  // to the terminal. `end` is told to end the program when an end signal arrives (SIGTERM,
  // SIGHUP, SIGQUIT, SIGUSR1, the real-time signals, ...: every signal whose default action
  // ends the process and that signal_rules.h does not name otherwise; exit code 128 + the
  // signal). SIGPIPE and SIGXFSZ are ignored. On a fault signal (SIGBUS, SIGSEGV, SIGFPE,
  // SIGILL, SIGABRT) the terminal's modes are put back, the full screen left and the cursor
  // shown in the handler itself, and the signal then ends the program as it would have (no
  // exit hooks run). One display at a time.
  static std::unique_ptr<TerminalDisplay> Open(ProgramEnd& end, std::string* error);
  ~TerminalDisplay() override;

  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  bool Show(const TextScreen& screen) override;
  KeyRead ReadKey(KeyEvent* key) override;
  bool KeyWaiting() override;
  void FlushKeys() override;
  void Beep() override;
  bool TakeBreak() override;

  // Gives the terminal back in its modes of before Open, the last picture in view and the
  // cursor where the screen model has it. Safe to call more than once; after it, Show fails
  // and ReadKey reports kFailed.
  void Close();

  // Around a child program's run: HandOver leaves the terminal in its modes of before Open
  // (the last picture in view, the cursor shown); TakeBack takes it again and redraws it all,
  // unless an end signal came meanwhile: the program then ends with the terminal as it is.
  void HandOver();
  void TakeBack();

  // True when glyphs are drawn as Unicode; false when the locale offers no UTF-8 and the
  // display draws their ASCII stand-ins.
  bool DrawsUnicode() const;

 private:
  struct State;
  explicit TerminalDisplay(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

}  // namespace velt
