// The terminal display on ncursesw: taking and giving back /dev/tty, drawing the changed
// cells of the grid, reading and decoding bytes, signals, resizes, and writing the last
// picture back to the terminal's normal screen when the program lets it go. The locale, the
// terminfo entry and the fault handler are modules of their own.
#include "platform/terminal_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include <curses.h>

#include "platform/ascii_glyphs.h"
#include "platform/cp437.h"
#include "platform/fault_restore.h"
#include "platform/key_decoder.h"
#include "platform/key_stream.h"
#include "platform/signal_rules.h"
#include "platform/terminfo_entry.h"
#include "platform/utf8_locale.h"

namespace velt {

namespace {

// While the program writes, the terminal is read for a break at most this often: every write
// asks, and a poll for each of a screen's many writes would cost more than drawing it.
constexpr auto kBreakCheckInterval = std::chrono::milliseconds(1);
constexpr const char* kSizeNotice = "Please make the terminal at least 80 columns by 25 rows.";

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
  bool utf8 = true;
  bool active = false;  // curses owns the terminal (not closed, not handed over)
  bool closed = false;

  // Terminfo strings for writing the last picture back after curses has let go.
  std::string move_to;        // cup
  std::string clear_line;     // el
  std::string clear_below;    // ed
  bool wraps_at_edge = true;  // am without xenl: the bottom-right cell would scroll

  // Input: the bytes read and the keys decoded from them, and the break of a signal.
  KeySequences terminal_keys;  // the key strings of this terminal's terminfo entry
  KeyStream input{EscapeDelayFrom(nullptr), &terminal_keys};
  std::chrono::steady_clock::time_point last_input_check;  // the latest read of the terminal
  bool input_checked = false;
  bool break_pending = false;

  // Output: the model last shown, and the cells the terminal holds (-1: not known).
  TextScreen shown;
  bool have_shown = false;
  uint64_t shown_version = 0;
  std::array<int16_t, kScreenColumns * kScreenRows> drawn{};
  bool redraw_all = true;
  int term_rows = 0;
  int term_columns = 0;

  void CheckEnd();
  void CheckSignals();
  void DiscardScreen();
  void Resize();
  bool Draw();
  void PutCell(int row, int column, uint8_t code);
  bool OutputAlive() const;
  void WriteBack();
  std::string Glyph(uint8_t code) const;
  bool ReadAvailable(bool* failed);
  void PumpInput();
  bool BreakTaken();
  bool WaitForInput(bool* failed);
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
    if (active) {
      Resize();
      if (have_shown) Draw();
    }
  }
}

void TerminalDisplay::State::Resize() {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  redraw_all = true;
}

std::string TerminalDisplay::State::Glyph(uint8_t code) const {
  if (utf8) return Cp437ToUtf8(code);
  return std::string(1, Cp437ToAscii(code));
}

void TerminalDisplay::State::PutCell(int row, int column, uint8_t code) {
  // The bottom-right cell of the terminal reports ERR although it is drawn; a cell cannot
  // fail otherwise, so results are not looked at. Printable ASCII is its own glyph in both
  // forms, and the narrow call is the quick one.
  if (code >= 0x20 && code < 0x7F) {
    mvwaddch(stdscr, row, column, static_cast<chtype>(code));
  } else if (utf8) {
    const wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(code)), L'\0'};
    cchar_t cell;
    setcchar(&cell, text, A_NORMAL, 0, nullptr);
    mvwadd_wch(stdscr, row, column, &cell);
  } else {
    mvwaddch(stdscr, row, column,
             static_cast<chtype>(static_cast<unsigned char>(Cp437ToAscii(code))));
  }
}

bool TerminalDisplay::State::OutputAlive() const {
  pollfd poll_fd{fd, POLLOUT, 0};
  if (poll(&poll_fd, 1, 0) < 0) return errno == EINTR;
  return (poll_fd.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

bool TerminalDisplay::State::Draw() {
  term_rows = LINES;
  term_columns = COLS;
  const bool fits = term_rows >= kScreenRows && term_columns >= kScreenColumns;
  const int grid_rows = fits ? kScreenRows : std::min(kScreenRows, term_rows - 1);
  const int grid_columns = std::min(kScreenColumns, term_columns);
  if (redraw_all) {
    werase(stdscr);
    clearok(curscr, TRUE);
    drawn.fill(' ');  // erased: every cell a blank, which blank cells need not be drawn again
    redraw_all = false;
  }
  for (int row = 0; row < grid_rows; ++row) {
    for (int column = 0; column < grid_columns; ++column) {
      const uint8_t code = shown.At(column + 1, row + 1);
      int16_t& cell = drawn[static_cast<size_t>(row * kScreenColumns + column)];
      if (cell == code) continue;
      PutCell(row, column, code);
      cell = code;
    }
  }
  const int cursor_row = shown.CursorRow() - 1;
  const int cursor_column = shown.CursorColumn() - 1;
  if (fits) {
    wmove(stdscr, cursor_row, cursor_column);
  } else {
    // What fits of the grid, and on the last row a request for a larger terminal.
    const int notice_row = term_rows - 1;
    mvwaddnstr(stdscr, notice_row, 0, kSizeNotice, term_columns);
    wclrtoeol(stdscr);
    for (int column = 0; column < grid_columns; ++column) {
      if (notice_row < kScreenRows)
        drawn[static_cast<size_t>(notice_row * kScreenColumns + column)] = -1;
    }
    if (cursor_row < grid_rows && cursor_column < grid_columns) {
      wmove(stdscr, cursor_row, cursor_column);
    } else {
      wmove(stdscr, notice_row,
            std::min(term_columns - 1, static_cast<int>(std::strlen(kSizeNotice))));
    }
  }
  wnoutrefresh(stdscr);
  doupdate();
  return OutputAlive();
}

void TerminalDisplay::State::WriteBack() {
  // After endwin the terminal shows its normal screen again: put the last picture there,
  // each row at its place, and the cursor where the model has it.
  if (!have_shown || move_to.empty()) return;
  const int fit_rows = std::min(kScreenRows, term_rows);
  const int fit_columns = std::min(kScreenColumns, term_columns);
  std::string out;
  for (int row = 0; row < fit_rows; ++row) {
    out += WithoutPadding(tiparm(move_to.c_str(), row, 0));
    out += clear_line;
    int last = fit_columns;
    while (last > 0 && (shown.At(last, row + 1) == ' ' || shown.At(last, row + 1) == 0)) --last;
    if (wraps_at_edge && row == term_rows - 1 && last == term_columns) --last;
    for (int column = 0; column < last; ++column) out += Glyph(shown.At(column + 1, row + 1));
  }
  if (term_rows > kScreenRows && !clear_below.empty()) {
    out += WithoutPadding(tiparm(move_to.c_str(), kScreenRows, 0));
    out += clear_below;
  }
  const int cursor_row = std::min(shown.CursorRow(), term_rows) - 1;
  const int cursor_column = std::min(shown.CursorColumn(), term_columns) - 1;
  out += WithoutPadding(tiparm(move_to.c_str(), cursor_row, cursor_column));
  std::fwrite(out.data(), 1, out.size(), tty);
  std::fflush(tty);
}

// Reads what the terminal has sent, without waiting. `failed` is set when the terminal is
// gone (end of file, or an error other than an interruption).
bool TerminalDisplay::State::ReadAvailable(bool* failed) {
  char buffer[4096];
  const ssize_t count = read(fd, buffer, sizeof buffer);
  last_input_check = std::chrono::steady_clock::now();
  input_checked = true;
  if (count > 0) {
    input.Add(std::string_view(buffer, static_cast<size_t>(count)), last_input_check);
    return true;
  }
  if (count == 0 || (errno != EINTR && errno != EAGAIN)) *failed = true;
  return false;
}

void TerminalDisplay::State::PumpInput() {
  for (;;) {
    pollfd poll_fd{fd, POLLIN, 0};
    if (poll(&poll_fd, 1, 0) <= 0 || (poll_fd.revents & POLLIN) == 0) break;
    bool failed = false;
    if (!ReadAvailable(&failed)) break;
  }
  input.Settle(std::chrono::steady_clock::now());
}

// The break of a signal or of a key, taken.
bool TerminalDisplay::State::BreakTaken() {
  const bool from_key = input.TakeBreak();
  const bool taken = break_pending || from_key;
  break_pending = false;
  return taken;
}

// Waits for the terminal's next bytes, or for a signal, or for the end of the escape delay
// when bytes are held (and then decides them), and reads what came. False when nothing was
// read; `failed` is set when the terminal is gone.
bool TerminalDisplay::State::WaitForInput(bool* failed) {
  const sigset_t handled = RecordedSignals();
  timespec timeout{};
  timespec* wait_for = nullptr;  // nothing held: wait as long as it takes
  if (const auto left = input.TimeLeft(std::chrono::steady_clock::now())) {
    if (*left <= std::chrono::steady_clock::duration::zero()) {
      input.Settle(std::chrono::steady_clock::now());
      return false;
    }
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(*left).count();
    timeout.tv_sec = static_cast<time_t>(nanoseconds / 1000000000);
    timeout.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
    wait_for = &timeout;
  }
  // Signals stay blocked from the flag test to the wait, and ppoll lets them in only while
  // it waits, so none can slip in between and leave the wait asleep.
  sigset_t before;
  sigprocmask(SIG_BLOCK, &handled, &before);
  if (AnySignalRecorded()) {
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return false;
  }
  pollfd poll_fd{fd, POLLIN, 0};
  const int ready = ppoll(&poll_fd, 1, wait_for, &before);
  const int wait_error = errno;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (ready < 0) {
    if (wait_error != EINTR) *failed = true;
    return false;
  }
  if (ready == 0) {  // the escape delay is over
    input.Settle(std::chrono::steady_clock::now());
    return false;
  }
  if ((poll_fd.revents & POLLIN) == 0) {  // hung up
    *failed = true;
    return false;
  }
  return ReadAvailable(failed);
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
  state->utf8 = ChooseUtf8Locale();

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
  state->input = KeyStream(escape_delay, &state->terminal_keys);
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
  // Eight-bit input exactly as typed: no stripping, no line-end translation.
  termios modes{};
  if (tcgetattr(state->fd, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    tcsetattr(state->fd, TCSANOW, &modes);
    def_prog_mode();
  }
  AddTerminfoKeys(&state->terminal_keys);
  state->move_to = Capability("cup");
  state->clear_line = WithoutPadding(Capability("el"));
  state->clear_below = WithoutPadding(Capability("ed"));
  state->wraps_at_edge = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
  state->term_rows = LINES;
  state->term_columns = COLS;
  state->active = true;

  state->signals.Install();
  state->fault_restore.Install(
      state->fd, state->saved_modes,
      WithoutPadding(Capability("rmcup")) + WithoutPadding(Capability("cnorm")) + "\r\n");
  return std::unique_ptr<TerminalDisplay>(new TerminalDisplay(std::move(state)));
}

bool TerminalDisplay::DrawsUnicode() const { return state_->utf8; }

bool TerminalDisplay::Show(const TextScreen& screen) {
  State& s = *state_;
  if (s.closed) return false;
  s.CheckSignals();
  if (!s.active) return true;  // handed over: the picture is drawn at TakeBack
  if (s.have_shown && screen.Version() == s.shown_version && !s.redraw_all) return true;
  s.shown = screen;
  s.shown_version = screen.Version();
  s.have_shown = true;
  return s.Draw();
}

KeyRead TerminalDisplay::ReadKey(KeyEvent* key) {
  State& s = *state_;
  for (;;) {
    if (s.closed) return KeyRead::kFailed;
    s.CheckSignals();
    if (s.BreakTaken()) return KeyRead::kBreak;
    if (s.input.HasKey()) {
      *key = s.input.TakeKey();
      return KeyRead::kKey;
    }
    bool failed = false;
    s.WaitForInput(&failed);
    if (failed) return KeyRead::kFailed;
  }
}

bool TerminalDisplay::KeyWaiting() {
  State& s = *state_;
  if (s.closed) return false;
  s.CheckSignals();
  s.PumpInput();
  // Bytes held for the escape delay are a key that has come (a lone Esc, an Esc before a key
  // of its own): they are waited on until they are decided, so a pause that discards what
  // is waiting discards them too.
  while (!s.input.HasKey() && s.input.Holding() && !s.break_pending) {
    bool failed = false;
    s.WaitForInput(&failed);
    if (failed || s.closed) return false;
    s.CheckSignals();
  }
  return s.input.HasKey();
}

void TerminalDisplay::FlushKeys() {
  State& s = *state_;
  if (s.closed) return;
  tcflush(s.fd, TCIFLUSH);
  s.input.Clear();
}

void TerminalDisplay::Beep() {
  if (state_->active) beep();
}

bool TerminalDisplay::TakeBreak() {
  State& s = *state_;
  if (s.closed) return false;
  s.CheckSignals();
  const auto now = std::chrono::steady_clock::now();
  if (!s.input_checked || s.input.Holding() || now - s.last_input_check >= kBreakCheckInterval) {
    s.last_input_check = now;
    s.input_checked = true;
    s.PumpInput();
  }
  return s.BreakTaken();
}

void TerminalDisplay::HandOver() {
  State& s = *state_;
  if (!s.active) return;
  def_prog_mode();
  endwin();
  s.fault_restore.SetScreenHeld(false);
  s.active = false;
  s.WriteBack();
}

void TerminalDisplay::TakeBack() {
  State& s = *state_;
  if (s.active || s.closed) return;
  s.CheckEnd();  // an end that came during the run: the terminal stays as it was handed over
  reset_prog_mode();
  s.fault_restore.SetScreenHeld(true);
  s.active = true;
  s.Resize();
  if (s.have_shown) s.Draw();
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
    s.WriteBack();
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
