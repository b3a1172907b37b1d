// Tests of the web edition's texts: the code page 437 glyphs of the file's bytes, and the
// escaping for element text and attribute values, as a table of hostile texts (markup,
// quotes, references, controls, every kind of sequence that is not UTF-8, noncharacters);
// then every text of one and two bytes, whose escaped form must be UTF-8 without markup,
// controls or a reference the escaping did not write.
#include "tools/web/html_text.h"
#include "tests/support/html_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace velt::tool {
namespace {

constexpr char kBad[] = "\xef\xbf\xbd";  // U+FFFD

std::string Bad(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += kBad;
  return text;
}

TEST(ShownText, EachByteItsGlyph) {
  const std::pair<std::string_view, const char*> kCases[] = {
      {"ABC", "ABC"},
      {std::string_view("\0", 1), " "},  // a blank for 00h
      {"\x01\x02", "\u263a\u263b"},
      {"\x0a\x0d", "\u25d9\u266a"},  // line ends are glyphs on the screen
      {"\x1b", "\u2190"},
      {"\x7f", "\u2302"},
      {"\x80\x82", "\u00c7\u00e9"},
      {"\xc4\xdb", "\u2500\u2588"},
      {"\xff", "\u00a0"},
      {"<&\"'", "<&\"'"},  // shown as they are: escaping comes after
  };
  for (const auto& [bytes, shown] : kCases) EXPECT_EQ(ShownText(bytes), shown);
}

TEST(ShownTicker, TrailingBlanksGoAndABlankTickerHasAName) {
  const std::pair<std::string_view, const char*> kCases[] = {
      {"ABC   ", "ABC"},
      {" AB   ", " AB"},
      {"A B   ", "A B"},
      {"<b>   ", "<b>"},  // escaped where it is written, not here
      {"AB\x01   ", "AB\u263a"},
      {"      ", "(blank)"},
      {"", "(blank)"},
      {std::string_view("\0\0\0   ", 6), "(blank)"},
      {"\xff\xff    ", "(blank)"},
      {std::string_view("\0A    ", 6), " A"},
  };
  for (const auto& [ticker, shown] : kCases) EXPECT_EQ(ShownTicker(ticker), shown);
}

TEST(HtmlText, HostileTextsForElementsAndAttributes) {
  struct Case {
    std::string_view text;
    std::string element;
    std::string attribute;
  };
  const Case kCases[] = {
      {"ABC", "ABC", "ABC"},
      {"<script>", "&lt;script&gt;", "&lt;script&gt;"},
      {"</", "&lt;/", "&lt;/"},
      {"</title>", "&lt;/title&gt;", "&lt;/title&gt;"},
      {"<!--", "&lt;!--", "&lt;!--"},
      {"&amp;", "&amp;amp;", "&amp;amp;"},
      {"&#60;", "&amp;#60;", "&amp;#60;"},
      {"\"'", "\"'", "&quot;&#39;"},
      {"a=b c", "a=b c", "a=b c"},
      {"\t\n", "\t\n", "\t\n"},  // tab and line feed may stand
      {"\r", Bad(1), Bad(1)},    // a carriage return would be read as a line feed
      {std::string_view("\0", 1), Bad(1), Bad(1)},
      {"\x01\x1b\x0c", Bad(3), Bad(3)},
      {"\x7f", Bad(1), Bad(1)},
      {"\xc2\x80", Bad(1), Bad(1)},  // a C1 control: one code point
      {"\xc2\x9f", Bad(1), Bad(1)},
      {"\xc2\xa0", "\xc2\xa0", "\xc2\xa0"},                          // the first after them
      {"\xff\xfe", Bad(2), Bad(2)},                                  // never in UTF-8
      {"\x80", Bad(1), Bad(1)},                                      // a continuation alone
      {"\xc0\xaf", Bad(2), Bad(2)},                                  // overlong "/"
      {"\xe0\x80\xaf", Bad(3), Bad(3)},                              // overlong "/" in three
      {"\xed\xa0\x80", Bad(3), Bad(3)},                              // a surrogate
      {"\xf4\x90\x80\x80", Bad(4), Bad(4)},                          // beyond U+10FFFF
      {"\xf4\x8f\xbf\xbd", "\xf4\x8f\xbf\xbd", "\xf4\x8f\xbf\xbd"},  // U+10FFFD
      {"\xe2\x82", Bad(2), Bad(2)},                                  // cut short
      {"\xe2\x82<", Bad(2) + "&lt;", Bad(2) + "&lt;"},               // cut short before markup
      {"\xef\xbf\xbe", Bad(1), Bad(1)},                              // U+FFFE
      {"\xef\xb7\x90", Bad(1), Bad(1)},                              // U+FDD0
      {"\xef\xb7\xb0", "\xef\xb7\xb0", "\xef\xb7\xb0"},  // U+FDF0, after the noncharacters
      {"\xf0\x9f\xbf\xbf", Bad(1), Bad(1)},              // U+1FFFF
      {"\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e", "\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e",
       "\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e"},  // e acute, the euro, a clef
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(HtmlText(c.text), c.element);
    EXPECT_EQ(HtmlAttribute(c.text), c.attribute);
  }
}

// Whether `text` is UTF-8 in which every "&" begins one of the references the escaping writes,
// with no "<", ">" and no control but tab and line feed; and for an attribute no quote.
bool SafeOutput(const std::string& text, bool attribute) {
  for (size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == '<' || byte == '>') return false;
    if (byte < 0x20 && byte != '\t' && byte != '\n') return false;
    if (byte == 0x7f) return false;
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
    size_t length = byte < 0x80 ? 1 : byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc2 ? 2 : 0;
    if (length == 0 || at + length > text.size()) return false;
    if (byte == 0xc2 && static_cast<unsigned char>(text[at + 1]) < 0xa0) return false;  // C1
    for (size_t i = 1; i < length; ++i) {
      if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80) return false;
    }
    at += length;
  }
  return true;
}

TEST(HtmlText, EveryTextOfOneAndTwoBytesComesOutSafe) {
  for (int first = 0; first < 256; ++first) {
    for (int second = -1; second < 256; ++second) {
      std::string text(1, static_cast<char>(first));
      if (second >= 0) text += static_cast<char>(second);
      ASSERT_TRUE(SafeOutput(HtmlText(text), false)) << first << " " << second;
      ASSERT_TRUE(SafeOutput(HtmlAttribute(text), true)) << first << " " << second;
    }
  }
}

}  // namespace
}  // namespace velt::tool
