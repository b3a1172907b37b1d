// One ticker's page of the web edition, written from the top down as the ticker's records come
// (so that a ticker of any number of records costs no memory): the head with the links to the
// index and to the previous and next tickers, the report as the viewer draws it, the table of
// every record oldest first with the figures of history --wide, the chart, the links again.
#pragma once

#include <string>
#include <string_view>

#include "tools/compute/record_figures.h"
#include "tools/web/html_writer.h"
#include "tools/web/web_changes_page.h"

namespace velt::tool {

// A link to another ticker's page; an empty `page` is no link (the first or last ticker).
struct TickerLink {
  std::string page;    // TickerPageName
  std::string ticker;  // ShownTicker
};

// What the viewer shows for the ticker, in the report's place.
enum class ReportShown {
  kReport,    // `text` is the report's 24 rows
  kNotFound,  // `text` is the not-found screen's lines
  kNothing,   // the look-up gave a status and the viewer shows nothing; `text` says which
};

// From the document's start to the table's first row. With `last_issue` (web --previous), the
// percents of the ticker field `field` (its 6 bytes as stored) in the last issue and in this
// one stand after the report.
void AppendTickerPageHead(HtmlWriter& out, std::string_view ticker, std::string_view site_title,
                          const TickerLink& previous, const TickerLink& next,
                          std::string_view policy, ReportShown shown, std::string_view text,
                          const PreviousIssue* last_issue, std::string_view field);

// One record: its date (as shown) and figures.
void AppendRecordRow(HtmlWriter& out, std::string_view date, const FigureTexts& figures);

// From the table's end to the chart's section, which the chart's figure follows: the count of
// records and their first and last dates (as shown), as the history command gives them.
void AppendRecordsEnd(HtmlWriter& out, int64_t records, std::string_view first_date,
                      std::string_view last_date);

// After the chart: the links again and the document's end.
void AppendTickerPageEnd(HtmlWriter& out, const TickerLink& previous, const TickerLink& next);

}  // namespace velt::tool
