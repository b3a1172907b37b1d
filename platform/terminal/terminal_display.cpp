// The terminal display on ncursesw: taking /dev/tty and giving it back, handing it over to a
// child program and taking it back, and the signals and resizes that come meanwhile. The
// picture, the input, the locale, the terminfo entry and the fault handler are modules of
// their own.
#include "platform/terminal/terminal_display.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <curses.h>

#include "platform/keys/terminal_input.h"
#include "platform/signals/fault_restore.h"
#include "platform/signals/signal_rules.h"
#include "platform/terminal/terminal_picture.h"
#include "platform/terminal/terminfo_entry.h"
#include "platform/terminal/utf8_locale.h"

namespace velt {

namespace {

// Puts curses' terminal in the display's modes: raw keys, no echo, no keypad translation,
// and eight-bit input exactly as typed (no stripping, no line-end translation), kept as the
// program mode for the hand-over.
void SetDisplayModes(int fd, std::chrono::milliseconds escape_delay) {
  set_escdelay(static_cast<int>(escape_delay.count()));
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  typeahead(-1);  // draw whole pictures even while keys are waiting
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  if (has_colors()) {
    start_color();
    use_default_colors();
  }
  termios modes{};
  if (tcgetattr(fd, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &modes);
    def_prog_mode();
  }
}

}  // namespace

struct TerminalDisplay::State {
  explicit State(ProgramEnd& program_end) : end(program_end) {}

  ProgramEnd& end;
  FILE* tty = nullptr;
  int fd = -1;
  SCREEN* screen = nullptr;
  termios saved_modes{};
  SignalRecorder signals;  // the break, the resize, the ends, the ignored
  FaultRestore fault_restore;
  bool active = false;  // curses owns the terminal (not closed, not handed over)
  bool closed = false;

  // Input: the keys of the terminal, and the break of a signal.
  TerminalInput input;
  bool break_pending = false;

  TerminalPicture picture;

  void CheckEnd();
  void CheckSignals();
  void DiscardScreen();
  bool BreakTaken();
};

void TerminalDisplay::State::CheckEnd() {
  const int number = TakeEndSignal();
  if (number != 0) end.End(128 + number);
}

// Lets go of a screen that will not be used, sending nothing of what curses buffered: the
// modes and the handlers of before, the buffer written into /dev/null (or, without it, the
// screen left unfreed: the program ends on this failure anyway), the terminal closed.
void TerminalDisplay::State::DiscardScreen() {
  tcsetattr(fd, TCSANOW, &saved_modes);
  signals.Restore();
  const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (sink >= 0) {
    dup2(sink, fd);
    close(sink);
    delscreen(screen);
  }
  screen = nullptr;
  std::fclose(tty);
  tty = nullptr;
}

void TerminalDisplay::State::CheckSignals() {
  CheckEnd();
  if (TakeBreakSignal()) break_pending = true;
  if (TakeResizeSignal()) {
    if (active) picture.Refit();
  }
}

// The break of a signal or of a key, taken.
bool TerminalDisplay::State::BreakTaken() {
  const bool from_key = input.Keys().TakeBreak();
  const bool taken = break_pending || from_key;
  break_pending = false;
  return taken;
}

TerminalDisplay::TerminalDisplay(std::unique_ptr<State> state) : state_(std::move(state)) {}

TerminalDisplay::~TerminalDisplay() { Close(); }

std::unique_ptr<TerminalDisplay> TerminalDisplay::Open(ProgramEnd& end, std::string* error) {
  std::string message;
  auto fail = [&](std::string text) -> std::unique_ptr<TerminalDisplay> {
    if (error != nullptr) *error = std::move(text);
    return nullptr;
  };
  auto state = std::make_unique<State>(end);
  const bool utf8 = ChooseUtf8Locale();

  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return fail("TERM is not set");
  state->tty = std::fopen("/dev/tty", "r+e");
  if (state->tty == nullptr)
    return fail("no terminal: /dev/tty: " + std::string(std::strerror(errno)));
  state->fd = fileno(state->tty);
  if (tcgetattr(state->fd, &state->saved_modes) != 0) {
    std::fclose(state->tty);
    return fail("/dev/tty is not a terminal");
  }

  // The handlers of before curses (which puts its own in when it finds the defaults): Close
  // puts these back.
  state->signals.SaveActions();
  const std::chrono::milliseconds escape_delay = EscapeDelayFrom(std::getenv("ESCDELAY"));
  state->input.Start(state->fd, escape_delay);
  // The terminal's description is read once, by curses, which sends nothing yet: what it
  // sets the terminal up with waits in its buffer until the first key mode or picture.
  state->screen = newterm(term, state->tty, state->tty);
  if (state->screen == nullptr) {
    message = UnknownTypeMessage(term, state->fd);
    state->signals.Restore();
    std::fclose(state->tty);
    return fail(message);
  }
  if (!CanPlaceCursor()) {
    state->DiscardScreen();
    return fail("the terminal type \"" + std::string(term) + "\" cannot place the cursor");
  }
  SetDisplayModes(state->fd, escape_delay);
  AddTerminfoKeys(&state->input.TerminalKeys());
  state->picture.Start(state->fd, state->tty, utf8);
  state->active = true;

  state->signals.Install();
  state->fault_restore.Install(
      state->fd, state->saved_modes,
      WithoutPadding(Capability("rmcup")) + WithoutPadding(Capability("cnorm")) + "\r\n");
  return std::unique_ptr<TerminalDisplay>(new TerminalDisplay(std::move(state)));
}

bool TerminalDisplay::DrawsUnicode() const { return state_->picture.DrawsUnicode(); }

bool TerminalDisplay::Show(const TextScreen& screen) {
  State& s = *state_;
  if (s.closed) return false;
  s.CheckSignals();
  if (!s.active) return true;  // handed over: the picture is drawn at TakeBack
  return s.picture.Show(screen);
}

KeyRead TerminalDisplay::ReadKey(KeyEvent* key) {
  State& s = *state_;
  for (;;) {
    if (s.closed) return KeyRead::kFailed;
    s.CheckSignals();
    if (s.BreakTaken()) return KeyRead::kBreak;
    if (s.input.Keys().HasKey()) {
      *key = s.input.Keys().TakeKey();
      return KeyRead::kKey;
    }
    bool failed = false;
    s.input.WaitForInput(&failed);
    if (failed) return KeyRead::kFailed;
  }
}

bool TerminalDisplay::KeyWaiting() {
  State& s = *state_;
  if (s.closed) return false;
  s.CheckSignals();
  s.input.Pump();
  // Bytes held for the escape delay are a key that has come (a lone Esc, an Esc before a key
  // of its own): they are waited on until they are decided, so a pause that discards what
  // is waiting discards them too.
  while (!s.input.Keys().HasKey() && s.input.Keys().Holding() && !s.break_pending) {
    bool failed = false;
    s.input.WaitForInput(&failed);
    if (failed || s.closed) return false;
    s.CheckSignals();
  }
  return s.input.Keys().HasKey();
}

void TerminalDisplay::FlushKeys() {
  State& s = *state_;
  if (s.closed) return;
  s.input.Flush();
}

void TerminalDisplay::Beep() {
  if (state_->active) beep();
}

bool TerminalDisplay::TakeBreak() {
  State& s = *state_;
  if (s.closed) return false;
  s.CheckSignals();
  s.input.PumpForBreak();
  return s.BreakTaken();
}

void TerminalDisplay::HandOver() {
  State& s = *state_;
  if (!s.active) return;
  def_prog_mode();
  endwin();
  s.fault_restore.SetScreenHeld(false);
  s.active = false;
  s.picture.WriteBack();
}

void TerminalDisplay::TakeBack() {
  State& s = *state_;
  if (s.active || s.closed) return;
  s.CheckEnd();  // an end that came during the run: the terminal stays as it was handed over
  reset_prog_mode();
  s.fault_restore.SetScreenHeld(true);
  s.active = true;
  s.picture.Refit();
}

void TerminalDisplay::Close() {
  if (!state_) return;
  State& s = *state_;
  if (s.closed) return;
  s.closed = true;
  if (s.active) {
    endwin();
    s.fault_restore.SetScreenHeld(false);
    s.active = false;
    s.picture.WriteBack();
  }
  tcsetattr(s.fd, TCSADRAIN, &s.saved_modes);
  s.fault_restore.Remove();
  s.signals.Restore();
  delscreen(s.screen);
  s.screen = nullptr;
  std::fclose(s.tty);
  s.tty = nullptr;
}

}  // namespace velt
