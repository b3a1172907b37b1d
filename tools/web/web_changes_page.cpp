// The changes page's markup and a ticker page's comparison with the last issue.
#include "tools/web/web_changes_page.h"

#include <string>

#include "store/forecast_figures.h"
#include "tools/output/progress_line.h"
#include "tools/web/html_text.h"
#include "tools/web/page_names.h"
#include "tools/web/web_page_frame.h"

namespace velt::tool {

namespace {

// "the issue of 930319", or "an issue of no date".
std::string IssueName(const std::string& date) {
  // Both results are noun phrases, because the callers set them inside sentences: after "What
  // changed since " in the title and the links, and after "From " and "to this one, " in the
  // summary.
  return date.empty() ? "an issue of no date" : "the issue of " + ShownText(date);
}

// Zero is a real percent, so a missing forecast needs a word of its own: Percent(true, 0) gives
// "0" and Percent(false, 0) gives "none". The number is ignored when in_issue is false.
std::string Percent(bool in_issue, int16_t percent) {
  return in_issue ? std::to_string(percent) : "none";
}

// One kind of change: its heading, and its table or a line saying there is none.
struct Kind {
  // The rows with this value make up the section.
  ForecastChange change;
  const char* id;       // the section's heading and table
  const char* heading;  // "Added"
  const char* about;    // what the kind is
  bool points;          // with the change in points
};
// The order here is the order of the sections and also the order in which AppendChangesPage
// expects the rows, grouped by kind. A group out of this order would not be reached when its
// kind's turn comes. Added and dropped tickers have percents on one side alone, hence no points.
constexpr Kind kKinds[] = {
    {ForecastChange::kAdded, "added", "Added", "A forecast in this issue, none in the last", false},
    {ForecastChange::kDropped, "dropped", "Dropped", "A forecast in the last issue, none in this",
     false},
    {ForecastChange::kTurned, "turned", "Turned",
     "A horizon's percent went from above zero to below it, or back", true},
    {ForecastChange::kMoved, "moved", "Moved",
     "A percent changed, by less than a turn; the biggest change in points first", true},
};

// Leaves the table body open for the rows; AppendChangesPage closes it. With three horizons the
// columns are the ticker, three pairs of percents and, if asked for, the points: 7 or 8.
void AppendHeadings(HtmlWriter& out, const PreviousIssue& previous, bool points) {
  out += "<thead><tr><th scope=\"col\">Ticker</th>";
  for (const Horizon& horizon : kHorizons) {
    // The old issue comes before the new one within each horizon, the order in which AppendRow
    // writes its cells.
    for (const std::string* date : {&previous.changes.old_date, &previous.changes.new_date}) {
      out += "<th scope=\"col\">";
      // Weeks 1 and 3 with the date 930319 give "1–3 wk % 930319".
      out.Text(std::to_string(horizon.first_week) + "\u2013" + std::to_string(horizon.last_week) +
               " wk % " + (date->empty() ? std::string("(no date)") : ShownText(*date)));
      out += "</th>";
    }
  }
  if (points) out += "<th scope=\"col\">Points</th>";
  out += "</tr></thead>\n<tbody>\n";
}

// The cells have no end tags; an HTML parser closes a cell at the next one or at the end of the
// row. `points` must be what AppendHeadings was given, or the cells and headings no longer line
// up.
void AppendRow(HtmlWriter& out, const PreviousIssue& previous, const ChangedTicker& row,
               bool points) {
  out += "<tr><th scope=row>";
  // Pages are made from the whole records of this issue, so the new issue decides whether there is
  // a page to link to. A dropped ticker can therefore stand here as plain text.
  const ShownForecast* now = FindShownForecast(previous.new_issue, row.Ticker());
  if (now != nullptr && now->whole) {
    out += "<a href=\"";
    out.Link(TickerPageName(row.Ticker()));
    out += "\">";
    out.Text(ShownTicker(row.Ticker()));
    out += "</a>";
  } else {
    out.Text(ShownTicker(row.Ticker()));  // the new issue has no page of it
  }
  // A row that is in the new issue alone, with percents 12, 5 and -3, reads none, 12, none, 5,
  // none, -3.
  for (size_t k = 0; k < kReportHorizons; ++k) {
    out += "<td>";
    out.Text(Percent(row.in_old, row.old_percent[k]));
    out += "<td>";
    out.Text(Percent(row.in_new, row.new_percent[k]));
  }
  if (points) {
    out += "<td>";
    out.Text(std::to_string(row.points));
  }
  out += "</tr>\n";
}

}  // namespace

// Writes the page from its start to the closing html tag. The page has no script, so
// SiteWriter::Begin hands it the ticker pages' policy.
void AppendChangesPage(HtmlWriter& out, const PreviousIssue& previous, std::string_view site_title,
                       std::string_view policy) {
  const IssueChanges& changes = previous.changes;
  const ChangeCounts& c = changes.counts;
  const std::string title = "What changed since " + IssueName(changes.old_date);
  AppendPageStart(out, title + " \u2014 " + std::string(site_title), policy);
  out += "<header>\n<nav aria-label=\"Site\"><ul>\n<li><a href=\"";
  out.Link(kIndexPageName);
  out += "\">All tickers</a></li>\n</ul></nav>\n</header>\n<main>\n<h1>";
  out.Text(title);
  out += "</h1>\n<p>";
  // These counts come from the comparison, while the section headings below count the rows. The
  // two agree because every move is listed in the rows. Unchanged tickers have a count here and no
  // section.
  out.Text("From " + IssueName(changes.old_date) + " to this one, " + IssueName(changes.new_date) +
           ": " + GroupedDigits(c.added) + " added, " + GroupedDigits(c.dropped) + " dropped, " +
           GroupedDigits(c.turned) + " turned, " + GroupedDigits(c.moved) + " moved, " +
           GroupedDigits(c.unchanged) +
           " unchanged. Each ticker's newest record is compared, the one the viewer shows, "
           "by the report's percents (damped and capped); a forecast counts when it is of "
           "its issue's newest date.");
  out += "</p>\n";
  // The first row not yet written, carried from kind to kind. With the rows added, added, turned,
  // Added takes 0 to 2, Dropped finds nothing at 2, Turned takes 2 to 3 and Moved finds nothing at
  // 3.
  size_t at = 0;
  for (const Kind& kind : kKinds) {
    // The end of the group is found before anything is written, because the heading states the
    // count.
    size_t end = at;
    while (end < changes.rows.size() && changes.rows[end].change == kind.change) ++end;
    out += "<section>\n<h2 id=\"";
    out.Attribute(std::string(kind.id) + "-heading");
    out += "\">";
    out.Text(std::string(kind.heading) + ": " + GroupedDigits(static_cast<int64_t>(end - at)) +
             (end - at == 1 ? " ticker" : " tickers"));
    out += "</h2>\n<p>";
    out.Text(std::string(kind.about) + ".");
    out += "</p>\n";
    // An empty kind keeps its heading, "0 tickers", and its sentence but gets no table, and `at`
    // stays where it is for the next kind.
    if (end > at) {
      out += "<div class=\"scroll\" role=\"region\" aria-labelledby=\"";
      out.Attribute(std::string(kind.id) + "-heading");
      out += "\" tabindex=\"0\">\n<table class=\"changes\" id=\"";
      out.Attribute(kind.id);
      out += "\" aria-labelledby=\"";
      out.Attribute(std::string(kind.id) + "-heading");
      out += "\">\n";
      AppendHeadings(out, previous, kind.points);
      for (; at < end; ++at) AppendRow(out, previous, changes.rows[at], kind.points);
      out += "</tbody>\n</table>\n</div>\n";
    }
    out += "</section>\n";
  }
  out += "</main>\n<footer>\n";
  AppendPublisherNotice(out);
  out += "</footer>\n</body>\n</html>\n";
}

// To be called only when there is a previous issue, as SiteWriter::Begin writes the linked page
// only then.
void AppendChangesLink(HtmlWriter& out, const PreviousIssue& previous) {
  out += "<p class=\"changes-link\"><a href=\"";
  out.Link(kChangesPageName);
  out += "\">";
  out.Text("What changed since " + IssueName(previous.changes.old_date));
  out += "</a></p>\n";
}

// Looks the ticker up in both issues and sets the percents side by side, one row for each horizon.
void AppendLastIssueSection(HtmlWriter& out, const PreviousIssue& previous,
                            std::string_view ticker) {
  const ShownForecast* old_side = FindShownForecast(previous.old_issue, ticker);
  const ShownForecast* new_side = FindShownForecast(previous.new_issue, ticker);
  // The null test must come first, since a ticker may be missing from either issue. One that is
  // found but not current counts as absent too, and its column reads "none".
  const bool in_old = old_side != nullptr && previous.old_issue.IsCurrent(*old_side);
  const bool in_new = new_side != nullptr && previous.new_issue.IsCurrent(*new_side);
  const std::string& old_date = previous.changes.old_date;
  const std::string& new_date = previous.changes.new_date;
  out +=
      "<section>\n<h2 id=\"last-heading\">Since the last issue</h2>\n"
      "<table id=\"last\" aria-labelledby=\"last-heading\">\n<thead><tr>"
      "<th scope=\"col\">Forecast percent</th><th scope=\"col\">";
  out.Text(old_date.empty() ? "Last issue" : ShownText(old_date));
  out += "</th><th scope=\"col\">";
  out.Text(new_date.empty() ? "This issue" : ShownText(new_date));
  out += "</th></tr></thead>\n<tbody>\n";
  for (size_t k = 0; k < kReportHorizons; ++k) {
    out += "<tr><th scope=row>";
    out.Text(std::string(kHorizons[k].weeks) + " weeks");
    out += "<td>";
    // The pointer may be null when in_old is false, so it is read only behind the test; the 0 is a
    // filler that Percent ignores.
    out.Text(Percent(in_old, in_old ? old_side->percent[k] : 0));
    out += "<td>";
    out.Text(Percent(in_new, in_new ? new_side->percent[k] : 0));
    out += "</tr>\n";
  }
  out += "</tbody>\n</table>\n<p><a href=\"";
  out.Link(kChangesPageName);
  out += "\">";
  out.Text("What changed since " + IssueName(old_date));
  out += "</a></p>\n</section>\n";
}

}  // namespace velt::tool
