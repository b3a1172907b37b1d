// The web edition written into its folder: one pass over the data file's records in key
// order, each ticker's page written from the top down as its records come (the next ticker
// looked up when a ticker begins, for the links at the top; the report looked up with the
// viewer's key) and its row of the index written beside it. Memory stays bounded whatever the
// issue: a page is held no longer than until 64 KiB of it are ready, and the chart keeps its
// newest weeks only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/files/folder_writer.h"
#include "platform/records/record_file.h"
#include "tools/web/web_changes_page.h"
#include "tools/web/web_index.h"

namespace velt::tool {

// The marker of a site written by the web command: the folder writer lists in it every file it
// wrote, and replaces an old site only as far as that list goes.
FolderMarker WebSiteMarker();

// The first pass: the issue's facts (tickers, whole and damaged records, the newest date).
// False with `error` when the file could not be read.
bool ReadIssueFacts(RecordFile& file, IssueFacts* facts, std::string* error);

// The second pass: the index and every ticker's page into `site` (begun), with `facts` from
// the first pass; with `last_issue` (null for none), the changes page too and each ticker's
// percents beside the last issue's. `progress` is told the records written so far. False
// with `error` ("cannot write NAME: reason", or a reading failure) at the first failure; the
// site is then left to be abandoned.
bool WriteWebSite(RecordFile& file, const IssueFacts& facts, const PreviousIssue* last_issue,
                  FolderWriter& site, const std::function<void(int64_t records)>& progress,
                  int64_t* pages, std::string* error);

}  // namespace velt::tool
