// Code page 437 glyphs, a strict UTF-8 reading and the references of HTML's special characters.
#include "tools/web/html_text.h"

#include <array>
#include <cstdint>

#include "platform/screen/cp437.h"

namespace velt::tool {

namespace {

constexpr char kReplacement[] = "\xef\xbf\xbd";  // U+FFFD

// The code point of the UTF-8 sequence at `text[at]` and its length; 0 when the sequence is
// not UTF-8 (the byte there then stands for itself alone).
size_t DecodeUtf8(std::string_view text, size_t at, char32_t* code_point) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  if (lead < 0x80) {
    *code_point = lead;
    return 1;
  }
  size_t length = 0;
  char32_t value = 0;
  char32_t least = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    value = lead & 0x1fu;
    least = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    value = lead & 0x0fu;
    least = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    value = lead & 0x07u;
    least = 0x10000;
  } else {
    return 0;  // a continuation byte, C0, C1 or F5 to FF: never a lead byte
  }
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xc0u) != 0x80u) return 0;
    value = (value << 6) | (byte(at + i) & 0x3fu);
  }
  if (value < least || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) return 0;
  *code_point = value;
  return length;
}

// Whether HTML lets the code point stand as text: not a control (but tab and line feed), not
// DEL or a C1 control, not a noncharacter.
bool AllowedInDocument(char32_t c) {
  if (c < 0x20) return c == '\t' || c == '\n';
  if (c >= 0x7f && c <= 0x9f) return false;
  if (c >= 0xfdd0 && c <= 0xfdef) return false;
  if ((c & 0xfffeu) == 0xfffeu) return false;  // U+FFFE, U+FFFF and their like in every plane
  return true;
}

// Which bytes stand for themselves in element text (1) and in an attribute value (2):
// printable ASCII but the characters that are escaped, and tab and line feed.
constexpr std::array<uint8_t, 256> kPlainBytes = [] {
  std::array<uint8_t, 256> plain{};
  for (int byte = 0x20; byte < 0x7f; ++byte) plain[static_cast<size_t>(byte)] = 1 | 2;
  plain['\t'] = plain['\n'] = 1 | 2;
  plain['&'] = plain['<'] = plain['>'] = 0;
  plain['"'] = plain['\''] = 1;
  return plain;
}();

void Append(std::string& out, std::string_view text, bool attribute) {
  out.reserve(out.size() + text.size());
  for (size_t at = 0; at < text.size();) {
    // A run of plain bytes at once: most of every page.
    const uint8_t place = attribute ? 2 : 1;
    size_t end = at;
    while (end < text.size() && (kPlainBytes[static_cast<uint8_t>(text[end])] & place) != 0) ++end;
    out.append(text, at, end - at);
    if (end == text.size()) break;
    at = end;
    char32_t c = 0;
    const size_t length = DecodeUtf8(text, at, &c);
    if (length == 0 || !AllowedInDocument(c)) {
      out += kReplacement;
      at += length == 0 ? 1 : length;
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.append(text, at, length);
    }
    at += length;
  }
}

}  // namespace

std::string ShownText(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char byte : bytes) text += Cp437ToUtf8(static_cast<uint8_t>(byte));
  return text;
}

std::string ShownTicker(std::string_view ticker) {
  const size_t end = ticker.find_last_not_of(' ');
  ticker = end == std::string_view::npos ? std::string_view() : ticker.substr(0, end + 1);
  // 00h, 20h and FFh show as blanks.
  if (ticker.find_first_not_of(std::string_view(" \0\xff", 3)) == std::string_view::npos) {
    return "(blank)";
  }
  return ShownText(ticker);
}

void AppendHtmlText(std::string& out, std::string_view text) { Append(out, text, false); }

void AppendHtmlAttribute(std::string& out, std::string_view text) { Append(out, text, true); }

}  // namespace velt::tool
