// The query anchor: the least a curses program does to answer a typed ticker with a report
// screen. It shows the viewer's prompt on row 25, echoes the keys typed, and on Enter draws a
// report-shaped screen (the viewer's rows and columns, with numbers made from the ticker, so
// that each report changes the same cells as the viewer's), the prompt again, and waits for
// the next line. "!" and Enter end it. Usage: bench_min_curses_loop.
#include <curses.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr char kPrompt[] = " PLEASE ENTER TICKER SYMBOL, (OR ! TO QUIT): ";

constexpr const char* kHeaderRows[] = {
    " Veltrocaster(tm) FORECASTS WITH DIRECTION, PERCENT, MAGNITUDE, TARGET & TIME",
    " OVER (800 x 3=) 2,400 FORECASTS. SPECIAL INTRODUCTORY PRICE: US$24.00",
    " Copyright (C) 1993 by Brindlewick Market Letters, Inc.  All Rights Reserved.",
    " Always Use The Latest Weekly Forecasts For Greatest Profits & Safety.",
    " Call (503) 555-0142, 9:00 AM to 5:00 PM Pacific Time, to order new forecasts.",
    " To print the Screen, ready printer, (i.e. turn printer on and on-line)",
    " then keep the <Shift> key down, while you press the <Print Scrn> key.",
};

// A small generator seeded by the ticker: the same ticker gives the same report.
class Numbers {
 public:
  explicit Numbers(const std::string& ticker) {
    for (char c : ticker) state_ = (state_ ^ static_cast<uint8_t>(c)) * 1099511628211ULL;
  }
  int Below(int limit) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((state_ >> 33) % static_cast<uint64_t>(limit));
  }

 private:
  uint64_t state_ = 1469598103934665603ULL;
};

void Row(int row, const char* text) { mvaddstr(row - 1, 0, text); }

void DrawReport(const std::string& ticker) {
  Numbers numbers(ticker);
  erase();
  int row = 1;
  for (const char* text : kHeaderRows) Row(row++, text);
  Row(9, " ********************** SUMMARY OF TRADING ACTIVITY ***********************");
  char line[128];
  std::snprintf(line, sizeof line, " STOCK TICKER SYMBOL: %-6s   DATE OF FORECAST (YYMMDD): %d",
                ticker.c_str(), 930301 + numbers.Below(28));
  Row(11, line);
  const double last = numbers.Below(100000) / 1000.0;
  const double prev = numbers.Below(100000) / 1000.0;
  std::snprintf(line, sizeof line, " LAST:%8.3f   HIGH:%8.3f   LOW:%8.3f  PREV.CLOSE:%8.3f", last,
                last + numbers.Below(5000) / 1000.0, last - numbers.Below(5000) / 1000.0, prev);
  Row(13, line);
  std::snprintf(line, sizeof line, " NET CHANGE:%8.3f    VOLUME: %6d00", last - prev,
                numbers.Below(999999));
  Row(15, line);
  Row(17, " ********************** SUMMARY OF PRICE FORECASTS ************************");
  Row(19, " <==== 1 to 3 Weeks ====> <==== 2 to 6 Weeks ====> <==== 3 to 9 Weeks ====>");
  Row(21, " PERCENT $CHANGE $TARGET   PERCENT $CHANGE $TARGET  PERCENT $CHANGE $TARGET");
  std::string forecasts;
  for (int width : {8, 10, 9}) {
    const int percent = numbers.Below(81) - 40;
    const double change = last * percent / 100.0;
    std::snprintf(line, sizeof line, "%*d%8.1f%8.1f", width, percent, change, last + change);
    forecasts += line;
  }
  Row(23, forecasts.c_str());
  Row(25, kPrompt);
}

}  // namespace

int main() {
  FILE* tty = std::fopen("/dev/tty", "r+");
  if (tty == nullptr) return 1;
  SCREEN* screen = newterm(nullptr, tty, tty);
  if (screen == nullptr) return 1;
  set_term(screen);
  raw();
  noecho();
  nonl();
  Row(25, kPrompt);
  refresh();
  std::string typed;
  for (;;) {
    const int key = getch();
    if (key == ERR) break;
    if (key == '\r' || key == '\n') {
      if (typed == "!") break;
      std::string ticker;
      for (char c : typed) ticker += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
      DrawReport(ticker);
      typed.clear();
    } else if (key >= 0x20 && key < 0x7F && typed.size() < 126) {
      typed += static_cast<char>(key);
      addch(static_cast<chtype>(key));
    }
    refresh();
  }
  endwin();
  delscreen(screen);
  std::fclose(tty);
  return 0;
}
