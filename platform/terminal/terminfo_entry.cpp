// The terminfo entry's reading: the string and flag capabilities through curses' terminfo calls,
// and the table of the PC keyboard's key capabilities.
#include "platform/terminal/terminfo_entry.h"

#include <curses.h>
#include <term.h>  // setupterm; its capability macros (lines, columns, ...) are not used here

namespace velt {

namespace {

// The terminfo key capabilities of the keys the PC keyboard has, each with its scan code.
struct TerminfoKey {
  const char* name;
  uint8_t scan;
};
constexpr TerminfoKey kTerminfoKeys[] = {
    {"kf1", scan::kF1},
    {"kf2", 0x3C},
    {"kf3", 0x3D},
    {"kf4", 0x3E},
    {"kf5", scan::kF5},
    {"kf6", 0x40},
    {"kf7", 0x41},
    {"kf8", 0x42},
    {"kf9", 0x43},
    {"kf10", scan::kF10},
    {"kf11", scan::kF11},
    {"kf12", scan::kF12},
    {"kcbt", scan::kShiftTab},  // the Linux console's is Esc Tab, xterm's CSI Z
    {"kcuu1", scan::kUp},
    {"kcud1", scan::kDown},
    {"kcub1", scan::kLeft},
    {"kcuf1", scan::kRight},
    {"khome", scan::kHome},
    {"kend", scan::kEnd},
    {"kpp", scan::kPageUp},
    {"knp", scan::kPageDown},
    {"kich1", scan::kInsert},
    {"kdch1", scan::kDelete},
    // The keypad without Num Lock: its corners and its centre.
    {"ka1", scan::kHome},
    {"ka3", scan::kPageUp},
    {"kb2", scan::kKeypadCenter},
    {"kc1", scan::kEnd},
    {"kc3", scan::kPageDown},
};

}  // namespace

std::string Capability(const char* name) {
  char* value = tigetstr(name);
  // curses answers (char*)-1 for a name that is not a string capability.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

std::string WithoutPadding(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
      size_t close = text.find('>', i);
      if (close != std::string_view::npos) {
        i = close;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string UnknownTypeMessage(const char* term, int fd) {
  int status = 0;
  if (setupterm(term, fd, &status) == OK) del_curterm(set_curterm(nullptr));
  return status == -1 ? "no terminal database was found"
                      : "the terminal type \"" + std::string(term) + "\" is not known";
}

bool CanPlaceCursor() { return !Capability("cup").empty() && tigetflag("hc") <= 0; }

void AddTerminfoKeys(KeySequences* keys) {
  for (const TerminfoKey& key : kTerminfoKeys) keys->Add(Capability(key.name), key.scan);
}

}  // namespace velt
