// Golden screens of the viewer: the pictures of the notice screens, the report, the not-found
// screen and the record manager's error lines, driven with scripted keys through the paced
// virtual display and compared row for row with tests/golden/*.txt, with the cursor.
// VELT_UPDATE_GOLDEN=1 writes the files anew instead of comparing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_driver.h"
#include "app/notice_screens.h"
#include "app/product_settings.h"
#include "tests/support/fake_record_manager.h"
#include "tests/support/paced_display.h"
#include "tests/support/simulated_memory_host.h"
#include "tests/support/test_end.h"
#include "tests/support/text_lines.h"

namespace velt {
namespace {

using testing::ProgramEnded;

std::filesystem::path GoldenPath(const std::string& name) {
  const char* source = std::getenv("VELT_SOURCE_DIR");
  std::filesystem::path root = source ? std::filesystem::path(source) / "tests"
                                      : std::filesystem::path(__FILE__).parent_path();
  return root / "golden" / (name + ".txt");
}

// Compares a picture with its golden file, printing the rows that differ.
void ExpectGolden(const std::string& name, const std::string& picture) {
  const std::filesystem::path path = GoldenPath(name);
  if (const char* update = std::getenv("VELT_UPDATE_GOLDEN"); update && *update == '1') {
    std::ofstream(path, std::ios::binary) << picture;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no golden file " << path;
  std::stringstream expected;
  expected << in.rdbuf();
  if (expected.str() == picture) return;
  std::vector<std::string> want = Lines(expected.str());
  std::vector<std::string> got = Lines(picture);
  std::ostringstream diff;
  diff << "--- " << path.string() << "\n+++ screen\n";
  for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string w = i < want.size() ? want[i] : "<none>";
    const std::string g = i < got.size() ? got[i] : "<none>";
    if (w == g) {
      diff << "  " << i + 1 << " |" << w << "\n";
    } else {
      diff << "- " << i + 1 << " |" << w << "\n+ " << i + 1 << " |" << g << "\n";
    }
  }
  ADD_FAILURE() << "screen " << name << " differs from its golden file\n" << diff.str();
}

struct Cursor {
  int column;
  int row;
};

void ExpectScreen(const std::string& name, const testing::PacedDisplay::Wait& wait, Cursor cursor) {
  SCOPED_TRACE(name);
  ExpectGolden(name, wait.picture);
  EXPECT_EQ(wait.column, cursor.column);
  EXPECT_EQ(wait.row, cursor.row);
}

testing::PacedDisplay::Wait Now(const TextScreen& screen) {
  return {PictureText(screen), screen.CursorColumn(), screen.CursorRow()};
}

constexpr char kWorkedExample[] =
    "ABC   "
    "930326012345501249855060500050005000501924980850320500005000050000001600001632001584001592";

// The whole viewer on the virtual display: the driver, the real store and launcher, a fake
// record manager holding the worked example, and the simulated memory host.
class ViewerScreens : public ::testing::Test {
 protected:
  ViewerScreens() { manager_.Add(kWorkedExample); }

  // Two keys for the opening pauses, then one line per batch; returns the exit code.
  int Run(const std::vector<std::string>& lines) {
    display_.Type(" ");
    display_.Type(" ");
    for (const std::string& line : lines) display_.Type(line);
    try {
      driver_.Run();
    } catch (const ProgramEnded& ended) {
      return ended.code;
    }
    return -1;
  }
  // The picture at the program's wait for keys number `index` (2: the first prompt).
  testing::PacedDisplay::Wait WaitAt(size_t index) const {
    EXPECT_LT(index, display_.Waits().size());
    return index < display_.Waits().size() ? display_.Waits()[index]
                                           : testing::PacedDisplay::Wait{};
  }

  TextScreen screen_;
  testing::PacedDisplay display_;
  testing::TestEnd end_;
  ConsoleWriter console_{screen_, display_, end_};
  testing::SimulatedMemoryHost host_;
  CommandLauncher launcher_{host_};
  RecordVector vector_;
  testing::FakeRecordManager manager_{vector_};
  ForecastStore store_{vector_, launcher_, console_, std::string(settings::kSupportPhone)};
  MainDriver driver_{console_, store_, launcher_, end_};
};

TEST_F(ViewerScreens, OpeningNotices) {
  display_.Type(" ");
  display_.Type(" ");
  ShowOpeningNotices(console_);
  ASSERT_EQ(display_.Waits().size(), 2u);
  ExpectScreen("sample_issue", display_.Waits()[0], {1, 25});
  ExpectScreen("free_offer", display_.Waits()[1], {1, 25});
  ExpectScreen("equilibrium", Now(screen_), {1, 25});
}

TEST_F(ViewerScreens, Farewell) {
  ShowFarewellNotice(console_);
  ExpectScreen("farewell", Now(screen_), {1, 25});
}

TEST_F(ViewerScreens, ReportAfterTheNextPromptsLineEnd) {
  Run({"ABC\r"});
  ExpectScreen("report", WaitAt(3), {46, 25});
}

TEST_F(ViewerScreens, NotFoundShowsTheWholeUpperCasedText) {
  Run({"abcdefgh\r"});
  ExpectScreen("not_found", WaitAt(3), {46, 25});
}

TEST_F(ViewerScreens, NotFoundOfBlanksOnly) {
  // A ticker below six blanks in key order, so that a look-up of blanks finds a record.
  manager_.Add(std::string("\x01") + std::string(kWorkedExample).substr(1));
  Run({"    \r"});
  ExpectScreen("not_found_blanks", WaitAt(3), {46, 25});
}

TEST_F(ViewerScreens, OpenErrorAboveTheFirstPrompt) {
  manager_.FailOpen(12);
  Run({});
  ExpectScreen("open_error", WaitAt(2), {46, 25});
}

TEST_F(ViewerScreens, CloseAndStopErrorsBelowTheFarewell) {
  manager_.FailClose(3);
  manager_.FailStop(20);
  EXPECT_EQ(Run({"!\r"}), 0);
  ExpectScreen("quit_errors", Now(display_.Shown()), {1, 25});
}

}  // namespace
}  // namespace velt
