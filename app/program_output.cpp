// An outside program's output on the viewer's screen: line feeds and tabs here, the other
// control characters by the console writer's own rules.
#include "app/program_output.h"

namespace velt {

void WriteProgramOutput(ConsoleWriter& console, std::string_view output) {
  static constexpr std::string_view kBlanks = "        ";
  while (!output.empty()) {
    const size_t stop = output.find_first_of("\n\t");
    console.WriteText(output.substr(0, stop), 0);
    if (stop == std::string_view::npos) break;
    if (output[stop] == '\n') {
      console.EndLine();
    } else {
      const int column = console.Screen().CursorColumn();
      const int blanks = kTabWidth - (column - 1) % kTabWidth;
      console.WriteText(kBlanks.substr(0, static_cast<size_t>(blanks)), 0);
    }
    output.remove_prefix(stop + 1);
  }
}

}  // namespace velt
