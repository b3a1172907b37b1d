// Typed text through the viewer's own key decoder, kept as its line editor keeps keys.
#include "tools/input/typed_text.h"

#include "platform/keys/key_decoder.h"

namespace velt::tool {

namespace {

// The line editor's rule: a key of this code and above is a character put in the line.
constexpr uint8_t kFirstLineCharacter = 0x20;

}  // namespace

std::string TypedText(std::string_view utf8) {
  std::string line;
  while (!utf8.empty()) {
    const DecodeResult result = DecodeKey(utf8, false);
    if (result.status == DecodeStatus::kFound && result.input == DecodedInput::kKey &&
        result.key.code >= kFirstLineCharacter) {
      line += static_cast<char>(result.key.code);
    }
    utf8.remove_prefix(result.used > 0 ? result.used : 1);
  }
  return line;
}

}  // namespace velt::tool
