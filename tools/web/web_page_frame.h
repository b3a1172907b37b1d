// What every page of the web edition begins and ends with: the document type, the language,
// the character set, the policy, the title, the page's own style sheet, and the footer that
// names the publisher as the notices do.
#pragma once

#include <string_view>

#include "tools/web/html_writer.h"

namespace velt::tool {

// From "<!DOCTYPE html>" to the opening <body>: `title` (escaped here), `policy` (one of
// SitePolicies, a fixed text of the program) and the style sheet.
// `page_style`, when not empty, is a style sheet of the page's own after the site's.
void AppendPageStart(HtmlWriter& out, std::string_view title, std::string_view policy,
                     Markup page_style = "");

// The publisher's notice for the footer, as a paragraph: the rights notice and where to order
// the forecasts.
void AppendPublisherNotice(HtmlWriter& out);

}  // namespace velt::tool
