// A ticker page's markup.
#include "tools/web/web_ticker_page.h"

#include "store/forecast_figures.h"
#include "tools/web/page_names.h"
#include "tools/web/web_page_frame.h"

namespace velt::tool {

namespace {

// Column headings in the order of the cells: the date first, then one for each figure.
// AppendRecordRow writes figures in FigureTexts order without looking here, so a change to that
// order must be made here too. The array's size rejects a surplus heading, but a missing one would
// leave a null pointer for the heading loop.
constexpr const char* kRecordHeadings[1 + kFigureCount] = {
    "Date",
    "Last",
    "High",
    "Low",
    "Net change",
    "Volume",
    "1\u20133 wk %",
    "1\u20133 wk $ change",
    "1\u20133 wk target",
    "2\u20136 wk %",
    "2\u20136 wk $ change",
    "2\u20136 wk target",
    "3\u20139 wk %",
    "3\u20139 wk $ change",
    "3\u20139 wk target",
};

// Called twice per page, so `label` must differ between the calls for a screen reader to tell the
// two landmarks apart.
void AppendLinks(HtmlWriter& out, std::string_view label, const TickerLink& previous,
                 const TickerLink& next) {
  out += "<nav aria-label=\"";
  out.Attribute(label);
  out += "\"><ul>\n<li><a href=\"";
  out.Link(kIndexPageName);
  out += "\">All tickers</a></li>\n";
  const auto link = [&](const TickerLink& to, Markup rel, Markup word) {
    out += "<li>";
    // The item stays without a link, so the first ticker's list reads "Previous: none" and still
    // has three entries.
    if (to.page.empty()) {
      out += word;
      out += ": none</li>\n";
      return;
    }
    out += "<a href=\"";
    out.Link(to.page);
    out += "\" rel=\"";
    out += rel;
    out += "\">";
    out += word;
    out += ": <span class=\"ticker\">";
    out.Text(to.ticker);
    out += "</span></a></li>\n";
  };
  link(previous, "prev", "Previous");
  link(next, "next", "Next");
  out += "</ul></nav>\n";
}

}  // namespace

// Leaves main, a section, the scroll box, the table and its tbody open. AppendRecordRow must
// follow for the rows, then AppendRecordsEnd, the chart and AppendTickerPageEnd, or the tags don't
// balance.
void AppendTickerPageHead(HtmlWriter& out, std::string_view ticker, std::string_view site_title,
                          const TickerLink& previous, const TickerLink& next,
                          std::string_view policy, ReportShown shown, std::string_view text,
                          const PreviousIssue* last_issue, std::string_view field) {
  AppendPageStart(out, std::string(ticker) + " \u2014 " + std::string(site_title), policy);
  out += "<header>\n";
  AppendLinks(out, "Tickers", previous, next);
  out += "</header>\n<main>\n<h1 class=\"ticker\">";
  out.Text(ticker);
  out +=
      "</h1>\n<section>\n<h2 id=\"report-heading\">The "
      "report, as the viewer shows it</h2>\n";
  // Only a status becomes a paragraph; the report and the not-found screen both depend on their
  // line breaks and share the pre below.
  if (shown == ReportShown::kNothing) {
    out += "<p>";
    out.Text(text);
    out += "</p>\n";
  } else {
    // The line end after <pre> is dropped by the parser, so the report's empty first row
    // stays a row.
    out +=
        "<div class=\"scroll\" role=\"region\" aria-labelledby=\"report-heading\" "
        "tabindex=\"0\">\n<pre class=\"screen\" id=\"report\">\n";
    out.Text(text);
    out += "</pre>\n</div>\n";
  }
  out += "</section>\n";
  if (last_issue != nullptr) AppendLastIssueSection(out, *last_issue, field);
  out +=
      "<section>\n<h2 id=\"records-heading\">Every record, oldest first</h2>\n"
      "<div class=\"scroll\" role=\"region\" aria-labelledby=\"records-caption\" "
      "tabindex=\"0\">\n<table id=\"records\">\n<caption id=\"records-caption\">";
  out.Text(std::string(ticker) +
           ": every record in the file, oldest first, with the figures of the "
           "report (damped and capped)");
  out += "</caption>\n<thead><tr>";
  for (const char* heading : kRecordHeadings) {
    out += "<th scope=\"col\">";
    out.Text(heading);
    out += "</th>";
  }
  out += "</tr></thead>\n<tbody>\n";
}

// The th and td end tags are left out, as HTML allows: the next cell or the row's end closes each.
void AppendRecordRow(HtmlWriter& out, std::string_view date, const FigureTexts& figures) {
  out += "<tr><th scope=row>";
  out.Text(date);
  for (const std::string& figure : figures) {
    out += "<td>";
    out.Text(figure);
  }
  out += "</tr>\n";
}

// Closes the head's table, scroll box and section, then opens the chart's section and leaves it
// open for AppendTickerPageEnd.
void AppendRecordsEnd(HtmlWriter& out, int64_t records, std::string_view first_date,
                      std::string_view last_date) {
  out += "</tbody>\n</table>\n</div>\n<p id=\"records-count\">";
  std::string text = std::to_string(records) + (records == 1 ? " record, " : " records, ") +
                     std::string(first_date);
  // One record gives "1 record, DATE"; three give "3 records, FIRST to LAST".
  if (records != 1) text += " to " + std::string(last_date);
  out.Text(text);
  out +=
      "</p>\n</section>\n<section>\n<h2 id=\"chart-heading\">The last price and the targets, "
      "week by week</h2>\n";
}

// The first tag closes the chart section that AppendRecordsEnd opened, and the next closes the
// head's main.
void AppendTickerPageEnd(HtmlWriter& out, const TickerLink& previous, const TickerLink& next) {
  out += "</section>\n</main>\n<footer>\n";
  AppendLinks(out, "Tickers, again", previous, next);
  AppendPublisherNotice(out);
  out += "</footer>\n";
  out += "</body>\n</html>\n";
}

}  // namespace velt::tool
