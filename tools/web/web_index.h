// The web edition's index page, written in three parts so that its rows can be written one
// ticker at a time: the head (the issue's facts, the finder, the table's headings), one row
// for each ticker (its newest record as the viewer shows it, and a link to its page), and the
// tail (the page's script). Complete and in ticker order without the script.
#pragma once

#include <cstdint>
#include <string>

#include "tools/compute/record_figures.h"
#include "tools/web/html_writer.h"
#include "tools/web/web_assets.h"
#include "tools/web/web_changes_page.h"

namespace velt::tool {

// What the index tells of the issue.
struct IssueFacts {
  std::string newest_date;   // the greatest forecast date, as shown; empty: no record
  std::string newest_bytes;  // the same as stored, for comparing
  int64_t tickers = 0;
  int64_t records = 0;  // whole records
  int64_t damaged = 0;  // records left out
};

struct IndexRow {
  std::string ticker;  // ShownTicker
  std::string page;    // TickerPageName
  // Whether the viewer shows a report for the ticker; without one the figures are "n/a".
  bool reported = false;
  std::string date;  // the report's forecast date, as the report writes it
  FigureTexts figures;
  std::string rank;  // the rank column's figure
};

// The number of the table's columns, the ticker's first (sorted by ticker order).
inline constexpr int kIndexColumns = 12;

// With `last_issue` (web --previous), a link to the changes page follows the facts.
void AppendIndexHead(HtmlWriter& out, const IssueFacts& facts, const SitePolicies& policies,
                     const PreviousIssue* last_issue);
void AppendIndexRow(HtmlWriter& out, const IndexRow& row);
void AppendIndexTail(HtmlWriter& out);

// The <title> and <h1> of the site, with the issue's date when it has one.
std::string SiteTitle(const IssueFacts& facts);

}  // namespace velt::tool
