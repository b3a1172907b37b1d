// Tests of import-csv on what spreadsheets write: one table of CSV dialects and mistakes, each
// with the message (or the summary) it gets. A semicolon file is taken or named with the
// option to give, never reported as a stray quote; a spreadsheet's own file is named as one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_run.h"
#include "tools/base/exit_codes.h"
#include "tools/compute/sample_issue.h"

namespace velt::tool {
namespace {

// Builds small CSV files from one header and one good row, runs import-csv on them through Tool,
// and checks the exit code, the messages and the data file left behind. Parted changes the
// delimiter of a whole row and AbcWith swaps a single cell, so the table's inputs stay tied to the
// same 19 columns. Its cases run in turn over one CSV path and one data path: a good import is
// dumped, compared with the sample record and removed, while a refused one must leave no data
// file. A separate test covers delimiter names that are refused as usage errors.
constexpr char kHeader[] =
    "ticker,date,volume_hundreds,percent1,percent2,percent3,percent4,percent5,percent6,"
    "change1,change2,change3,change4,change5,change6,last,high,low,prev_close";
// One value for each of the 19 header columns, in the same order. The cases that succeed are
// compared with kSampleAbcRecord after a dump, so a change to a value here has to agree with that
// record and with semi_abc.
constexpr char kAbc[] = "ABC,930326,12345,12,-15,60,0,0,0,6,-6,10,0,0,0,50,51,49.5,49.75";

// `row` with every comma made `delimiter`.
std::string Parted(std::string row, char delimiter) {
  // `row` is a copy, so the caller's string stays as it was. Quotes are not looked at: a comma
  // inside a quoted cell would be changed too.
  for (char& c : row) {
    if (c == ',') c = delimiter;
  }
  return row;
}

// The ABC row with its value in `column` (1-based) replaced by `value`.
std::string AbcWith(size_t column, const std::string& value) {
  std::vector<std::string> values;
  std::string field;
  // The added comma closes the last cell. A field is stored only when a comma is met, so without
  // it 49.75 would be left in `field` and the row would come out one column short.
  for (const char c : std::string(kAbc) + ",") {
    if (c == ',') {
      values.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  // `column` must be from 1 to 19, since nothing checks the index. The value goes in as it stands,
  // so one that holds a comma has to bring its own quotes, as "49,5" does for column 18.
  values[column - 1] = value;
  std::string row;
  // The comma goes before each value but the first, so the rebuilt row has no delimiter at either
  // end.
  for (size_t i = 0; i < values.size(); ++i) row += (i ? "," : "") + values[i];
  return row;
}

TEST(CsvDialects, EachDialectIsTakenOrNamed) {
  const std::string header = kHeader;
  const std::string abc = kAbc;
  const std::string semi_header = Parted(header, ';');
  // A European spreadsheet: semicolons, and a decimal comma in dollar amounts.
  const std::string semi_abc = "ABC;930326;12345;12;-15;60;0;0;0;6;-6;10;0;0;0;50;51;49,5;49,75";
  struct Case {
    const char* name;
    std::string csv;
    // Added after the two paths on the command line; empty means that the tool has to find the
    // delimiter itself.
    std::vector<std::string> options;
    // Also decides which checks the loop makes: kExitOk asks for the summary and the dumped
    // record, any other code for the error line and no data file.
    int code;
    std::string message;  // the start of the first line of standard error, after "CSV: "; or,
                          // for a good import, the summary on standard output
  };
  std::string quoted_header;  // "ticker";"date";... as spreadsheets quote every text cell
  // Three cells are enough, as the run is expected to stop at the first: its closing quote is
  // followed by ';' while the delimiter named is ','.
  for (const char* name : {"ticker", "date", "volume_hundreds"}) {
    quoted_header += (quoted_header.empty() ? "\"" : ";\"") + std::string(name) + "\"";
  }
  std::string tab_comma = Parted(abc, '\t');  // the low, 49.5, with a decimal comma
  // The search includes the tabs on both sides, so it matches only a whole cell, and the + 1 steps
  // over the first tab. It relies on kAbc holding 49.5 as its low.
  tab_comma.replace(tab_comma.find("\t49.5\t") + 1, 4, "49,5");
  // The byte strings for the .xlsx, .xls and UTF-16 cases are given with their lengths because
  // they hold zero bytes: without the 6, the UTF-16 text would end after "t", three bytes in. Row
  // numbers in the messages count the header as row 1, so the first record is row 2.
  const std::vector<Case> kCases = {
      // Taken.
      {"commas", header + "\r\n" + abc + "\r\n", {}, kExitOk, "1 record written"},
      {"semicolons, decimal commas",
       semi_header + "\r\n" + semi_abc + "\r\n",
       {},
       kExitOk,
       "1 record written"},
      {"semicolons with a byte order mark",
       "\xEF\xBB\xBF" + semi_header + "\n" + semi_abc + "\n",
       {},
       kExitOk,
       "1 record written"},
      {"semicolons named",
       semi_header + "\r\n" + semi_abc + "\r\n",
       {"--delimiter", ";"},
       kExitOk,
       "1 record written"},
      {"tabs",
       Parted(header, '\t') + "\n" + Parted(abc, '\t') + "\n",
       {},
       kExitOk,
       "1 record written"},
      {"tabs named",
       Parted(header, '\t') + "\n" + Parted(abc, '\t') + "\n",
       {"--delimiter=tab"},
       kExitOk,
       "1 record written"},
      {"empty rows at the end",
       header + "\r\n" + abc + "\r\n\r\n,,,,,,,,,,,,,,,,,,\r\n\r\n",
       {},
       kExitOk,
       "1 record written"},
      {"empty semicolon rows at the end",
       semi_header + "\r\n" + semi_abc + "\r\n;;;;;;;;;;;;;;;;;;\r\n;;;;;;;;;;;;;;;;;;\r\n",
       {},
       kExitOk,
       "1 record written"},
      // Named with what to do.
      {"semicolons read as commas",
       semi_header + "\r\n" + semi_abc + "\r\n",
       {"--delimiter", ","},
       kExitFailure,
       "row 1: the header row is parted by ';', not by ','; give --delimiter ';' (or leave "
       "--delimiter out)"},
      {"commas read as semicolons",
       header + "\r\n" + abc + "\r\n",
       {"--delimiter", ";"},
       kExitFailure,
       "row 1: the header row is parted by ',', not by ';'; give --delimiter ','"},
      {"quoted cells parted by semicolons read as commas",
       quoted_header + "\r\n",
       {"--delimiter", ","},
       kExitFailure,
       "row 1, column 1 (ticker): a closing double quote is followed by ';', not by the "
       "delimiter ',' or a line end; if the file is parted by ';', give --delimiter ';'"},
      {"a quoted value parted by semicolons in a comma file",
       header + "\r\n\"ABC\";930326\r\n",
       {},
       kExitFailure,
       "row 2, column 1 (ticker): a closing double quote is followed by ';', not by the "
       "delimiter ',' or a line end; if the file is parted by ';', give --delimiter ';'"},
      {"an empty row among the records",
       header + "\r\n" + abc + "\r\n\r\n" + AbcWith(2, "930319") + "\r\n",
       {},
       kExitFailure,
       "row 3: an empty row among the records (only empty rows at the end are skipped)"},
      {"an .xlsx or .ods file",
       std::string("PK\x03\x04\x14\x00\x06\x00", 8) + "[Content_Types]",
       {},
       kExitFailure,
       "is a spreadsheet file (a zip archive, as .xlsx and .ods files are), not CSV; save the "
       "sheet as CSV"},
      {"an .xls file",
       std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00\x00", 10),
       {},
       kExitFailure,
       "is a spreadsheet file (the binary .xls form), not CSV"},
      {"UTF-16 text",
       std::string("\xFF\xFEt\0i\0", 6),
       {},
       kExitFailure,
       "is UTF-16 text, not CSV in UTF-8"},
      {"a date that lost its leading zero",
       header + "\r\n" + AbcWith(2, "50107") + "\r\n",
       {},
       kExitFailure,
       "row 2, column 2 (date): date \"50107\" is not six digits (YYMMDD) but five: a spreadsheet "
       "that took it for a number dropped its leading zero (050107); format the column as text"},
      {"a date that is not a calendar date",
       header + "\r\n" + AbcWith(2, "930230") + "\r\n",
       {},
       kExitFailure,
       "row 2, column 2 (date): date \"930230\" is not a calendar date (YYMMDD: day 30 of month "
       "2)"},
      {"a month 13",
       header + "\r\n" + AbcWith(2, "931301") + "\r\n",
       {},
       kExitFailure,
       "row 2, column 2 (date): date \"931301\" is not a calendar date (YYMMDD: month 13)"},
      {"a value with a blank before it",
       header + "\r\n" + AbcWith(4, " 12") + "\r\n",
       {},
       kExitFailure,
       "row 2, column 4 (percent1): percent1 \" 12\" has blanks around it (they are not taken "
       "off; write the value alone)"},
      {"a price with a blank after it",
       header + "\r\n" + AbcWith(16, "50 ") + "\r\n",
       {},
       kExitFailure,
       "row 2, column 16 (last): last \"50 \" has blanks around it"},
      {"a ticker with a blank after it",
       header + "\r\n" + AbcWith(1, "ABC ") + "\r\n",
       {},
       kExitFailure,
       "row 2, column 1 (ticker): ticker \"ABC \" has blanks around it (they are not taken off)"},
      {"a ticker with a blank before it",
       header + "\r\n" + AbcWith(1, " ABC") + "\r\n",
       {},
       kExitFailure,
       "row 2, column 1 (ticker): ticker \" ABC\" has blanks around it"},
      {"a ticker with a blank inside",
       header + "\r\n" + AbcWith(1, "AB C") + "\r\n",
       {},
       kExitFailure,
       "row 2, column 1 (ticker): ticker \"AB C\" holds a blank between its characters"},
      {"a decimal comma in a comma file",
       header + "\r\n" + AbcWith(18, "\"49,5\"") + "\r\n",
       {},
       kExitFailure,
       "row 2, column 18 (low): low \"49,5\" is not a dollar amount"},
      // Only a semicolon file takes a decimal comma: a tab file, found or named, does not.
      {"a decimal comma in a tab file",
       Parted(header, '\t') + "\n" + tab_comma + "\n",
       {},
       kExitFailure,
       "row 2, column 18 (low): low \"49,5\" is not a dollar amount"},
      {"a decimal comma in a tab file named",
       Parted(header, '\t') + "\n" + tab_comma + "\n",
       {"--delimiter", "tab"},
       kExitFailure,
       "row 2, column 18 (low): low \"49,5\" is not a dollar amount"},
      {"a decimal point in a semicolon file",
       semi_header + "\r\n" + Parted(AbcWith(18, "49.5"), ';') + "\r\n",
       {},
       kExitOk,
       "1 record written"},
  };
  testing::TempFolder folder("velt-dialects-");
  const std::string csv = folder / "issue.csv";
  const std::string data = folder / "#_930329.OPT";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // ASSERT ends the whole test here, because later checks would otherwise run on a file left by
    // the case before. The EXPECT checks below let the remaining cases go on.
    ASSERT_TRUE(WriteWholeFile(csv, c.csv, &error)) << error;
    std::vector<std::string> args = {"import-csv", csv, data};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.code, c.code) << run.err;
    if (c.code == kExitOk) {
      // The whole of standard output is compared, so a good case's message must be the exact text
      // between the command's name and " to ", not just a beginning.
      EXPECT_EQ(run.out, "forecast-data import-csv: " + c.message + " to " + data + "\n");
      // Every accepted dialect must give the same record: 49,5 in a semicolon file and 49.5 in a
      // comma file both end as the sample's low.
      EXPECT_EQ(Tool({"dump", data}).out, std::string(kSampleAbcRecord) + "\n");
      // Without this, the next refused case would find this file and fail its check that none
      // exists.
      std::filesystem::remove(data);
    } else {
      // If there is no line feed, find gives npos and substr takes the whole text.
      const std::string first_line = run.err.substr(0, run.err.find('\n'));
      // rfind from position 0 can match only at the start, so this tests a prefix: a case may give
      // just the beginning of a long message.
      EXPECT_EQ(first_line.rfind("forecast-data import-csv: " + csv + ": " + c.message, 0), 0u)
          << run.err;
      EXPECT_NE(run.err.find(data + " not written"), std::string::npos) << run.err;
      EXPECT_FALSE(std::filesystem::exists(data));
    }
  }
}

// Neither file is created here, and the expected code is kExitUsage, not kExitFailure: the
// option's value has to be refused before a missing in.csv is reported.
TEST(CsvDialects, AnUnknownDelimiterIsAUsageError) {
  // Covers an unsupported character, an empty value, two accepted characters given together, and a
  // word; "tab" is the word that the table above shows being taken.
  for (const char* named : {"|", "", ",;", "comma"}) {
    SCOPED_TRACE(named);
    const ToolRun run = Tool({"import-csv", "--delimiter", named, "in.csv", "out.OPT"});
    EXPECT_EQ(run.code, kExitUsage);
    EXPECT_NE(run.err.find("--delimiter takes ',', ';' or tab"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace velt::tool
