// What changed since the issue before, on the web: the changes page (every added, dropped,
// turned and moved ticker, as the diff command lists them with --all) and the part of each
// ticker's page that shows the last issue's three percents beside this one's. Written through
// the HTML writer like every page of the site.
#pragma once

#include <string_view>

#include "tools/compute/forecast_changes.h"
#include "tools/compute/shown_forecasts.h"
#include "tools/web/html_writer.h"

namespace velt::tool {

// The issue before this one and this issue, as the web command compares them.
struct PreviousIssue {
  IssueForecasts old_issue;
  IssueForecasts new_issue;
  IssueChanges changes;  // every move listed
};

// The changes page, whole: `site_title` and `policy` as the other pages have them.
void AppendChangesPage(HtmlWriter& out, const PreviousIssue& previous, std::string_view site_title,
                       std::string_view policy);

// The index's link to the changes page, as a paragraph.
void AppendChangesLink(HtmlWriter& out, const PreviousIssue& previous);

// A ticker page's section of its percents in the last issue and in this one (`ticker`: its
// 6 bytes as stored).
void AppendLastIssueSection(HtmlWriter& out, const PreviousIssue& previous,
                            std::string_view ticker);

}  // namespace velt::tool
