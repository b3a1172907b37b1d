// The web edition's own style sheet and the index's script, fixed texts of the program that
// every page carries inline (no file is fetched), and the Content-Security-Policy that allows
// exactly them by their SHA-256 digests and nothing else: no other script or style, no
// image, font, frame or connection, no form, no base. The policy stands in a <meta> element
// as the page's first instruction after its character set.
#pragma once

#include <string>

#include "tools/web/html_writer.h"

namespace velt::tool {

// The style sheet of every page, screen and print: one ticker's page prints on one sheet.
Markup SiteStyleSheet();

// The index's own style sheet, after the site's: the table of tickers as rows of a grid that
// the browser lays out only in view, the finder, and each ticker as a card on a phone.
Markup IndexStyleSheet();

// The index's script: sorting by a click on a column heading, the finder box. It reads the
// table the page holds and changes only its order and which rows are shown.
Markup IndexScript();

// The policies, made once and handed to the page writers.
struct SitePolicies {
  std::string index;   // both style sheets' and the script's digests
  std::string ticker;  // the site's style sheet's only: a ticker's page runs no script
};
SitePolicies MakeSitePolicies();

}  // namespace velt::tool
