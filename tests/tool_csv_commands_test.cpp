// Tests of import-csv and export-csv: export then import gives the file record for record,
// every rejection names its row and column and leaves the old file as it was, and an export
// of a record that would not come back names the record and writes no CSV; and every CSV
// writer follows the one rule for the file's bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/support/file_bytes.h"
#include "tests/support/hand_issue.h"
#include "tests/support/record_texts.h"
#include "tests/support/sample_records.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_run.h"
#include "tools/base/exit_codes.h"
#include "tools/compute/sample_issue.h"
#include "tools/formats/text_records.h"
#include "tools/frame/data_tool.h"

namespace velt::tool {
namespace {

// The tests run the tool's commands in this process and judge them by exit code, standard output
// and standard error. Input is written as record text or as CSV into a temporary folder; load or
// import-csv turns it into a data file, and dump or export-csv reads that file back for
// comparison. A refused import is also judged by the data file: it must keep its old bytes, or not
// exist if there was none. Expected messages are spelled out with row, column and field, so a
// change of wording in the tool shows up here.
void Write(const std::string& path, const std::string& bytes) {
  std::string error;
  // ASSERT_TRUE needs a function that returns void, as this one does. A failure leaves this helper
  // only: the calling test is marked failed but runs on.
  ASSERT_TRUE(WriteWholeFile(path, bytes, &error)) << error;
}

std::string Contents(const std::string& path) {
  std::string bytes, error;
  // EXPECT_TRUE, since a function that returns a value cannot use ASSERT_TRUE; after a failed read
  // the test goes on with whatever is in bytes.
  EXPECT_TRUE(ReadWholeFile(path, &bytes, &error)) << error;
  return bytes;
}

// The 19 columns in their fixed order: key (2), volume, six percents, six changes, four prices.
// Messages count columns from 1, so percent1 is column 4 and prev_close column 19.
constexpr char kHeader[] =
    "ticker,date,volume_hundreds,percent1,percent2,percent3,percent4,percent5,percent6,"
    "change1,change2,change3,change4,change5,change6,last,high,low,prev_close\r\n";
// The CSV form of kSampleAbcRecord. Its prices are whole 32nds, as import requires: 49.5 is 1584
// of them and 49.75 is 1592.
constexpr char kAbcRow[] = "ABC,930326,12345,12,-15,60,0,0,0,6,-6,10,0,0,0,50,51,49.5,49.75\r\n";

class CsvCommandTest : public ::testing::Test {
 protected:
  // Must stay declared before the paths below: members are initialised in order of declaration,
  // and each path is built from this folder. Google Test makes a new fixture for each test, so no
  // test sees another's files.
  velt::testing::TempFolder folder_{"velt-csv-"};
  const std::string text_ = folder_ / "issue.txt";
  const std::string csv_ = folder_ / "issue.csv";
  const std::string data_ = folder_ / "#_930329.OPT";
  const std::string copy_ = folder_ / "copy.OPT";
};

TEST_F(CsvCommandTest, ExportThenImportReproducesTheFileRecordForRecord) {
  Write(text_, RecordsText(MakeSampleIssue(SampleOptions{.tickers = 120, .weeks = 5})));
  ASSERT_EQ(Tool({"load", text_, data_}).code, kExitOk);
  const ToolRun exported = Tool({"export-csv", data_});
  ASSERT_EQ(exported.code, kExitOk) << exported.err;
  // rfind with position 0 can match only at the start, so this asks whether the output begins with
  // the header.
  EXPECT_EQ(exported.out.rfind(kHeader, 0), 0u);
  EXPECT_NE(exported.out.find(kAbcRow), std::string::npos);
  Write(csv_, exported.out);
  const ToolRun imported = Tool({"import-csv", csv_, copy_});
  ASSERT_EQ(imported.code, kExitOk) << imported.err;
  // Compared twice: the dumps show that the records agree, the second export that the CSV agrees
  // byte for byte.
  EXPECT_EQ(Tool({"dump", copy_}).out, Tool({"dump", data_}).out);
  EXPECT_EQ(Tool({"export-csv", copy_}).out, exported.out);
}

TEST_F(CsvCommandTest, ImportTakesLfQuotesABomAndAnyRowOrder) {
  // One file with several liberties at once: a byte order mark, LF line ends, quoted tickers (one
  // holding a comma), rows out of key order, and a last row with no line end.
  Write(csv_, std::string("\xEF\xBB\xBF") +
                  "ticker,date,volume_hundreds,percent1,percent2,percent3,percent4,percent5,"
                  "percent6,change1,change2,change3,change4,change5,change6,last,high,low,"
                  "prev_close\n"
                  "\"ABC\",930326,12345,12,-15,60,0,0,0,6,-6,10,0,0,0,50,51,49.5,49.75\n"
                  "\"A,B\",930319,0,0,0,0,0,0,0,0,0,0,0,0,0,1,1,1,1");
  const ToolRun imported = Tool({"import-csv", csv_, data_});
  ASSERT_EQ(imported.code, kExitOk) << imported.err;
  const std::string dump = Tool({"dump", data_}).out;
  // The second row comes out first, because the dump is in key order and a comma (0x2C) sorts
  // before B (0x42). The ticker is padded to 6 characters, so the 6 digits of the date end the
  // 12-byte key.
  EXPECT_EQ(dump.substr(0, 12), "A,B   930319");
  // A dumped record is 96 characters and a line feed, so the second one starts at 97.
  EXPECT_EQ(dump.substr(97, 96), kSampleAbcRecord);
}

// A ticker typed in lower case is upper-cased as the viewer's prompt does; blanks around it
// stay an error.
TEST_F(CsvCommandTest, ImportUpperCasesALowerCaseTicker) {
  Write(csv_, std::string(kHeader) +
                  "abc,930326,12345,12,-15,60,0,0,0,6,-6,10,0,0,0,50,51,49.5,"
                  "49.75\r\nxY,930326,0,0,0,0,0,0,0,0,0,0,0,0,0,1,1,1,1\r\n");
  const ToolRun imported = Tool({"import-csv", csv_, data_});
  ASSERT_EQ(imported.code, kExitOk) << imported.err;
  const std::string dump = Tool({"dump", data_}).out;
  // The whole record is compared, so the lower-case ticker must leave no trace in the key or in
  // any other field.
  EXPECT_EQ(dump.substr(0, 96), kSampleAbcRecord);
  EXPECT_EQ(dump.substr(97, 12), "XY    930326");
  // One trailing blank is enough for a refusal, although the same ticker without it was accepted
  // above.
  Write(csv_, std::string(kHeader) + "abc ,930326,0,0,0,0,0,0,0,0,0,0,0,0,0,1,1,1,1\r\n");
  const ToolRun blanks = Tool({"import-csv", csv_, data_});
  EXPECT_EQ(blanks.code, kExitFailure);
  EXPECT_NE(blanks.err.find("has blanks around it"), std::string::npos) << blanks.err;
}

TEST_F(CsvCommandTest, EachRejectionNamesItsRowAndColumnAndWritesNothing) {
  // One bad value per case, on row 3 (the header is row 1, the worked example row 2).
  auto row = [](size_t column, const std::string& value) {
    // Builds the third row from the worked example with one column changed: row(4, "5000") gives
    // ABC,930319,12345,5000,-15 and so on.
    std::vector<std::string> values;
    // The last two characters, CR and LF, are cut off so that they do not end up in the last
    // value; the return below puts them back.
    std::istringstream in(std::string(kAbcRow).substr(0, std::string(kAbcRow).size() - 2));
    for (std::string value_in; std::getline(in, value_in, ',');) values.push_back(value_in);
    values[1] = "930319";  // another key than row 2's
    // Columns count from 1, the vector from 0. This comes after the date is set, so row(2,
    // "930326") can put row 2's date back and make a duplicate key.
    values[column - 1] = value;
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + values[i];
    return text + "\r\n";
  };
  struct Case {
    std::string third_row;
    // Compared as the beginning of the problem line, so a case may give only the first part of its
    // message.
    std::string message;
  };
  // Several values sit just beyond a limit: 5000 after 4999, and 31250 one 32nd after 31249.96875.
  // The change -1562.53125 is exactly -50001 32nds, so it is refused for its range and not its
  // fraction; 51.01 and 0.1 (3.2 32nds) are refused for the fraction. The last three rows are
  // broken in shape: too few columns, or a quote left open.
  const std::vector<Case> kCases = {
      {row(4, "5000"),
       "row 3, column 4 (percent1): percent1 \"5000\" is out of range (-5000 to 4999)"},
      {row(3, "1000000"),
       "row 3, column 3 (volume_hundreds): volume_hundreds \"1000000\" is out of range"},
      {row(11, "-1562.53125"),
       "row 3, column 11 (change2): change2 \"-1562.53125\" is out of range"},
      {row(16, "31250"),
       "row 3, column 16 (last): last \"31250\" is out of range (0 to 31249.96875)"},
      {row(17, "51.01"), "row 3, column 17 (high): high \"51.01\" is not a whole number of 32nds"},
      {row(12, "0.1"),
       "row 3, column 12 (change3): change3 \"0.1\" is not a whole number of 32nds"},
      {row(1, "ABCDEFG"),
       "row 3, column 1 (ticker): ticker \"ABCDEFG\" is longer than 6 characters"},
      {row(1, " Abc"),
       "row 3, column 1 (ticker): ticker \" Abc\" has blanks around it (they are "
       "not taken off)"},
      {row(2, "93319"), "row 3, column 2 (date): date \"93319\" is not six digits"},
      {row(2, "9303AB"), "row 3, column 2 (date): date \"9303AB\" is not six digits"},
      {row(5, "twelve"), "row 3, column 5 (percent2): percent2 \"twelve\" is not a whole number"},
      {row(2, "930326"),
       "row 3, column 1 (ticker): duplicate key \"ABC   930326\" (ticker and date first on row 2)"},
      {"ABC,930312\r\n", "row 3: 2 columns; the header has 19"},
      {"ABC\r\n", "row 3: 1 column; the header has 19"},
      {"ABC,\"930312\r\n", "row 3, column 2 (date): a quoted field is not closed"},
  };
  Write(text_, std::string(kSampleAbcRecord) + "\n");
  ASSERT_EQ(Tool({"load", text_, data_}).code, kExitOk);
  // Read once, before the loop: each refused import must leave these same bytes, so damage done by
  // one case cannot become the next case's reference.
  const std::string old_file = Contents(data_);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.third_row);
    // Row 2 is a good row with the very record the file already holds; only the third row can
    // cause the refusal.
    Write(csv_, std::string(kHeader) + kAbcRow + c.third_row);
    const ToolRun run = Tool({"import-csv", csv_, data_});
    EXPECT_EQ(run.code, kExitFailure);
    // Exactly one problem line, then the note that nothing was written.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n'))
                  .rfind("forecast-data import-csv: " + csv_ + ": " + c.message, 0),
              0u)
        << run.err;
    // Two line feeds mean two lines: the problem and the closing note. A second complaint about
    // the same row would fail here.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
    EXPECT_NE(run.err.find(data_ + " not written"), std::string::npos);
    EXPECT_EQ(Contents(data_), old_file);
  }
}

TEST_F(CsvCommandTest, EveryBadRowIsNamedInOneRun) {
  // Rows 2 and 4 are bad and row 3 is good: a blank inside the ticker, then a prev_close of 0.3,
  // which is 9.6 32nds. Both must be named, so the import has to read on after the first problem.
  Write(csv_, std::string(kHeader) + "A C,930326,1,0,0,0,0,0,0,0,0,0,0,0,0,1,1,1,1\r\n" + kAbcRow +
                  "XYZ,930326,1,0,0,0,0,0,0,0,0,0,0,0,0,1,1,1,0.3\r\n");
  const ToolRun run = Tool({"import-csv", csv_, data_});
  EXPECT_EQ(run.code, kExitFailure);
  EXPECT_NE(run.err.find("row 2, column 1 (ticker)"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("row 4, column 19 (prev_close)"), std::string::npos) << run.err;
  // The good row between the bad ones must not be mentioned.
  EXPECT_EQ(run.err.find("row 3"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(data_));
}

TEST_F(CsvCommandTest, ARowFarTooLongIsNamedAndThenSkipped) {
  const std::string xyz = "XYZ,930326,1,0,0,0,0,0,0,0,0,0,0,0,0,1,1,1,1\r\n";
  struct Case {
    const char* name;
    std::string long_row;
  };
  // Each row is far over the 4096-byte limit in its own way: about 3 million digits in one field,
  // about a million empty fields, or a quoted field of about a million line feeds.
  const Case kCases[] = {
      {"a long field", "ABC,930319," + std::string(3 << 20, '7') + "\r\n"},
      {"many fields", std::string(1 << 20, ',') + "\r\n"},
      // A quoted field spanning many lines is one field: the row after it is still row 4.
      {"a quoted field over many lines", "\"" + std::string(1 << 20, '\n') + "\",930319\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The row after the long one has a bad ticker of its own, made by putting "A C" in place of
    // "XYZ". Its message proves that reading took up again at the right place and that rows are
    // still counted correctly.
    Write(csv_, std::string(kHeader) + kAbcRow + c.long_row + "A C" + xyz.substr(3));
    const ToolRun run = Tool({"import-csv", csv_, data_});
    EXPECT_EQ(run.code, kExitFailure);
    const std::string prefix = "forecast-data import-csv: " + csv_ + ": ";
    // The whole of standard error is compared: the long row gets one message, with no further
    // complaint about its columns or values.
    EXPECT_EQ(
        run.err,
        prefix +
            "row 3: more than 4096 bytes; a row of values is far shorter (the rest "
            "of the row is skipped)\n" +
            prefix +
            "row 4, column 1 (ticker): ticker \"A C\" holds a blank between its characters\n" +
            "forecast-data import-csv: " + data_ + " not written\n");
    EXPECT_FALSE(std::filesystem::exists(data_));
  }
}

TEST_F(CsvCommandTest, ManyProblemsNameTheFirstHundredAndCountTheRest) {
  std::string csv = std::string(kHeader) + kAbcRow;
  // The copies stand on rows 3 to 150002, and each one is a problem.
  for (int i = 0; i < 150000; ++i) csv += kAbcRow;  // each a duplicate of row 2
  Write(csv_, csv);
  const ToolRun run = Tool({"import-csv", csv_, data_});
  EXPECT_EQ(run.code, kExitFailure);
  std::vector<std::string> lines;
  std::istringstream in(run.err);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const std::string prefix = "forecast-data import-csv: " + csv_ + ": ";
  // 100 named problems, one line that counts the rest, and the closing note make 102. Only the
  // start of the output is shown on failure, since it could be very long.
  ASSERT_EQ(lines.size(), 102u) << run.err.substr(0, 2000);
  // The hundredth problem: the first is on row 3, so this one is on row 102.
  EXPECT_EQ(lines[99], prefix +
                           "row 102, column 1 (ticker): duplicate key \"ABC   930326\" "
                           "(ticker and date first on row 2)");
  // 150000 duplicates less the 100 named.
  EXPECT_EQ(lines[100], prefix + "149900 more problems not named (the first 100 are)");
  EXPECT_FALSE(std::filesystem::exists(data_));
}

TEST_F(CsvCommandTest, AWrongHeaderOrNoRowsIsRefused) {
  // The third case changes only the first letter: kHeader + 6 skips "ticker", and "Ticker" goes in
  // its place. Header names are thus matched by case, unlike the tickers in the rows. The last
  // case has data where the header should be.
  const std::vector<std::pair<std::string, std::string>> kCases = {
      {"", "the CSV is empty"},
      {kHeader, "no records: the CSV holds only its header"},
      {std::string("Ticker") + (kHeader + 6) + kAbcRow, "row 1: the header row must be ticker,"},
      {std::string(kAbcRow) + kAbcRow, "row 1: the header row must be"},
  };
  for (const auto& [text, message] : kCases) {
    SCOPED_TRACE(message);
    Write(csv_, text);
    const ToolRun run = Tool({"import-csv", csv_, data_});
    EXPECT_EQ(run.code, kExitFailure);
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(data_));
  }
}

TEST_F(CsvCommandTest, ExportOfARecordThatWouldNotComeBackNamesItAndWritesNoCsv) {
  std::string blank_last = kSampleAbcRecord;
  // LastField is the 6 characters at offset 72. All blanks is no number, so there is nothing to
  // write in the CSV.
  blank_last.replace(72, 6, "      ");
  std::string padded = kSampleAbcRecord;
  padded.replace(0, 12, "XYZ   930326");
  // PercentField1 is the 4 characters at offset 18. Blanks and 12 do read as a number, but the CSV
  // would carry just 12 and the padding would be lost.
  padded.replace(18, 4, "  12");
  // The first record is a good one under an earlier date, which makes the two bad ones records 2
  // and 3 in key order.
  Write(text_, std::string(kSampleAbcRecord).replace(6, 6, "930319") + "\n" + blank_last + "\n" +
                   padded + "\n");
  ASSERT_EQ(Tool({"load", text_, data_}).code, kExitOk);
  const ToolRun run = Tool({"export-csv", data_});
  EXPECT_EQ(run.code, kExitFailure);
  // Not even the header or the good first record may come out: the refusal has to be settled
  // before anything is written.
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("record 2 (key \"ABC   930326\"): LastField \"      \" does not convert"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("record 3 (key \"XYZ   930326\"): PercentField1 \"  12\" converts to 12"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("2 of 3 records cannot be exported"), std::string::npos) << run.err;
}

// A record whose key is not its first 12 bytes would come back from the CSV under another
// key, here one that differs in its last byte alone: it is named and no CSV is written.
TEST_F(CsvCommandTest, ExportOfARecordUnderAnotherKeyNamesItAndWritesNoCsv) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3 shell";
  Write(text_, std::string(kSampleAbcRecord) + "\n");
  ASSERT_EQ(Tool({"load", text_, data_}).code, kExitOk);
  std::string ghi = kSampleAbcRecord;
  ghi.replace(0, 3, "GHI");
  // The INSERT gives key and record separately, so they can disagree: the key ends in 930327, the
  // record's own date is 930326. Both are cast to BLOB because SQLite keeps text and blobs apart
  // and never finds them equal. The double quotes are for the shell, the single quotes inside them
  // for SQL.
  const std::string command =
      "sqlite3 '" + data_ + "' \"INSERT INTO records VALUES(CAST('GHI   930327' AS BLOB), CAST('" +
      ghi + "' AS BLOB));\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const ToolRun run = Tool({"export-csv", data_});
  EXPECT_EQ(run.code, kExitFailure);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("record 2 (key \"GHI   930327\"): it is stored under another key than "
                         "its first 12 bytes"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("1 of 2 records cannot be exported"), std::string::npos) << run.err;
}

TEST_F(CsvCommandTest, OperandsAndOptionsAreChecked) {
  // A wrong command line gives kExitUsage: an operand missing, one too many, or an unknown option.
  // A well-formed command whose file does not exist gives kExitFailure, as the last checks show.
  EXPECT_EQ(Tool({"import-csv", csv_}).code, kExitUsage);
  EXPECT_EQ(Tool({"import-csv", csv_, data_, "more"}).code, kExitUsage);
  EXPECT_EQ(Tool({"import-csv", "--force", csv_, data_}).code, kExitUsage);
  EXPECT_EQ(Tool({"export-csv"}).code, kExitUsage);
  EXPECT_EQ(Tool({"export-csv", "-x", data_}).code, kExitUsage);
  const ToolRun missing = Tool({"export-csv", data_});
  EXPECT_EQ(missing.code, kExitFailure);
  EXPECT_NE(missing.err.find(data_), std::string::npos);
  EXPECT_EQ(Tool({"import-csv", csv_, data_}).code, kExitFailure);  // no CSV there
}

// Every CSV writer (top, accuracy, export-csv, diff), one rule: a ticker of printable ASCII is
// written, one holding any other byte refuses the whole CSV (nothing on standard output) and is
// named escaped.
TEST(CsvWriters, OneRuleForTheFilesBytes) {
  struct Case {
    std::string ticker;
    const char* shown;  // in the refusal; empty: written
  };
  // The edges of printable ASCII are here: ~ (0x7E) is the last byte allowed, 0x7F the first above
  // it, 0x1F the last below the blank. In the refusal each bad byte appears as a backslash, x and
  // two hex digits, while good bytes beside it stay as they are.
  const Case kCases[] = {
      {"~Z", ""},
      {"A.Z", ""},
      {"\x7fZ", "\\x7fZ"},
      {"\x1fZ", "\\x1fZ"},
      {"\x1b]0;X", "\\x1b]0;X"},
      {"\xe2\x80\xaeZ", "\\xe2\\x80\\xaeZ"},  // UTF-8 U+202E: not ASCII
      {"Z\xc2\x9b", "Z\\xc2\\x9b"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.ticker);
    velt::testing::TempFolder folder("velt-csv-rule-");
    std::string text;
    for (const char* ticker : {"ABC", c.ticker.c_str()}) {
      // Two dates a week apart, so that accuracy has a later record by which to judge the earlier
      // forecast and so has rows to write.
      for (const char* date : {"930319", "930326"}) {
        text += testing::HandRecordText(
                    {ticker, date, 20, {testing::kUp[0], testing::kUp[1], testing::kUp[2]}}) +
                "\n";
      }
    }
    const std::string text_path = folder / "issue.txt", data = folder / "issue.OPT";
    Write(text_path, text);
    ASSERT_EQ(Tool({"load", text_path, data}).code, kExitOk);
    // The issue before: ABC alone, so that diff names the ticker as added.
    const std::string old_text = folder / "old.txt", old_data = folder / "old.OPT";
    // ABC's two records were added first and the lines are equally long, so the first half of the
    // text is ABC alone.
    Write(old_text, text.substr(0, text.size() / 2));
    ASSERT_EQ(Tool({"load", old_text, old_data}).code, kExitOk);
    const std::string ticker = c.ticker.substr(0, c.ticker.find_last_not_of(' ') + 1);
    struct Writer {
      std::vector<std::string> command;
      std::vector<std::string> rows;  // parts of its rows, when written
    };
    // The part ",9303" fits both dates. For diff only the added ticker is looked for, with the
    // line feed before it to show that it starts a row.
    const Writer kWriters[] = {
        {{"top", data, "--csv"}, {ticker + ",9303", "ABC,9303"}},
        {{"accuracy", data, "--csv"}, {ticker + ",9303", "ABC,9303"}},
        {{"export-csv", data}, {ticker + ",9303", "ABC,9303"}},
        {{"diff", old_data, data, "--csv"}, {"\n" + ticker + ",added,"}},
    };
    for (const Writer& writer : kWriters) {
      SCOPED_TRACE(writer.command[0]);
      const ToolRun run = Tool(writer.command);
      if (std::string(c.shown).empty()) {
        EXPECT_EQ(run.code, kExitOk) << run.err;
        for (const std::string& row : writer.rows) {
          EXPECT_NE(run.out.find(row), std::string::npos) << run.out;
        }
      } else {
        EXPECT_EQ(run.code, kExitFailure);
        // ABC could be written, yet its rows must not appear either: one bad ticker refuses the
        // whole CSV.
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.shown), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("; no CSV written\n"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find(c.ticker), std::string::npos);  // never raw
      }
    }
  }
}

}  // namespace
}  // namespace velt::tool
