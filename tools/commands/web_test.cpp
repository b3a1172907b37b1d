// Tests of the web command on the hand-made issue and on hostile ones written with the record
// writer: the files of the site and their names, the index's facts, rows and links, a page's
// report (the report command's text, escaped), its rows, its neighbours' links, the policy
// that names the digests of the page's own style and script; damaged records left out; the
// targets refused (a folder the command did not write, empty or not, files, special files,
// symlinks, the data file's own folder, standard output) and left as they were; a site
// holding what the command did not write, or the data file under any name, refused and left
// byte for byte; the folder named with slashes to spare, and with dots refused; a site
// written again in place of the old one; and a write that fails leaving the old site whole.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "platform/files/temporary_cleanup.h"
#include "platform/files/write_target.h"
#include "tests/support/file_bytes.h"
#include "tests/support/forked_child.h"
#include "tests/support/hand_issue.h"
#include "tests/support/html_texts.h"
#include "tests/support/record_file_maker.h"
#include "tests/support/sample_records.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_folder.h"
#include "tools/compute/sample_issue.h"
#include "tools/formats/text_records.h"
#include "tools/web/html_text.h"
#include "tools/web/page_names.h"
#include "tools/web/sha256.h"
#include "tools/web/web_assets.h"

namespace velt::tool {
namespace {

namespace fs = std::filesystem;
using velt::testing::FolderEntries;

std::string Read(const std::string& path) {
  std::string bytes, error;
  EXPECT_TRUE(ReadWholeFile(path, &bytes, &error)) << error;
  return bytes;
}

// The text between the first `open` after `from` and the next `close`.
std::string Between(const std::string& text, const std::string& open, const std::string& close,
                    size_t from = 0) {
  const size_t start = text.find(open, from);
  if (start == std::string::npos) return "(no " + open + ")";
  const size_t end = text.find(close, start + open.size());
  return text.substr(start + open.size(), end - start - open.size());
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// A data file of `records` (each 96 bytes) written with the record writer.
void WriteIssue(const std::string& path, const std::vector<std::string>& records) {
  std::vector<std::string_view> views(records.begin(), records.end());
  std::string detail;
  ASSERT_EQ(CreateRecordFile(path, kForecastFileLayout, views, &detail), RecordFileResult::kOk)
      << detail;
}

// ABC's newest record of the sample, under another ticker and date (6 bytes each).
std::string RecordOf(std::string_view ticker, std::string_view date = "930326") {
  std::string record = kSampleAbcRecord;
  record.replace(0, 6, std::string(ticker).append(6 - ticker.size(), ' '));
  record.replace(6, 6, date);
  return record;
}

class WebCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testing::WriteHandIssue(text_, data_)); }

  velt::testing::TempFolder folder_{"velt-web-"};
  const std::string text_ = folder_ / "issue.txt";
  const std::string data_ = folder_ / "issue.OPT";
  const std::string site_ = folder_ / "site";
};

TEST_F(WebCommandTest, WritesTheIndexAPageATickerAndTheMarker) {
  const ToolRun run = Tool({"web", data_, site_});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "forecast-data web: 5 ticker pages and the index written to " + site_ + "\n");
  std::set<std::string> names;
  for (const auto& [name, kind] : FolderEntries(site_)) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{".forecast-data-web", "fall.html", "flat.html",
                                          "gap.html", "index.html", "one.html", "rise.html"}));
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 3u);  // no temporary left beside it
  EXPECT_EQ(Tool({"web", "--quiet", data_, folder_ / "quiet"}).out, "");
}

TEST_F(WebCommandTest, TheIndexHoldsTheFactsAndARowATickerInOrder) {
  ASSERT_EQ(Tool({"web", data_, site_}).code, kExitOk);
  const std::string index = Read(site_ + "/index.html");
  // The newest date of the issue is GAP's last week.
  EXPECT_NE(index.find("<title>Veltrocaster(tm) forecasts, the issue of 930430</title>"),
            std::string::npos);
  EXPECT_NE(index.find("<dt>Tickers</dt><dd>5</dd>"), std::string::npos);
  EXPECT_NE(index.find("<dt>Records</dt><dd>16</dd>"), std::string::npos);
  EXPECT_EQ(Count(index, "<tr><th scope=row>"), 5u);
  // Ticker order, each linked; FALL's newest: 42 last, -0.5 net change, 25000 shares, its
  // damped and capped horizons, and no rank: only GAP has a forecast of the newest date.
  size_t at = 0;
  for (const char* ticker : {"FALL", "FLAT", "GAP", "ONE", "RISE"}) {
    const std::string page = TickerPageName(ticker);
    const std::string row =
        std::string("<tr><th scope=row><a href=\"") + page + "\">" + ticker + "</a>";
    const size_t found = index.find(row, at);
    ASSERT_NE(found, std::string::npos) << ticker;
    at = found;
  }
  EXPECT_NE(index.find("<a href=\"fall.html\">FALL</a><td>930326<td>42.000<td>-0.500<td>25000"
                       "<td>-10<td>37.0<td>-20<td>32.0<td>-40<td>25.2<td>none</tr>"),
            std::string::npos);
  EXPECT_NE(index.find("<td>1</tr>"), std::string::npos);  // GAP, first of one
  EXPECT_EQ(Count(index, "<td>none</tr>"), 4u);
}

// The index's ranks are the top command's own order, ticker for ticker, on the sample issue.
TEST_F(WebCommandTest, TheRankColumnIsTheTopCommandsOrder) {
  const std::string sample_text = folder_ / "sample.txt";
  const std::string sample = folder_ / "sample.OPT";
  ASSERT_EQ(Tool({"sample", sample_text, "-q"}).code, kExitOk);
  ASSERT_EQ(Tool({"load", sample_text, sample, "-q"}).code, kExitOk);
  ASSERT_EQ(Tool({"web", sample, site_, "-q"}).code, kExitOk);
  const std::string index = Read(site_ + "/index.html");
  const ToolRun top = Tool({"top", sample, "--count", "0", "--csv"});
  ASSERT_EQ(top.code, kExitOk) << top.err;
  std::istringstream rows(top.out);
  std::string line;
  std::getline(rows, line);  // the header
  size_t ranked = 0;
  const std::regex row_pattern("^([0-9]+),([^,]+),");
  while (std::getline(rows, line)) {
    std::smatch match;
    ASSERT_TRUE(std::regex_search(line, match, row_pattern)) << line;
    const std::string ticker = match[2];
    const std::string rank = match[1];
    // The ticker's row: from its link to the end of the row, its rank the last cell.
    const size_t at = index.find("\">" + ticker + "</a>");
    ASSERT_NE(at, std::string::npos) << ticker;
    const size_t end = index.find("</tr>", at);
    EXPECT_EQ(index.substr(index.rfind("<td>", end) + 4, end - index.rfind("<td>", end) - 4), rank)
        << ticker;
    ++ranked;
  }
  EXPECT_GT(ranked, 700u);
  EXPECT_EQ(Count(index, "<tr><th scope=row>"), ranked + Count(index, "<td>none</tr>"));
}

TEST_F(WebCommandTest, APageHoldsTheReportTheRecordsAndTheChart) {
  ASSERT_EQ(Tool({"web", data_, site_}).code, kExitOk);
  const std::string page = Read(site_ + "/fall.html");
  // The report command's 24 rows, escaped, after the line end the parser drops.
  const ToolRun report = Tool({"report", data_, "FALL"});
  ASSERT_EQ(report.code, kExitOk);
  EXPECT_EQ(Between(page, "<pre class=\"screen\" id=\"report\">\n", "</pre>"),
            HtmlText(report.out));
  EXPECT_EQ(Count(page, "<tr><th scope=row>"), 4u);
  EXPECT_NE(
      page.find("<tr><th scope=row>930305<td>60.000<td>61.000<td>59.000<td>-0.500<td>25000"
                "<td>-10<td>-5.0<td>55.0<td>-20<td>-10.0<td>50.0<td>-29<td>-17.4<td>42.6</tr>"),
      std::string::npos);
  EXPECT_NE(page.find("<p id=\"records-count\">4 records, 930305 to 930326</p>"),
            std::string::npos);
  EXPECT_EQ(Count(page, "<svg "), 1u);
  EXPECT_EQ(Count(page, "<polyline "), 8u);  // four lines and the legend's four samples
  EXPECT_NE(page.find("<figcaption id=\"chart-text\">All 4 weeks, 930305 to 930326: the last price "
                      "went from 60.000 to 42.000"),
            std::string::npos);
  // FALL is first: no previous, FLAT next, at the top and at the foot.
  EXPECT_EQ(Count(page, "<li>Previous: none</li>"), 2u);
  EXPECT_EQ(Count(page, "<a href=\"flat.html\" rel=\"next\">"), 2u);
  EXPECT_EQ(Count(page, "<a href=\"index.html\">"), 2u);
  const std::string last = Read(site_ + "/rise.html");
  EXPECT_EQ(Count(last, "<a href=\"one.html\" rel=\"prev\">"), 2u);
  EXPECT_EQ(Count(last, "<li>Next: none</li>"), 2u);
}

TEST_F(WebCommandTest, EachPagesPolicyNamesTheDigestsOfItsOwnStyleAndScript) {
  ASSERT_EQ(Tool({"web", data_, site_}).code, kExitOk);
  const std::string style = CspHashSource(SiteStyleSheet().View());
  const std::string index_style = CspHashSource(IndexStyleSheet().View());
  const std::string script = CspHashSource(IndexScript().View());
  const std::string index = Read(site_ + "/index.html");
  EXPECT_EQ(Between(index, "<meta http-equiv=\"Content-Security-Policy\" content=\"", "\">"),
            "default-src &#39;none&#39;; style-src " + HtmlAttribute(style) + " " +
                HtmlAttribute(index_style) + "; script-src " + HtmlAttribute(script) +
                "; img-src &#39;none&#39;; base-uri &#39;none&#39;; form-action &#39;none&#39;");
  // The site's style sheet, then the index's own.
  EXPECT_EQ(Between(index, "<style>", "</style>"), SiteStyleSheet().View());
  EXPECT_EQ(Between(index, "</style>\n<style>", "</style>"), IndexStyleSheet().View());
  EXPECT_EQ(Count(index, "<style>"), 2u);
  EXPECT_EQ(Between(index, "<script>", "</script>"), IndexScript().View());
  EXPECT_EQ(Count(index, "<script"), 1u);
  const std::string page = Read(site_ + "/gap.html");
  EXPECT_EQ(Between(page, "<meta http-equiv=\"Content-Security-Policy\" content=\"", "\">"),
            "default-src &#39;none&#39;; style-src " + HtmlAttribute(style) +
                "; img-src &#39;none&#39;; base-uri &#39;none&#39;; form-action &#39;none&#39;");
  EXPECT_EQ(Between(page, "<style>", "</style>"), SiteStyleSheet().View());
  EXPECT_EQ(Count(page, "<style>"), 1u);
  EXPECT_EQ(Count(page, "<script"), 0u);
  EXPECT_EQ(Count(page, "style=\""), 0u);  // no style attribute: the policy would refuse it
}

TEST_F(WebCommandTest, HostileTickersGetPlainDistinctNamesAndEscapedTexts) {
  const std::vector<std::string> tickers = {
      "<b>",
      "</",
      "\"'&",
      "&amp;",
      "..",
      "../",
      ".",
      "CON",
      "INDEX",
      "ABC",
      "abc",
      "",
      "A/B",
      "\x01\x1b",
      "\xff\xfe\x80",
      std::string("\0\0", 2),
  };
  std::vector<std::string> records;
  records.reserve(tickers.size());
  for (const std::string& ticker : tickers) records.push_back(RecordOf(ticker));
  std::sort(records.begin(), records.end());
  const std::string hostile = folder_ / "hostile.OPT";
  WriteIssue(hostile, records);
  ASSERT_EQ(Tool({"web", hostile, site_}).code, kExitOk);
  std::set<std::string> expected = {".forecast-data-web", "index.html"};
  for (const std::string& ticker : tickers) {
    const std::string name = TickerPageName(std::string(ticker).append(6 - ticker.size(), ' '));
    EXPECT_TRUE(expected.insert(name).second) << name;
  }
  std::set<std::string> names;
  for (const auto& [name, kind] : FolderEntries(site_)) names.insert(name);
  EXPECT_EQ(names, expected);
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 4u);  // nothing written beside the site
  const std::string index = Read(site_ + "/index.html");
  for (const char* shown :
       {">&lt;b&gt;</a>", ">&lt;/</a>", ">\"'&amp;</a>", ">&amp;amp;</a>", ">(blank)</a>",
        ">A/B</a>", ">\u263a\u2190</a>", ">\u00a0\u25a0\u00c7</a>"}) {
    EXPECT_NE(index.find(shown), std::string::npos) << shown;
  }
  const std::string page = Read(site_ + "/" + TickerPageName("<b>   "));
  EXPECT_NE(page.find("<h1 class=\"ticker\">&lt;b&gt;</h1>"), std::string::npos);
  EXPECT_NE(page.find("<title>&lt;b&gt; \u2014 "), std::string::npos);
  EXPECT_EQ(Count(index, "<b>"), 0u);
  EXPECT_EQ(Count(page, "<b>"), 0u);
}

TEST_F(WebCommandTest, DamagedRecordsAreLeftOutAndCounted) {
  std::vector<std::string> records = {RecordOf("ABC", "930319"), RecordOf("ABC"), RecordOf("DEF")};
  const std::string damaged = folder_ / "damaged.OPT";
  WriteIssue(damaged, records);
  ASSERT_EQ(std::system(("sqlite3 '" + damaged +
                         "' \"INSERT INTO records VALUES(CAST('ABD   930326' AS BLOB), "
                         "CAST('short' AS BLOB));\" 2>/dev/null")
                            .c_str()),
            0)
      << "the sqlite3 shell";
  const ToolRun run = Tool({"web", damaged, site_});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const std::string index = Read(site_ + "/index.html");
  EXPECT_NE(index.find("<dt>Records</dt><dd>3 (and 1 damaged record left out)</dd>"),
            std::string::npos);
  EXPECT_EQ(Count(index, "<tr><th scope=row>"), 2u);
  // ABC's next is DEF: the damaged ABD between them has no page.
  EXPECT_EQ(Count(Read(site_ + "/abc.html"), "<a href=\"def.html\" rel=\"next\">"), 2u);
  EXPECT_FALSE(fs::exists(site_ + "/abd.html"));
}

// A date that is no calendar day never becomes the issue's date, and the tickers of the
// issue's date keep their ranks; on either side of it, a real date does become it.
// The web chart shows the weeks the history chart shows: all of 33 and of 34, the newest 34
// of 35.
TEST_F(WebCommandTest, TheChartShowsTheWeeksTheHistoryChartShows) {
  for (const int weeks : {33, 34, 35}) {
    SCOPED_TRACE(weeks);
    const std::string text = folder_ / "weeks.txt", issue = folder_ / "weeks.OPT";
    fs::remove(issue);
    fs::remove_all(site_);
    std::string records;
    for (const std::string& record : MakeSampleIssue({.tickers = 1, .weeks = weeks})) {
      records += record + "\n";
    }
    std::string error;
    ASSERT_TRUE(WriteWholeFile(text, records, &error)) << error;
    ASSERT_EQ(Tool({"load", text, issue}).code, kExitOk);
    ASSERT_EQ(Tool({"web", issue, site_}).code, kExitOk);
    const ToolRun history = Tool({"history", issue, "ABC", "--ascii"});
    ASSERT_EQ(history.code, kExitOk);
    const int shown = std::min(weeks, 34);
    const std::string page = Read(site_ + "/abc.html");
    const std::string points = Between(page, "<polyline class=\"last\" points=\"", "\"");
    EXPECT_EQ(std::count(points.begin(), points.end(), ' ') + 1, shown) << points;
    const std::string all = std::to_string(weeks);
    EXPECT_NE(
        page.find(shown < weeks ? "The newest 34 of " + all + " weeks" : "All " + all + " weeks"),
        std::string::npos);
    EXPECT_NE(history.out.find(shown < weeks ? "the newest 34 of " + all + " weeks:"
                                             : "target, week by week:"),
              std::string::npos);
  }
}

TEST_F(WebCommandTest, TheIssuesDateIsACalendarDate) {
  struct Case {
    const char* date;
    const char* newest;
  };
  const Case kCases[] = {{"931345", "930326"},
                         {"<scri>", "930326"},
                         {"930229", "930326"},
                         {"930327", "930327"},
                         {"930325", "930326"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.date);
    const std::string issue = folder_ / "dates.OPT";
    fs::remove(issue);
    fs::remove_all(site_);
    WriteIssue(issue, {RecordOf("ABC"), RecordOf("XYZ", c.date)});
    ASSERT_EQ(Tool({"web", issue, site_}).code, kExitOk);
    const std::string index = Read(site_ + "/index.html");
    EXPECT_NE(
        index.find("<dt>Newest forecast date (YYMMDD)</dt><dd>" + std::string(c.newest) + "</dd>"),
        std::string::npos);
  }
}

TEST_F(WebCommandTest, ATickerTheViewerDoesNotFindShowsTheNotFoundLines) {
  const std::string issue = folder_ / "late.OPT";
  WriteIssue(issue, {RecordOf("ABC"), RecordOf("LATE", "99999A")});
  ASSERT_EQ(Tool({"web", issue, site_}).code, kExitOk);
  const std::string page = Read(site_ + "/late.html");
  EXPECT_NE(page.find(" LATE is NOT FOUND in this OPTIONABLE STOCKS data base."),
            std::string::npos);
  const std::string index = Read(site_ + "/index.html");
  EXPECT_NE(index.find("<a href=\"late.html\">LATE</a><td>n/a<td>n/a"), std::string::npos);
}

TEST_F(WebCommandTest, ASiteIsWrittenAgainInPlaceOfTheOldOne) {
  ASSERT_EQ(Tool({"web", data_, site_}).code, kExitOk);
  const std::string smaller = folder_ / "smaller.OPT";
  WriteIssue(smaller, {RecordOf("ABC")});
  const ToolRun run = Tool({"web", smaller, site_});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(FolderEntries(site_).size(), 3u);  // the marker, the index, abc.html
  EXPECT_TRUE(fs::exists(site_ + "/abc.html"));
  EXPECT_FALSE(fs::exists(site_ + "/fall.html"));
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 4u);  // no old site left beside it
}

TEST_F(WebCommandTest, AFolderTheCommandDidNotWriteIsNeverTouched) {
  struct Case {
    const char* name;
    std::function<bool(const std::string&)> make;
    std::string refusal;  // after "SITE "
  };
  const std::string elsewhere = folder_ / "elsewhere";
  const Case kCases[] = {
      {"empty folder", [](const std::string& path) { return fs::create_directory(path); },
       "is a folder that this command did not write (it holds no .forecast-data-web of its own); "
       "it is never emptied or replaced"},
      {"folder of files",
       [](const std::string& path) {
         std::string error;
         return fs::create_directory(path) &&
                WriteWholeFile(path + "/index.html", "the publisher's own", &error);
       },
       "is a folder that this command did not write"},
      {"regular file",
       [](const std::string& path) {
         std::string error;
         return WriteWholeFile(path, "a file", &error);
       },
       "is a regular file, not a folder"},
      {"FIFO", velt::testing::MakeFifo, "is a FIFO, not a folder"},
      {"socket", velt::testing::MakeSocket, "is a socket, not a folder"},
      {"symlink to a folder",
       [&](const std::string& path) {
         return fs::create_directory(elsewhere) && symlink("elsewhere", path.c_str()) == 0;
       },
       "(a symlink to " + elsewhere + ") is a folder that this command did not write"},
      {"dangling symlink",
       [](const std::string& path) { return symlink("nothing-here", path.c_str()) == 0; },
       "is a symlink to nothing (dangling)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.make(site_)) << std::strerror(errno);
    const auto before = FolderEntries(folder_.Path());
    const auto inside = fs::is_directory(site_) ? FolderEntries(site_) : decltype(before){};
    const ToolRun run = Tool({"web", data_, site_});
    EXPECT_EQ(run.code, kExitFailure);
    EXPECT_NE(run.err.find("forecast-data web: " + site_ + " " + c.refusal), std::string::npos)
        << run.err;
    EXPECT_EQ(FolderEntries(folder_.Path()), before);
    if (fs::is_directory(site_)) {
      EXPECT_EQ(FolderEntries(site_), inside);
    }
    fs::remove_all(site_);
    fs::remove_all(elsewhere);
  }
}

// What the user put into a site, or changed in it, and the data file anywhere under it: the
// run is refused naming it, and the site stays as it was, byte for byte.
TEST_F(WebCommandTest, ASitesFolderIsTheCommandsOnlyAsFarAsItWroteIt) {
  const std::string zz = site_ + "/zz.html";
  const std::string link = folder_ / "l.OPT";
  struct Case {
    const char* name;
    std::function<void()> change;
    std::string data;     // the data file given
    std::string refusal;  // after "forecast-data web: "
  };
  const Case kCases[] = {
      {"a page of the user's",
       [&] {
         std::string error;
         WriteWholeFile(site_ + "/notes.html", "mine\n", &error);
       },
       data_, site_ + " holds notes.html, which this command did not write"},
      {"a page of the site's changed",
       [&] {
         std::string error;
         WriteWholeFile(site_ + "/rise.html", "my own rise page\n", &error);
       },
       data_, site_ + "/rise.html was changed after this command wrote it"},
      {"the data file copied in, named by a symlink",
       [&] {
         fs::copy_file(data_, zz);
         fs::create_symlink(zz, link);
       },
       link, site_ + " holds the data file as zz.html"},
      {"the data file linked in", [&] { fs::create_hard_link(data_, zz); }, data_,
       site_ + " holds the data file as zz.html"},
      {"the data file in a subfolder",
       [&] {
         fs::create_directory(site_ + "/data");
         fs::copy_file(data_, site_ + "/data/x.OPT");
       },
       site_ + "/data/x.OPT", site_ + " holds data, which this command did not write"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Tool({"web", data_, site_}).code, kExitOk);
    c.change();
    const auto before = FolderEntries(folder_.Path());
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(site_)) {
      contents[entry.path()] = entry.is_regular_file() ? Read(entry.path()) : "(folder)";
    }
    const ToolRun run = Tool({"web", c.data, site_});
    EXPECT_EQ(run.code, kExitFailure);
    EXPECT_NE(run.err.find("forecast-data web: " + c.refusal), std::string::npos) << run.err;
    EXPECT_EQ(FolderEntries(folder_.Path()), before);  // no temporary beside it
    std::map<std::string, std::string> after;
    for (const auto& entry : fs::recursive_directory_iterator(site_)) {
      after[entry.path()] = entry.is_regular_file() ? Read(entry.path()) : "(folder)";
    }
    EXPECT_EQ(after, contents);
    fs::remove_all(site_);
    fs::remove(link);
  }
}

// The site's folder named with slashes to spare, as completion gives it, works as its name; a
// name that ends in . or .. is refused before anything is written.
TEST_F(WebCommandTest, TheFolderWithSlashesIsTheFolderDotsAreRefused) {
  for (const std::string& given : {site_ + "/", folder_ / ".//site//", site_ + "//"}) {
    SCOPED_TRACE(given);
    const ToolRun run = Tool({"web", "--quiet", data_, given});
    ASSERT_EQ(run.code, kExitOk) << run.err;
    EXPECT_TRUE(fs::exists(site_ + "/index.html"));
    EXPECT_EQ(FolderEntries(folder_.Path()).size(), 3u);  // text, data, site
  }
  const ToolRun fresh = Tool({"web", "--quiet", data_, folder_ / "newsite/"});
  ASSERT_EQ(fresh.code, kExitOk) << fresh.err;
  EXPECT_TRUE(fs::exists(folder_ / "newsite/index.html"));
  fs::remove_all(folder_ / "newsite");
  for (const std::string& given : {folder_ / ".", site_ + "/.", site_ + "/..", folder_ / "./"}) {
    SCOPED_TRACE(given);
    const auto before = FolderEntries(folder_.Path());
    const ToolRun run = Tool({"web", data_, given});
    EXPECT_EQ(run.code, kExitFailure);
    EXPECT_NE(run.err.find("forecast-data web: " + given + " names no folder of its own"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(FolderEntries(folder_.Path()), before);
  }
}

TEST_F(WebCommandTest, ASymlinkToASiteIsFollowed) {
  const std::string real = folder_ / "real";
  ASSERT_EQ(Tool({"web", data_, real}).code, kExitOk);
  ASSERT_EQ(symlink("real", site_.c_str()), 0);
  const ToolRun run = Tool({"web", data_, site_});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  EXPECT_TRUE(fs::is_symlink(site_));
  EXPECT_TRUE(fs::exists(real + "/index.html"));
}

TEST_F(WebCommandTest, TheDataFilesOwnFolderAndStandardOutputAreRefused) {
  ASSERT_EQ(Tool({"web", data_, site_}).code, kExitOk);
  const std::string inside = site_ + "/issue.OPT";
  fs::copy_file(data_, inside);
  const auto before = FolderEntries(site_);
  const ToolRun run = Tool({"web", inside, site_});
  EXPECT_EQ(run.code, kExitFailure);
  EXPECT_NE(run.err.find(inside + " is in " + site_ + ", which is replaced whole"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(FolderEntries(site_), before);
  EXPECT_EQ(Tool({"web", data_, "-"}).code, kExitUsage);
  const ToolRun missing = Tool({"web", folder_ / "nosuch.OPT", folder_ / "new"});
  EXPECT_EQ(missing.code, kExitFailure);
  EXPECT_FALSE(fs::exists(folder_ / "new"));
}

// Two issues a week apart for --previous, each percent as the report shows it (damped by 1.2;
// at 20 dollars none is capped): KEEP 10 20 30 in both; TURN 10 20 30, then -10 -20 -50 (a
// turn of 80 points); NEWT 5 0 -5 in NEW, only older in OLD; GONE only older in NEW (a page,
// but no forecast of its date); "<B>" only in OLD (no page in NEW); DMGD's only record in NEW
// damaged (made with the sqlite3 shell: no page either).
class WebPreviousTest : public ::testing::Test {
 protected:
  void SetUp() override {
    using testing::HandRecord, testing::kUp, testing::kDown, testing::kMixed;
    Load({{"<B>", "930319", 20, {kUp[0], kUp[1], kUp[2]}},
          {"DMGD", "930319", 20, {kUp[0], kUp[1], kUp[2]}},
          {"GONE", "930319", 20, {kUp[0], kUp[1], kUp[2]}},
          {"KEEP", "930319", 20, {kUp[0], kUp[1], kUp[2]}},
          {"NEWT", "930312", 20, {kUp[0], kUp[1], kUp[2]}},
          {"TURN", "930319", 20, {kUp[0], kUp[1], kUp[2]}}},
         old_);
    Load({{"GONE", "930312", 20, {kUp[0], kUp[1], kUp[2]}},
          {"KEEP", "930326", 20, {kUp[0], kUp[1], kUp[2]}},
          {"NEWT", "930326", 20, {kMixed[0], kMixed[1], kMixed[2]}},
          {"TURN", "930326", 20, {kDown[0], kDown[1], kDown[2]}}},
         new_);
    ASSERT_EQ(std::system(("sqlite3 '" + new_ +
                           "' \"INSERT INTO records VALUES(CAST('DMGD  930326' AS BLOB), "
                           "CAST('short' AS BLOB));\" 2>/dev/null")
                              .c_str()),
              0)
        << "the sqlite3 shell";
  }
  void Load(const std::vector<testing::HandRecord>& records, const std::string& data) {
    std::vector<std::string> texts;
    texts.reserve(records.size());
    for (const testing::HandRecord& record : records) texts.push_back(HandRecordText(record));
    std::sort(texts.begin(), texts.end());
    WriteIssue(data, texts);
  }
  velt::testing::TempFolder folder_{"velt-web-previous-"};
  const std::string old_ = folder_ / "old.OPT";
  const std::string new_ = folder_ / "new.OPT";
  const std::string site_ = folder_ / "site";
};

TEST_F(WebPreviousTest, TheChangesPageListsEachChangeAndTheIndexLinksIt) {
  const ToolRun run = Tool({"web", new_, site_, "--previous", old_});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(run.out,
            "forecast-data web: 4 ticker pages, the index and the changes page written to " +
                site_ + "\n");
  EXPECT_NE(Read(site_ + "/index.html")
                .find("</dl>\n<p class=\"changes-link\"><a href=\"changes.html\">What changed "
                      "since the issue of 930319</a></p>\n</header>"),
            std::string::npos);
  const std::string changes = Read(site_ + "/changes.html");
  EXPECT_NE(changes.find("<h1>What changed since the issue of 930319</h1>"), std::string::npos);
  EXPECT_NE(changes.find(": 1 added, 3 dropped, 1 turned, 0 moved, 1 unchanged."),
            std::string::npos);
  // Each kind's section in order, with its rows; a ticker without a page in NEW is not linked,
  // and its markup is text.
  const std::vector<std::string> kInOrder = {
      "<h2 id=\"added-heading\">Added: 1 ticker</h2>",
      "<tr><th scope=row><a href=\"newt.html\">NEWT</a><td>none<td>5<td>none<td>0<td>none<td>-5"
      "</tr>",
      "<h2 id=\"dropped-heading\">Dropped: 3 tickers</h2>",
      "<tr><th scope=row>&lt;B&gt;<td>10<td>none<td>20<td>none<td>30<td>none</tr>",
      "<tr><th scope=row>DMGD<td>10<td>none<td>20<td>none<td>30<td>none</tr>",
      "<tr><th scope=row><a href=\"gone.html\">GONE</a><td>10<td>none<td>20<td>none<td>30<td>none"
      "</tr>",
      "<h2 id=\"turned-heading\">Turned: 1 ticker</h2>",
      "<tr><th scope=row><a href=\"turn.html\">TURN</a><td>10<td>-10<td>20<td>-20<td>30<td>-50"
      "<td>80</tr>",
      "<h2 id=\"moved-heading\">Moved: 0 tickers</h2>",
  };
  size_t at = 0;
  for (const std::string& part : kInOrder) {
    const size_t found = changes.find(part, at);
    ASSERT_NE(found, std::string::npos) << part;
    at = found;
  }
  EXPECT_EQ(Count(changes, "<tr><th scope=row>"), 5u);  // KEEP is unchanged: not listed
  EXPECT_EQ(Count(changes, "<table "), 3u);             // no table for no moves
  EXPECT_EQ(Count(changes, "<script"), 0u);
}

TEST_F(WebPreviousTest, EachTickerPageShowsTheLastIssuesPercentsBesideThisOnes) {
  ASSERT_EQ(Tool({"web", "--previous", old_, new_, site_}).code, kExitOk);
  const struct {
    const char* page;
    const char* rows;
  } kPages[] = {
      {"turn.html",
       "<tr><th scope=row>1 to 3 weeks<td>10<td>-10</tr>\n"
       "<tr><th scope=row>2 to 6 weeks<td>20<td>-20</tr>\n"
       "<tr><th scope=row>3 to 9 weeks<td>30<td>-50</tr>\n"},
      {"newt.html",
       "<tr><th scope=row>1 to 3 weeks<td>none<td>5</tr>\n"
       "<tr><th scope=row>2 to 6 weeks<td>none<td>0</tr>\n"
       "<tr><th scope=row>3 to 9 weeks<td>none<td>-5</tr>\n"},
      {"gone.html",
       "<tr><th scope=row>1 to 3 weeks<td>10<td>none</tr>\n"
       "<tr><th scope=row>2 to 6 weeks<td>20<td>none</tr>\n"
       "<tr><th scope=row>3 to 9 weeks<td>30<td>none</tr>\n"},
  };
  for (const auto& [name, rows] : kPages) {
    const std::string page = Read(site_ + "/" + name);
    EXPECT_EQ(Between(page, "<table id=\"last\"", "</table>"),
              std::string(" aria-labelledby=\"last-heading\">\n<thead><tr><th scope=\"col\">"
                          "Forecast percent</th><th scope=\"col\">930319</th><th scope=\"col\">"
                          "930326</th></tr></thead>\n<tbody>\n") +
                  rows + "</tbody>\n")
        << name;
    // After the report, before the table of records.
    EXPECT_LT(page.find("id=\"report\""), page.find("id=\"last\""));
    EXPECT_LT(page.find("id=\"last\""), page.find("id=\"records\""));
  }
}

TEST_F(WebPreviousTest, WithoutPreviousNoChangesAndAnOldIssueNewerIsRefused) {
  ASSERT_EQ(Tool({"web", new_, site_}).code, kExitOk);
  EXPECT_FALSE(fs::exists(site_ + "/changes.html"));
  EXPECT_EQ(Read(site_ + "/index.html").find("changes.html"), std::string::npos);
  EXPECT_EQ(Read(site_ + "/turn.html").find("last-heading"), std::string::npos);

  const std::string other = folder_ / "other";
  const ToolRun newer = Tool({"web", old_, other, "--previous", new_});
  EXPECT_EQ(newer.code, kExitFailure);
  EXPECT_EQ(newer.out, "");
  EXPECT_EQ(newer.err, "forecast-data web: " + new_ + " (930326) is newer than " + old_ +
                           " (930319): give the older issue to --previous\n");
  EXPECT_FALSE(fs::exists(other));
  // The same issue as its own previous: nothing changed, every page still written.
  ASSERT_EQ(Tool({"web", new_, other, "--previous", new_}).code, kExitOk);
  EXPECT_NE(Read(other + "/changes.html")
                .find(": 0 added, 0 dropped, 0 turned, 0 moved, 3 "
                      "unchanged."),
            std::string::npos);
  const ToolRun missing = Tool({"web", new_, folder_ / "third", "--previous", folder_ / "none"});
  EXPECT_EQ(missing.code, kExitFailure);
  EXPECT_NE(missing.err.find("forecast-data web: " + folder_ / "none"), std::string::npos)
      << missing.err;
  EXPECT_FALSE(fs::exists(folder_ / "third"));
}

// A write past the file-size limit fails as a full disk would: in a child, so that the limit
// stays there. The old site stands as it was, and no temporary folder is left.
TEST_F(WebCommandTest, AFailedWriteLeavesTheOldSite) {
  ASSERT_EQ(Tool({"web", data_, site_}).code, kExitOk);
  const auto before = FolderEntries(site_);
  const std::string bigger = folder_ / "bigger.OPT";
  {
    const std::vector<std::string> issue = MakeSampleIssue({.tickers = 60, .weeks = 10});
    WriteIssue(bigger, issue);
  }
  velt::testing::ForkedChild child;
  ASSERT_TRUE(child.Start([&](const velt::testing::ChildPipes& pipes) {
    TreatFileSizeLimitAsWriteError();
    const rlimit limit{rlim_t{12} * 1024, rlim_t{12} * 1024};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    const ToolRun run = Tool({"web", bigger, site_});
    pipes.Say(run.err);
    return run.code;
  }));
  const int status = child.Wait();
  const std::string said = child.ReadRest();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kExitFailure);
  EXPECT_NE(said.find("forecast-data web: " + site_ + ": cannot write index.html: File too large"),
            std::string::npos)
      << said;
  EXPECT_EQ(FolderEntries(site_), before);
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 4u);  // text, data, site, the bigger issue
}

}  // namespace
}  // namespace velt::tool
