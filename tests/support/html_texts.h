// For tests: a text escaped as element text or as an attribute value, returned.
#pragma once

#include <string>
#include <string_view>

#include "tools/web/html_text.h"

namespace velt::tool {

inline std::string HtmlText(std::string_view text) {
  std::string out;
  AppendHtmlText(out, text);
  return out;
}

inline std::string HtmlAttribute(std::string_view text) {
  std::string out;
  AppendHtmlAttribute(out, text);
  return out;
}

}  // namespace velt::tool
