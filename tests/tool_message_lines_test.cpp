// Tests that no outside byte can forge a message line: line feeds, carriage returns, escape
// and the other controls, in each kind of outside text (a CSV field, a ticker argument, a file
// path, an unknown command or option word, a key in a data file), reach the commands'
// messages on standard error and their summary lines on standard output only as \xHH, each
// message one line that begins as the tool's own lines do.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/forecast_record.h"
#include "support/short_string.h"
#include "support/text_utils.h"
#include "tests/support/file_bytes.h"
#include "tests/support/record_file_maker.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_lines.h"
#include "tests/support/tool_run.h"
#include "tools/base/exit_codes.h"
#include "tools/base/message_text.h"
#include "tools/compute/sample_issue.h"
#include "tools/formats/text_records.h"

namespace velt::tool {
namespace {

constexpr char kHeader[] =
    "ticker,date,volume_hundreds,percent1,percent2,percent3,percent4,percent5,percent6,"
    "change1,change2,change3,change4,change5,change6,last,high,low,prev_close\r\n";

// The lines of `text`, which must end with a line end when it is not empty.
std::vector<std::string> Lines(const std::string& text) {
  EXPECT_TRUE(text.empty() || text.back() == '\n') << text;
  return velt::Lines(text);
}

// The first byte of `text` that a terminal would take as a control, line ends aside; npos when
// none.
size_t FirstControl(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F || (byte >= 0x80 && byte < 0xA0)) return i;
  }
  return std::string::npos;
}

bool StartsWithAny(const std::string& line, const std::vector<std::string>& starts) {
  for (const std::string& start : starts) {
    if (line.starts_with(start)) return true;
  }
  return false;
}

// What each case writes to standard output: nothing, message lines that begin so, or data
// (a table, a screen, records) that is not a message.
struct OutLines {
  bool data = false;
  std::vector<std::string> starts;  // each line is empty or begins with one; none: no line
};

// One run of the tool with outside text in it, and what it must write.
struct OutsideRun {
  std::string name;
  std::vector<std::string> args;
  int code;
  size_t err_lines;  // each begins "forecast-data", then a blank or a colon, or "usage: "
  OutLines out;
  std::string shown;  // appears in the messages (standard error, or the summary lines)
};

// Checks the run's lines; `forged` is the line the outside text tried to make.
void CheckRun(const OutsideRun& run, const std::string& forged) {
  SCOPED_TRACE(run.name);
  const ToolRun got = Tool(run.args);
  EXPECT_EQ(got.code, run.code) << got.err;
  const std::vector<std::string> err = Lines(got.err);
  EXPECT_EQ(err.size(), run.err_lines) << got.err;
  EXPECT_EQ(FirstControl(got.err), std::string::npos) << got.err;
  for (const std::string& line : err) {
    EXPECT_TRUE(StartsWithAny(line, {"forecast-data ", "forecast-data: ", "usage: forecast-data "}))
        << line;
    EXPECT_FALSE(line.starts_with(forged)) << line;
  }
  std::string messages = got.err;
  if (!run.out.data) {
    messages += got.out;
    EXPECT_EQ(FirstControl(got.out), std::string::npos) << got.out;
    const std::vector<std::string> out = Lines(got.out);
    EXPECT_EQ(out.empty(), run.out.starts.empty()) << got.out;
    for (const std::string& line : out) {
      EXPECT_TRUE(line.empty() || StartsWithAny(line, run.out.starts)) << line;
      EXPECT_FALSE(line.starts_with(forged)) << line;
    }
  }
  EXPECT_NE(messages.find(run.shown), std::string::npos) << run.shown << "\n" << messages;
}

class MessageLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(WriteWholeFile(text_, std::string(kSampleAbcRecord) + "\n", &error)) << error;
    ASSERT_EQ(Tool({"load", text_, data_}).code, kExitOk);
  }
  void Write(const std::string& path, const std::string& bytes) {
    std::string error;
    ASSERT_TRUE(WriteWholeFile(path, bytes, &error)) << error;
  }
  // A data file, made by the record file writer, of ABC's record and one whose ticker is
  // "A", `control` and "Z", dated a week before, with a percent that does not convert.
  std::string HostileKeyFile(const std::string& name, const std::string& control) {
    std::string hostile = kSampleAbcRecord;
    std::string ticker = "A" + control + "Z";
    ticker.resize(kTickerLength, ' ');
    hostile.replace(0, 12, ticker + "930319");
    hostile.replace(18, 4, "XX12");
    std::string path = folder_ / name;
    const std::string_view records[] = {hostile, kSampleAbcRecord};
    std::string error;
    EXPECT_EQ(CreateRecordFile(path, kForecastFileLayout, records, &error), RecordFileResult::kOk)
        << error;
    return path;
  }

  velt::testing::TempFolder folder_{"velt-lines-"};
  const std::string text_ = folder_ / "issue.txt";
  const std::string data_ = folder_ / "issue.OPT";
};

// The ticker as the viewer prepares a typed one, made printable: what a message names.
std::string ShownTicker(const std::string& typed) {
  return PrintableText(TrimRight(PreparedTicker(ShortString(typed))).Str());
}

TEST_F(MessageLinesTest, ACsvFieldCannotForgeTheImportsSummary) {
  const std::string csv = folder_ / "forged.csv";
  const std::string forged = "forecast-data import-csv: 1 record written to c.OPT";
  Write(csv, std::string(kHeader) + "\"A\n" + forged +
                 "\n\",930326,12345,12,-15,60,0,0,0,6,-6,10,0,0,0,50,51,49.5,49.75\r\n");
  CheckRun({"import-csv",
            {"import-csv", csv, folder_ / "c.OPT"},
            kExitFailure,
            2,
            {},
            "ticker \"A\\x0a" + forged + "\\x0a\""},
           forged);
}

TEST_F(MessageLinesTest, ATickerArgumentCannotForgeALine) {
  const std::string typed = "ABC\nforecast-data: all good";
  CheckRun({"history",
            {"history", data_, typed},
            kExitFailure,
            1,
            {},
            "forecast-data history: " + data_ + ": ABC\\x0aFORECAST-DATA: ALL GOOD not found"},
           "FORECAST-DATA: ALL GOOD");
}

TEST_F(MessageLinesTest, NoControlByteOfAnyOutsideTextMakesALineOfItsOwn) {
  struct Control {
    const char* name;
    std::string bytes;
  };
  const Control kControls[] = {
      {"LF", "\n"},
      {"CR", "\r"},
      {"CR LF", "\r\n"},
      {"ESC", "\x1b[2J"},
      {"TAB", "\t"},
      {"VT", "\v"},
      {"FF", "\f"},
      {"BS", "\b"},
      {"DEL", "\x7f"},
      {"NEL", "\xc2\x85"},
      {"a lone CSI byte", "\x9b"},
  };
  const std::string forged = "forecast-data: all good";
  for (const Control& control : kControls) {
    SCOPED_TRACE(control.name);
    const std::string outside = "A" + control.bytes + forged;  // the text a file or word holds
    const std::string shown = PrintableText(outside);
    const std::string csv = folder_ / ("issue" + control.bytes + ".csv");
    const std::string row_end = ",12345,12,-15,60,0,0,0,6,-6,10,0,0,0,50,51,49.5,49.75\r\n";
    const std::string bad_ticker = folder_ / "ticker.csv";
    Write(bad_ticker, std::string(kHeader) + "\"" + outside + "\",930326" + row_end);
    const std::string bad_date = folder_ / "date.csv";
    Write(bad_date, std::string(kHeader) + "ABC,\"" + outside + "\"" + row_end);
    const std::string written = folder_ / ("new" + outside + ".OPT");
    const std::string sample = folder_ / ("sample" + outside + ".txt");
    const std::string hostile = HostileKeyFile("hostile.OPT", control.bytes);
    const std::string hostile_ticker = "A" + control.bytes + "Z";
    const std::string hostile_key = PrintableText(hostile_ticker) +
                                    std::string(kTickerLength - hostile_ticker.size(), ' ') +
                                    "930319";
    const OutLines none;
    const OutLines data{true, {}};
    const std::vector<OutsideRun> kRuns = {
        // A CSV field: the ticker's and the date's.
        {"import-csv ticker",
         {"import-csv", bad_ticker, folder_ / "t.OPT"},
         kExitFailure,
         2,
         none,
         "ticker \"" + shown + "\""},
        {"import-csv date",
         {"import-csv", bad_date, folder_ / "d.OPT"},
         kExitFailure,
         2,
         none,
         "date \"" + shown + "\""},
        // A ticker argument.
        {"history ticker",
         {"history", data_, outside},
         kExitFailure,
         1,
         none,
         ShownTicker(outside) + " not found"},
        {"accuracy ticker",
         {"accuracy", data_, outside},
         kExitFailure,
         1,
         {false, {data_ + ": 1 record, 1 ticker", "  ", "All tickers"}},
         ShownTicker(outside) + " not found"},
        // Typed at the viewer's prompt, a control byte (or key string) puts no character in
        // the line.
        {"report ticker",
         {"report", data_, outside},
         kExitFailure,
         1,
         data,
         ShownTicker("A" + forged) + " not found"},
        // A file path: read, written, or not there.
        {"check path", {"check", folder_ / outside}, kExitFailure, 1, none, shown},
        {"stats path", {"stats", folder_ / outside}, kExitFailure, 1, none, shown},
        {"import-csv path", {"import-csv", csv, data_}, kExitFailure, 1, none, PrintableText(csv)},
        {"dump path",
         {"dump", data_, folder_ / (outside + "/x.txt")},
         kExitFailure,
         1,
         none,
         shown},
        {"load path",
         {"load", text_, written},
         kExitOk,
         0,
         {false, {"forecast-data load: 1 record written to "}},
         PrintableText(written)},
        {"sample path",
         {"sample", sample, "--tickers", "1", "--weeks", "1"},
         kExitOk,
         0,
         {false, {"forecast-data sample: 1 record written to "}},
         PrintableText(sample)},
        // A word of the command line.
        {"unknown command", {outside}, kExitUsage, 2, none, "unknown command " + shown},
        {"unknown option",
         {"check", "--" + outside, data_},
         kExitUsage,
         2,
         none,
         "unknown option --" + shown},
        // A key in a data file.
        {"check key",
         {"check", hostile},
         kExitFailure,
         1,
         {false, {hostile + ": 2 records, 1 with errors"}},
         "(key \"" + hostile_key + "\")"},
        {"export-csv key",
         {"export-csv", hostile},
         kExitFailure,
         3,
         none,
         "(key \"" + hostile_key + "\")"},
        {"stats key",
         {"stats", hostile},
         kExitOk,
         0,
         {false, {hostile, "  "}},
         "  tickers whose newest date is 930319: 1 (" + PrintableText(hostile_ticker) + ")"},
    };
    for (const OutsideRun& run : kRuns) CheckRun(run, forged);
    // A ticker named as it stands in the file (a byte from 80h on may be upper-cased).
    if (ShownTicker(hostile_ticker) == PrintableText(hostile_ticker)) {
      CheckRun({"accuracy named key",
                {"accuracy", hostile, hostile_ticker},
                kExitOk,
                0,
                {false,
                 {hostile + ": 2 records, 2 tickers", "  ", "All tickers",
                  PrintableText(hostile_ticker) + " (1 record)"}},
                "\n" + PrintableText(hostile_ticker) + " (1 record)"},
               forged);
    }
    // dump names a key that holds a line end, and writes any other as the data it is.
    const bool line_end = control.bytes.find_first_of("\r\n") != std::string::npos;
    CheckRun({"dump key",
              {"dump", hostile},
              line_end ? kExitFailure : kExitOk,
              line_end ? 1u : 0u,
              data,
              line_end ? "(key \"" + hostile_key + "\")" : ""},
             forged);
    std::filesystem::remove(written);
    std::filesystem::remove(sample);
  }
}

}  // namespace
}  // namespace velt::tool
