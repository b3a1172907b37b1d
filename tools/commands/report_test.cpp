// Tests of the report command: the worked example's lines, the viewer's look-up (case,
// trailing blanks, the newest date, texts longer than a ticker, tickers before every key), the
// not-found text, several tickers in one run, and failures of the file and the arguments.

#include <gtest/gtest.h>

#include <filesystem>

#include <sstream>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_lines.h"
#include "tests/support/tool_run.h"
#include "tools/base/exit_codes.h"
#include "tools/compute/sample_issue.h"
#include "tools/frame/data_tool.h"

namespace velt::tool {
namespace {

// Starts with the blank that follows the ticker, so the whole expected output is " SYMBOL: ", the
// ticker as shown, then this tail. A blank ticker therefore leaves two blanks in a row.
constexpr char kNotFoundTail[] =
    " is NOT FOUND in this OPTIONABLE STOCKS data base.\n"
    "\n"
    " If this is NOT an OPTIONABLE stock, please order the NYSE+AMEX+OTC\n"
    "\n"
    " 6,000 stock data base and try again.\n";

// Each test gets its own folder and a data file of three records, with the keys ABC 930319, ABC
// 930326 and DEF 930326. It is built through the load command, so a broken load fails every test
// here in SetUp.
class ReportCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ABC's older record differs in its date and its last price; DEF sorts after ABC.
    std::string older = kSampleAbcRecord;
    // The key is the 6-byte ticker followed by the 6-byte date. Each replacement keeps its field's
    // width, so the record's length and the later fields' offsets stay as they were.
    older.replace(6, 6, "930319");
    // A different last price makes a look-up that stops at the older record visible on the screen,
    // not only in its date.
    older.replace(72, 6, "003200");
    std::string def = kSampleAbcRecord;
    def.replace(0, 6, "DEF   ");
    std::string error;
    ASSERT_TRUE(WriteWholeFile(text_, older + "\n" + kSampleAbcRecord + "\n" + def + "\n", &error));
    ASSERT_EQ(Tool({"load", text_, data_}).code, kExitOk);
  }
  // Declared before the two paths because members are initialized in declaration order and both
  // paths are built from it.
  testing::TempFolder folder_{"velt-report-"};
  const std::string text_ = folder_ / "issue.txt";
  const std::string data_ = folder_ / "#_930329.OPT";
};

TEST_F(ReportCommandTest, WorkedExampleIsTheViewersReport) {
  const ToolRun run = Tool({"report", data_, "ABC"});
  EXPECT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> lines = Lines(run.out);
  // An assertion, since the indexes up to 23 below would run past a shorter vector.
  ASSERT_EQ(lines.size(), 24u) << run.out;
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[11], " STOCK TICKER SYMBOL: ABC      DATE OF FORECAST (YYMMDD): 930326");
  EXPECT_EQ(lines[13], " LAST:  50.000   HIGH:  51.000   LOW:  49.500  PREV.CLOSE:  49.750");
  // The net change is the last price less the previous close: 50.000 - 49.750 = 0.250.
  EXPECT_EQ(lines[15], " NET CHANGE:   0.250    VOLUME:  1234500");
  EXPECT_EQ(lines[23],
            "      10     5.0    55.0       -12    -5.0    45.0       35    17.5    67.5");
  EXPECT_EQ(run.out.back(), '\n');
  for (const std::string& line : lines) {
    EXPECT_TRUE(line.empty() || line.back() != ' ') << "trailing blank: " << line;
  }
}

TEST_F(ReportCommandTest, TickersAreLookedUpAsTheViewerDoes) {
  const std::string abc = Tool({"report", data_, "ABC"}).out;
  // All three become the search key "ABC   999999", and the greatest key not above it is ABC's
  // 930326 record.
  for (const char* typed : {"abc", "aBc  ", "ABC   "}) {
    SCOPED_TRACE(typed);
    const ToolRun run = Tool({"report", data_, typed});
    EXPECT_EQ(run.code, kExitOk) << run.err;
    EXPECT_EQ(run.out, abc);
  }
}

TEST_F(ReportCommandTest, TickersTheFileDoesNotHoldGetTheNotFoundText) {
  struct Case {
    std::string typed;
    std::string shown;
  };
  const std::vector<Case> kCases = {
      {"XYZ", "XYZ"},            // sorts after every key: DEF's record comes back
      {"abcdefgh", "ABCDEFGH"},  // ABCDEF999999 finds ABC's record, whose ticker differs
      {"AAA", "AAA"},            // sorts before every key: no record
      {"  ", ""},                // six blanks: no record
      {" ABC", " ABC"},          // a leading blank stays
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    const ToolRun run = Tool({"report", data_, c.typed});
    EXPECT_EQ(run.code, kExitFailure);
    // The whole output is compared, so a neighbouring record returned by the less-or-equal search
    // cannot slip onto the screen.
    EXPECT_EQ(run.out, " SYMBOL: " + c.shown + kNotFoundTail);
    EXPECT_NE(run.err.find(c.shown + " not found"), std::string::npos) << run.err;
  }
}

// A ticker of a letter above ASCII is found as the viewer finds it typed: its UTF-8 read in
// code page 437, and the screen and the messages show it in UTF-8 again.
TEST_F(ReportCommandTest, ALetterAboveAsciiIsReadAsTypedAtTheViewersPrompt) {
  std::string umlaut = kSampleAbcRecord;
  umlaut.replace(0, 6,
                 "\x8e"
                 "BC   ");
  std::string error;
  ASSERT_TRUE(WriteWholeFile(text_, umlaut + "\n", &error));
  std::filesystem::remove(data_);
  ASSERT_EQ(Tool({"load", text_, data_}).code, kExitOk);
  const ToolRun found = Tool({"report", data_,
                              "\xc3\x84"
                              "BC"});
  EXPECT_EQ(found.code, kExitOk) << found.err;
  EXPECT_NE(found.out.find(" STOCK TICKER SYMBOL: \xc3\x84"
                           "BC "),
            std::string::npos)
      << found.out;
  // Its neighbour in the code page is another ticker.
  const ToolRun ring = Tool({"report", data_,
                             "\xc3\x85"
                             "BC"});
  EXPECT_EQ(ring.code, kExitFailure);
  EXPECT_EQ(ring.out,
            " SYMBOL: \xc3\x85"
            "BC" +
                std::string(kNotFoundTail));
  EXPECT_EQ(ring.err, "forecast-data report: " + data_ +
                          ": \xc3\x85"
                          "BC not found\n");
}

TEST_F(ReportCommandTest, SeveralTickersStandOnPagesOfTheirOwn) {
  const std::string abc = Tool({"report", data_, "ABC"}).out;
  const std::string def = Tool({"report", data_, "DEF"}).out;
  EXPECT_NE(def.find(" STOCK TICKER SYMBOL: DEF "), std::string::npos);
  const ToolRun all_found = Tool({"report", data_, "ABC", "def"});
  EXPECT_EQ(all_found.code, kExitOk);
  EXPECT_EQ(all_found.out, abc + "\f\n" + def);
  const ToolRun one_missing = Tool({"report", data_, "ABC", "QQQ", "DEF"});
  EXPECT_EQ(one_missing.code, kExitFailure);
  // A missing ticker takes its place between the form feeds and does not stop the run; only the
  // exit code remembers it.
  EXPECT_EQ(one_missing.out, abc + "\f\n SYMBOL: QQQ" + kNotFoundTail + "\f\n" + def);
}

// A path is a path: one with blanks, or longer than the record manager's names, opens too.
TEST_F(ReportCommandTest, AnyPathOpensAsThePlainOneDoes) {
  const std::string abc = Tool({"report", data_, "ABC"}).out;
  // Without this, a failing plain report would let the comparisons below pass on two empty
  // outputs.
  ASSERT_NE(abc, "");
  // The path grows by 14 characters a step until it has at least 260, past the 254 bytes the
  // record manager takes. Many short folder names are used because file systems also limit a
  // single name.
  std::filesystem::path deep = folder_.Path() / "my issues";
  while (deep.string().size() < 260) deep /= "a folder name";
  std::filesystem::create_directories(deep);
  for (const std::string& path : {folder_ / "my issue.OPT", (deep / "issue.OPT").string()}) {
    std::filesystem::copy_file(data_, path);
    const ToolRun run = Tool({"report", path, "ABC"});
    EXPECT_EQ(run.code, kExitOk) << run.err;
    EXPECT_EQ(run.out, abc);
    EXPECT_EQ(Tool({"history", path, "ABC"}).code, kExitOk);
  }
}

TEST_F(ReportCommandTest, FileFailuresAndUsageErrors) {
  const ToolRun missing = Tool({"report", folder_ / "none.OPT", "ABC"});
  EXPECT_EQ(missing.code, kExitFailure);
  EXPECT_NE(missing.err.find("the Open gave status 12 (file not found)"), std::string::npos)
      << missing.err;
  EXPECT_EQ(missing.out, "");
  const ToolRun not_a_file = Tool({"report", text_, "ABC"});
  EXPECT_EQ(not_a_file.code, kExitFailure);
  EXPECT_NE(not_a_file.err.find("status 30"), std::string::npos) << not_a_file.err;
  // The blank sends this path through the alias, which fails before the record manager is called,
  // so the message carries the system's error text and no status.
  const ToolRun blank = Tool({"report", folder_ / "a b.OPT", "ABC"});
  EXPECT_EQ(blank.code, kExitFailure);
  EXPECT_EQ(blank.err, "forecast-data report: cannot open " + (folder_ / "a b.OPT") +
                           ": No such file or directory\n");

  EXPECT_EQ(Tool({"report", data_}).code, kExitUsage);
  EXPECT_EQ(Tool({"report"}).code, kExitUsage);
  // An empty ticker is refused as a usage error, whereas one made of blanks is looked up and
  // reported as not found.
  EXPECT_EQ(Tool({"report", data_, ""}).code, kExitUsage);
  EXPECT_EQ(Tool({"report", "--page", data_, "ABC"}).code, kExitUsage);
  EXPECT_EQ(Tool({"report", data_, std::string(127, 'A')}).code, kExitUsage);
  EXPECT_EQ(Tool({"report", data_, "--", "-ABC"}).code, kExitFailure);  // looked up, not found
}

}  // namespace
}  // namespace velt::tool
