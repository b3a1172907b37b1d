// The data tool's printed report against the viewer's golden screens: for the worked example
// record, `forecast-data report` writes the rows that the viewer's report screen holds before
// the next prompt scrolls it up one line, and the not-found text of the viewer's not-found
// screen, with the exit status of each.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_lines.h"
#include "tools/base/exit_codes.h"
#include "tools/compute/sample_issue.h"
#include "tools/frame/data_tool.h"

namespace velt {
namespace {

std::string SourceDir() {
  const char* source = std::getenv("VELT_SOURCE_DIR");
  return source ? source : std::filesystem::path(__FILE__).parent_path().parent_path().string();
}

std::vector<std::string> GoldenLines(const std::string& name) {
  std::string bytes, error;
  EXPECT_TRUE(tool::ReadWholeFile(SourceDir() + "/tests/golden/" + name, &bytes, &error)) << error;
  return Lines(bytes);
}

struct ToolRun {
  int status = -1;
  std::string out;
};

ToolRun DataTool(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  ToolRun run;
  run.status = tool::RunDataTool(args, out, err);
  run.out = out.str();
  return run;
}

class ReportPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(tool::WriteWholeFile(folder_ / "issue.txt",
                                     std::string(tool::kSampleAbcRecord) + "\n", &error));
    ASSERT_EQ(DataTool({"load", folder_ / "issue.txt", data_}).status, 0);
  }
  testing::TempFolder folder_{"velt-print-"};
  const std::string data_ = folder_ / "#_930329.OPT";
};

TEST_F(ReportPrintTest, ReportIsTheViewersScreenBeforeThePromptScrollsIt) {
  const ToolRun run = DataTool({"report", data_, "abc"});
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> printed = Lines(run.out);
  const std::vector<std::string> golden = GoldenLines("report.txt");
  ASSERT_EQ(printed.size(), 24u);
  ASSERT_GE(golden.size(), 23u);
  // The viewer's line end before its prompt moved rows 2 to 24 up to rows 1 to 23.
  EXPECT_EQ(printed[0], "");
  for (size_t row = 1; row < 24; ++row) {
    EXPECT_EQ(printed[row], golden[row - 1]) << "row " << row + 1;
  }
}

TEST_F(ReportPrintTest, NotFoundIsTheViewersNotFoundText) {
  // The golden not-found screen answers "abcdefgh": rows 4 to 8 hold its text.
  const ToolRun run = DataTool({"report", data_, "abcdefgh"});
  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> printed = Lines(run.out);
  const std::vector<std::string> golden = GoldenLines("not_found.txt");
  ASSERT_EQ(printed.size(), 5u);
  ASSERT_GE(golden.size(), 8u);
  EXPECT_EQ(printed[0], " SYMBOL: ABCDEFGH is NOT FOUND in this OPTIONABLE STOCKS data base.");
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(printed[i], golden[i + 3]) << "line " << i + 1;
}

}  // namespace
}  // namespace velt
