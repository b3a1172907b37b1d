// The index's markup. The row's cells leave out their end tags (the row's end tag closes the
// last), which keeps the index of 6,000 tickers near three quarters of a megabyte.
#include "tools/web/web_index.h"

#include "app/product_settings.h"
#include "store/forecast_figures.h"
#include "tools/output/progress_line.h"
#include "tools/web/web_page_frame.h"

namespace velt::tool {

namespace {

// Writes the index in three steps that must be called in order: AppendIndexHead opens the table,
// AppendIndexRow adds a ticker, and AppendIndexTail closes the table and the page. Nothing is kept
// between the calls, so the caller may flush the buffer after a row. These headings and the cells
// of a row are matched by position alone, so a column has to be added or moved in both places.
constexpr const char* kHeadings[kIndexColumns] = {
    "Ticker",
    "Date",
    "Last",
    "Net change",
    "Volume",
    "1\u20133 wk %",
    "1\u20133 wk target",
    "2\u20136 wk %",
    "2\u20136 wk target",
    "3\u20139 wk %",
    "3\u20139 wk target",
    "Rank",
};

}  // namespace

// Plain text, not yet escaped: callers pass it through Text or AppendPageStart. Without a date it
// ends after "forecasts".
std::string SiteTitle(const IssueFacts& facts) {
  std::string title = std::string(settings::kProductName) + " forecasts";
  if (!facts.newest_date.empty()) title += ", the issue of " + facts.newest_date;
  return title;
}

void AppendIndexHead(HtmlWriter& out, const IssueFacts& facts, const SitePolicies& policies,
                     const PreviousIssue* last_issue) {
  AppendPageStart(out, SiteTitle(facts), policies.index, IndexStyleSheet());
  out += "<header>\n<h1>";
  out.Text(SiteTitle(facts));
  out += "</h1>\n<dl class=\"facts\">\n<dt>Newest forecast date (YYMMDD)</dt><dd>";
  out.Text(facts.newest_date.empty() ? "none" : facts.newest_date);
  out += "</dd>\n<dt>Tickers</dt><dd>";
  out.Text(GroupedDigits(facts.tickers));
  out += "</dd>\n<dt>Records</dt><dd>";
  out.Text(GroupedDigits(facts.records));
  if (facts.damaged > 0) {
    out.Text(" (and " + GroupedDigits(facts.damaged) +
             (facts.damaged == 1 ? " damaged record" : " damaged records") + " left out)");
  }
  out += "</dd>\n</dl>\n";
  if (last_issue != nullptr) AppendChangesLink(out, *last_issue);
  out += "</header>\n<main>\n";
  // The finder starts hidden and the script reveals it, so a reader without scripts does not see a
  // box that does nothing. The script finds the elements by these ids.
  out +=
      "<div class=\"finder\" id=\"finder\" hidden>\n"
      "<label for=\"find\">Find a ticker</label>\n"
      "<input id=\"find\" type=\"search\" autocomplete=\"off\" spellcheck=\"false\" "
      "aria-describedby=\"shown\">\n"
      "<p id=\"shown\" role=\"status\"></p>\n</div>\n"
      "<div class=\"scroll\" role=\"region\" aria-labelledby=\"tickers-caption\" tabindex=\"0\">\n"
      "<table id=\"tickers\">\n<caption id=\"tickers-caption\">Every ticker's newest forecast, "
      "as the viewer shows it, in ticker order; each ticker links to its page. Select a "
      "column's heading to sort by it (by Rank: the order of forecast-data top, the strongest "
      "1-to-3-week forecasts first), and again for the other "
      "way.</caption>\n<thead><tr>";
  for (const char* heading : kHeadings) {
    out += "<th scope=\"col\">";
    out.Text(heading);
    out += "</th>";
  }
  out += "</tr></thead>\n<tbody>\n";
}

void AppendIndexRow(HtmlWriter& out, const IndexRow& row) {
  out += "<tr><th scope=row><a href=\"";
  out.Link(row.page);
  out += "\">";
  out.Text(row.ticker);
  out += "</a>";
  // Without a report the cell's own text is dropped for "n/a", which the script takes as no number
  // and sorts last.
  const auto cell = [&](const std::string& text) {
    out += "<td>";
    out.Text(row.reported ? text : "n/a");
  };
  cell(row.date);
  cell(row.figures[kFigureLast]);
  cell(row.figures[kFigureNetChange]);
  cell(row.figures[kFigureVolume]);
  // Percent and target alternate as in kHeadings: ticker, date, three figures, three pairs and the
  // rank make 12 cells.
  for (size_t k = 0; k < kReportHorizons; ++k) {
    cell(row.figures[FigurePercent(k)]);
    cell(row.figures[FigureTarget(k)]);
  }
  cell(row.rank);
  out += "</tr>\n";
}

void AppendIndexTail(HtmlWriter& out) {
  out += "</tbody>\n</table>\n</div>\n</main>\n";
  out += "<footer>\n";
  AppendPublisherNotice(out);
  out += "</footer>\n";
  // The script runs as soon as it is parsed, so it must follow the table and the finder it looks
  // up.
  out += "<script>";
  out += IndexScript();
  out += "</script>\n</body>\n</html>\n";
}

}  // namespace velt::tool
