// A ticker given on the command line, read as the viewer's prompt reads what is typed: its
// bytes go through the terminal's key decoder, and each key that the prompt's line editor
// puts in the line (a character of code 20h and above, code page 437) is kept. So `ÄBC`
// looks up the ticker the viewer finds for ÄBC typed at its prompt.
#pragma once

#include <string>
#include <string_view>

namespace velt::tool {

// The code page 437 characters that typing `utf8` at the viewer's prompt puts in its line:
// a character that code page 437 cannot show, a control character and a byte outside valid
// UTF-8 give none, as they give none at the prompt.
std::string TypedText(std::string_view utf8);

}  // namespace velt::tool
