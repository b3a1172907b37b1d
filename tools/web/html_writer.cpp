// The page writer's three escapes: element text and attribute values by html_text, links by
// percent-encoding.
#include "tools/web/html_writer.h"

#include "tools/web/html_text.h"

namespace velt::tool {

void HtmlWriter::Text(std::string_view text) { AppendHtmlText(*page_, text); }

void HtmlWriter::Attribute(std::string_view text) { AppendHtmlAttribute(*page_, text); }

void HtmlWriter::Link(std::string_view name) {
  constexpr char kHex[] = "0123456789ABCDEF";
  page_->reserve(page_->size() + name.size());
  for (const char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      *page_ += c;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    *page_ += '%';
    *page_ += kHex[byte >> 4];
    *page_ += kHex[byte & 0x0f];
  }
}

}  // namespace velt::tool
