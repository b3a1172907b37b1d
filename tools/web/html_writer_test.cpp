// Tests of the page writer: markup goes out as written, each outside text through the escape
// of its place, and a link's bytes percent-encoded on both sides of every plain range. That a
// std::string cannot go out as markup is tested by compiling (tests/html_markup_test.sh).
#include "tools/web/html_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace velt::tool {
namespace {

// The writer takes no outside text as markup; what a page may write is a literal.
static_assert(std::is_constructible_v<Markup, const char (&)[4]>);
static_assert(!std::is_constructible_v<Markup, std::string>);
static_assert(!std::is_constructible_v<Markup, std::string_view>);
static_assert(!std::is_constructible_v<Markup, const char*>);
static_assert(!std::is_constructible_v<Markup, char>);

std::string Written(void (*write)(HtmlWriter&)) {
  std::string page = "[";
  HtmlWriter html(page);
  write(html);
  return page;
}

TEST(HtmlWriter, MarkupGoesOutAsWrittenAndTextsEscapedForTheirPlace) {
  EXPECT_EQ(Written([](HtmlWriter& h) { h += "<p class=\"a\">&amp;"; }), "[<p class=\"a\">&amp;");
  EXPECT_EQ(Written([](HtmlWriter& h) { h.Text("<b>\"x\"&'"); }), "[&lt;b&gt;\"x\"&amp;'");
  EXPECT_EQ(Written([](HtmlWriter& h) { h.Attribute("<b>\"x\"&'"); }),
            "[&lt;b&gt;&quot;x&quot;&amp;&#39;");
  EXPECT_EQ(Written([](HtmlWriter& h) {
              h += "<a href=\"";
              h.Link("abc.html");
              h += "\">";
              h.Text("ABC");
              h += "</a>";
            }),
            "[<a href=\"abc.html\">ABC</a>");
}

TEST(HtmlWriter, LinkKeepsLettersDigitsAndFourMarksAndEncodesEveryOtherByte) {
  const struct {
    std::string name;
    const char* link;
  } kCases[] = {
      {"_61_62.html", "_61_62.html"},
      {"-._~", "-._~"},
      // Each plain range and the byte on either side of it.
      {"/09:", "%2F09%3A"},
      {"@AZ[", "%40AZ%5B"},
      {"`az{", "%60az%7B"},
      // What could leave the folder, name a scheme, end the attribute or start a reference.
      {"../x", "..%2Fx"},
      {"javascript:x", "javascript%3Ax"},
      {"\"'<>& %", "%22%27%3C%3E%26%20%25"},
      {std::string("\x00\x7f\x80\xff", 4), "%00%7F%80%FF"},
      {"", ""},
  };
  for (const auto& c : kCases) {
    std::string page;
    HtmlWriter html(page);
    html.Link(c.name);
    EXPECT_EQ(page, c.link) << c.name;
  }
}

}  // namespace
}  // namespace velt::tool
