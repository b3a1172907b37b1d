// The one way a page of the web edition is written. Markup comes only from the program's own
// string literals (a Markup is made from nothing else); every other text goes in through the
// escape of the place it stands in: element text, an attribute's value, or a link. There is
// no call that takes a std::string as markup, so a page cannot forget to escape a text of the
// data file: `html += row.ticker` does not compile.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velt::tool {

namespace detail {
// Never defined as constexpr: a Markup made from anything but a literal or a constexpr array
// calls it at compile time, which the compiler refuses.
void MarkupIsAStringLiteral();
}  // namespace detail

// A piece of markup of the program: a string literal (or a constexpr character array). The
// constructor runs at compile time and reads the array's last byte, which only a literal's or
// a constexpr array's allows.
class Markup {
 public:
  template <size_t N>
  consteval Markup(const char (&text)[N])  // implicit: a literal is markup as it stands
      : text_(text, N - 1) {
    if (text[N - 1] != '\0') detail::MarkupIsAStringLiteral();
  }
  constexpr std::string_view View() const { return text_; }

 private:
  std::string_view text_;
};

// Appends to a page's text. Holds the text by reference; the owner writes it out.
class HtmlWriter {
 public:
  explicit HtmlWriter(std::string& page) : page_(&page) {}

  // The program's markup, as it stands.
  HtmlWriter& operator+=(Markup markup) {
    page_->append(markup.View());
    return *this;
  }
  // `text` as element text (also of <title>, <pre> and SVG's <text>): AppendHtmlText.
  void Text(std::string_view text);
  // `text` as the value of an attribute in double quotes: AppendHtmlAttribute.
  void Attribute(std::string_view text);
  // `name`, a file of the site's own folder, as a link in an attribute in double quotes: every
  // byte but ASCII letters, digits and "-._~" as "%" and two hex digits, so that no text can
  // name a scheme (its ":" is escaped) or another folder ("/" is), leave the attribute or be
  // read as a character reference. The site's page names (TickerPageName) need no escape.
  void Link(std::string_view name);

 private:
  std::string* page_;
};

}  // namespace velt::tool
