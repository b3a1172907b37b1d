// Fuzz target: the web edition's texts on arbitrary bytes. The element-text and attribute
// escapes of the bytes (and of their code page 437 glyphs) must be UTF-8 with no "<" or ">",
// no control but tab and line feed, no C1 control, every "&" one of the escapes' own
// references, and no quote in an attribute; and the first two 6-byte fields, taken as
// tickers, share a page name only when they are one ticker (trailing blanks aside), each name
// only a-z, 0-9 and "_" before ".html".
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/support/html_texts.h"
#include "tools/web/html_text.h"
#include "tools/web/page_names.h"

namespace {

bool Safe(const std::string& text, bool attribute) {
  for (size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == '<' || byte == '>' || byte == 0x7f) return false;
    if (byte < 0x20 && byte != '\t' && byte != '\n') return false;
    if (attribute && (byte == '"' || byte == '\'')) return false;
    if (byte == '&') {
      bool known = false;
      for (const std::string_view reference : {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"}) {
        if (std::string_view(text).substr(at).starts_with(reference)) {
          at += reference.size();
          known = true;
          break;
        }
      }
      if (!known) return false;
      continue;
    }
    const size_t length = byte < 0x80    ? 1
                          : byte >= 0xf0 ? 4
                          : byte >= 0xe0 ? 3
                          : byte >= 0xc2 ? 2
                                         : 0;
    if (length == 0 || at + length > text.size() || byte > 0xf4) return false;
    if (byte == 0xc2 && static_cast<unsigned char>(text[at + 1]) < 0xa0) return false;
    for (size_t i = 1; i < length; ++i) {
      if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80) return false;
    }
    at += length;
  }
  return true;
}

std::string_view Trimmed(std::string_view ticker) {
  const size_t end = ticker.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : ticker.substr(0, end + 1);
}

bool PlainName(const std::string& name) {
  if (!name.ends_with(".html") || name.size() == 5 || name.size() > 24) return false;
  return name.substr(0, name.size() - 5)
             .find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string shown = velt::tool::ShownText(bytes);
  for (const std::string_view text : {bytes, std::string_view(shown)}) {
    if (!Safe(velt::tool::HtmlText(text), false)) std::abort();
    if (!Safe(velt::tool::HtmlAttribute(text), true)) std::abort();
  }
  if (size >= 12) {
    const std::string_view first = bytes.substr(0, 6);
    const std::string_view second = bytes.substr(6, 6);
    const std::string a = velt::tool::TickerPageName(first);
    const std::string b = velt::tool::TickerPageName(second);
    if (!PlainName(a) || !PlainName(b)) std::abort();
    if ((a == b) != (Trimmed(first) == Trimmed(second))) std::abort();
  }
  return 0;
}
