// A small program for the terminal's end-to-end tests: takes the terminal through the real
// display and console writer, writes a title row, then one row per key read, its code in hex
// ("00 48" for an extended key). "q" ends it with exit code 0; Ctrl-C ends it as the break
// does everywhere (^C, exit code 255). "h" runs the shell command in KEY_ECHO_CHILD, if set,
// with the terminal handed over to it. "k" aborts (SIGABRT) and "s" raises SIGSEGV, as a
// crash would. "g" writes a row of glyphs at the edges of printable ASCII (1Fh, 20h, 7Eh, 7Fh,
// 80h) between two marks. No terminal: runtime error 102 on standard error.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/screen/text_screen.h"
#include "platform/signals/exit_hooks.h"
#include "platform/terminal/terminal_display.h"
#include "support/console_writer.h"

int main() {
  velt::ExitHooks hooks;
  std::string error;
  std::unique_ptr<velt::TerminalDisplay> display = velt::TerminalDisplay::Open(hooks, &error);
  if (!display) {
    std::fprintf(stderr, "Runtime error %d at terminal open.\n", velt::kRuntimeErrorNoConsole);
    std::fprintf(stderr, "(%s)\n", error.c_str());
    return velt::kRuntimeErrorNoConsole;
  }
  velt::TerminalDisplay* terminal = display.get();
  hooks.Install([terminal] { terminal->Close(); });

  velt::TextScreen screen;
  velt::ConsoleWriter console(screen, *display, hooks);
  console.ClearScreen();
  // The title holds two box lines (code page 437 C4h) to show how glyphs are drawn.
  console.WriteText("Key echo \xC4\xC4 press keys, q ends");
  console.EndLine();
  for (;;) {
    const uint8_t code = console.ReadKeyCode();
    char text[8];
    if (code == 0) {
      std::snprintf(text, sizeof text, "00 %02X", console.ReadKeyCode());
    } else {
      std::snprintf(text, sizeof text, "%02X", code);
    }
    console.WriteText(text);
    console.EndLine();
    if (code == 'q') break;
    if (code == 'g') {
      console.WriteText("G:\x1F\x20\x7E\x7F\x80:G");
      console.EndLine();
    }
    if (code == 'k' || code == 's') console.Flush();  // the echo in view before the end
    if (code == 'k') std::abort();
    if (code == 's') std::raise(SIGSEGV);
    const char* child = std::getenv("KEY_ECHO_CHILD");
    if (code == 'h' && child != nullptr) {
      console.Flush();
      terminal->HandOver();
      const int status = std::system(child);
      terminal->TakeBack();
      if (status != 0) console.WriteText("child failed");
    }
  }
  console.Flush();
  hooks.End(0);
}
