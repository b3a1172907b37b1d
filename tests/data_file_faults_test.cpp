// The whole viewer (main driver, forecast store, command launcher on the POSIX host, the
// resident record engine) on data files that are missing, damaged, foreign, busy or replaced
// while it runs, through the paced virtual display. Each run shows the open's status and error
// lines, answers every later look-up with nothing, ends on "!" with the farewell and the close
// report, and leaves the folder exactly as it found it. Cases that need another process or
// another user are in tests/e2e/data_file_faults_test.sh.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_driver.h"
#include "app/product_settings.h"
#include "platform/records/record_engine.h"
#include "store/forecast_file.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_lines.h"
#include "tests/support/viewer_session.h"
#include "tools/frame/data_tool.h"

namespace velt {
namespace {

namespace fs = std::filesystem;

constexpr char kWorkedExample[] =
    "ABC   "
    "930326012345501249855060500050005000501924980850320500005000050000001600001632001584001592";
// The same ticker and date in a later issue, with other prices.
constexpr char kNextIssueAbc[] =
    "ABC   "
    "930326012345501249855060500050005000501924980850320500005000050000003200003264003168003184";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << path;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string Golden(const std::string& name) {
  const char* source = std::getenv("VELT_SOURCE_DIR");
  const fs::path root =
      source != nullptr ? fs::path(source) / "tests" : fs::path(__FILE__).parent_path();
  std::string text = ReadAll(root / "golden" / (name + ".txt"));
  EXPECT_FALSE(text.empty()) << "no golden screen " << name;
  return text;
}

// Everything in a folder as it stands: each entry's kind, size, bytes and modification time.
struct EntryState {
  fs::file_type type;
  std::string bytes;
  fs::file_time_type modified;
  fs::perms permissions;
  bool operator==(const EntryState&) const = default;
};
using FolderState = std::map<std::string, EntryState>;

FolderState StateOf(const fs::path& folder) {
  FolderState state;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const fs::file_status status = entry.symlink_status();
    state[entry.path().filename().string()] = {
        status.type(), entry.is_regular_file() ? ReadAll(entry.path()) : std::string(),
        entry.last_write_time(), status.permissions()};
  }
  return state;
}

// A text of records for the data tool, one per line.
std::string IssueText(const std::vector<std::string>& records) {
  std::string text;
  for (const std::string& record : records) text += record + "\n";
  return text;
}

// Builds `data_file` with the data tool from `records`.
void Load(const fs::path& scratch, const fs::path& data_file,
          const std::vector<std::string>& records) {
  const fs::path text = scratch / "issue.txt";
  WriteAll(text, IssueText(records));
  std::ostringstream out, err;
  const std::vector<std::string> args = {"load", text.string(), data_file.string()};
  ASSERT_EQ(tool::RunDataTool(args, out, err), 0) << err.str();
  fs::remove(text);
}

bool HaveSqliteShell() { return std::system("command -v sqlite3 >/dev/null 2>&1") == 0; }

// Runs `script` with the sqlite3 shell on the data file in `folder` (a file made by another
// tool); the script itself is kept in `scratch`.
void SqliteShell(const fs::path& folder, const fs::path& scratch, const std::string& script) {
  const fs::path file = scratch / "make.sql";
  WriteAll(file, script);
  const std::string command = "cd '" + folder.string() + "' && sqlite3 '#_930329.OPT' < '" +
                              file.string() + "' >/dev/null 2>&1";
  // Whatever the shell's status: a killed shell is one of the cases.
  [[maybe_unused]] const int status = std::system(command.c_str());
  fs::remove(file);
}

std::string RecordsSchema() {
  return std::string(kRecordFileSchema) + "INSERT INTO file_spec VALUES(96, 0, 12);\n";
}

std::string InsertSql(std::string_view key, std::string_view record) {
  return "INSERT INTO records VALUES(CAST('" + std::string(key) + "' AS BLOB), CAST('" +
         std::string(record) + "' AS BLOB));\n";
}

// One run of the whole viewer, with the picture of each of its waits checked to exist.
class ViewerRun : public testing::ViewerSession {
 public:
  using ViewerSession::ViewerSession;
  std::string WaitPicture(size_t index) const {
    EXPECT_LT(index, Waits().size());
    return index < Waits().size() ? Waits()[index].picture : std::string();
  }
};

// The first prompt after the opening notices, below the open's error lines for `status`.
std::string OpenErrorPicture(int status) {
  std::string picture = Golden("open_error");
  const std::string shown = "Status = 12\n";
  const size_t at = picture.find(shown);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos)
    picture.replace(at, shown.size(), "Status = " + std::to_string(status) + "\n");
  return picture;
}

// The next prompt after `typed` was entered at the prompt of `before` and showed nothing:
// the line's own end and the loop's line end scroll two rows, and a fresh prompt follows.
std::string NothingShownPicture(const std::string& before, const std::string& typed) {
  std::vector<std::string> lines = Lines(before);
  EXPECT_EQ(lines.size(), static_cast<size_t>(kScreenRows));
  if (lines.size() != static_cast<size_t>(kScreenRows)) return {};
  lines.back() = std::string(kTickerPrompt) + typed;
  lines.erase(lines.begin(), lines.begin() + 2);
  lines.push_back("");
  const std::string prompt(kTickerPrompt);
  lines.push_back(prompt.substr(0, prompt.find_last_not_of(' ') + 1));
  return Joined(lines);
}

// The farewell screen, followed by the close's error lines when `close_status` is not 0.
std::string QuitPicture(int close_status) {
  std::string farewell = Golden("farewell");
  if (close_status == 0) return farewell;
  std::vector<std::string> lines = Lines(farewell);
  if (lines.size() != static_cast<size_t>(kScreenRows)) return {};
  lines.erase(lines.begin(), lines.begin() + 3);
  lines.push_back("  Error in CLOSE operation. Status = " + std::to_string(close_status));
  lines.push_back("  Call " + std::string(settings::kSupportPhone) + " for assistance.");
  lines.push_back("");
  return Joined(lines);
}

class DataFileFaults : public ::testing::Test {
 protected:
  // A fresh folder for one case, holding what `make` put there.
  fs::path CaseFolder(const std::string& name) {
    fs::path folder = root_.Path() / name;
    fs::create_directory(folder);
    return folder;
  }
  fs::path Scratch() {
    fs::path scratch = root_.Path() / "scratch";
    fs::create_directories(scratch);
    return scratch;
  }

  testing::TempFolder root_{"velt-faults-"};
};

// Files that do not open (and one whose records do not fit): the status, its error lines, look-ups
// that show nothing, and "!" with the farewell, the close's report (the file is not open: 3) and a
// clean stop.
TEST_F(DataFileFaults, BadFilesGiveTheirStatusAndTheRunGoesOn) {
  const bool shell = HaveSqliteShell();
  if (!shell) GTEST_SKIP() << "no sqlite3 shell to make the damaged files";
  const fs::path scratch = Scratch();
  struct Case {
    const char* name;
    std::function<void(const fs::path& folder)> make;
    int status;
  };
  const Case kCases[] = {
      {"missing", [](const fs::path&) {}, kEngineFileNotFound},
      {"empty", [](const fs::path& folder) { WriteAll(folder / kForecastFileName, ""); },
       kEngineNotRecordFile},
      {"zero-filled",
       [](const fs::path& folder) {
         WriteAll(folder / kForecastFileName, std::string(16384, '\0'));
       },
       kEngineNotRecordFile},
      {"a text file",
       [](const fs::path& folder) {
         WriteAll(folder / kForecastFileName, IssueText({kWorkedExample}));
       },
       kEngineNotRecordFile},
      {"a truncated database",
       [&scratch](const fs::path& folder) {
         std::vector<std::string> records;
         for (int i = 0; i < 2000; ++i) {
           std::string record = kWorkedExample;
           record.replace(0, 6, "T" + std::to_string(100000 + i).substr(1));
           records.push_back(record);
         }
         const fs::path file = folder / kForecastFileName;
         Load(scratch, file, records);
         fs::resize_file(file, fs::file_size(file) / 2);
       },
       kEngineNotRecordFile},
      {"a database without the tables",
       [&scratch](const fs::path& folder) {
         SqliteShell(folder, scratch,
                     "CREATE TABLE notes(text);\nINSERT INTO notes VALUES('x');\n");
       },
       kEngineNotRecordFile},
      {"tables of the wrong shape",
       [&scratch](const fs::path& folder) {
         SqliteShell(folder, scratch,
                     "CREATE TABLE file_spec(length INTEGER);\nINSERT INTO file_spec VALUES(96);\n"
                     "CREATE TABLE records(ticker TEXT, data TEXT);\n");
       },
       kEngineNotRecordFile},
      {"a layout that is not a forecast file's",
       [&scratch](const fs::path& folder) {
         SqliteShell(
             folder, scratch,
             std::string(kRecordFileSchema) + "INSERT INTO file_spec VALUES(128, 0, 12);\n");
       },
       0},  // opens; its look-ups find the data buffer too short (22) and show nothing
      {"a folder of that name",
       [](const fs::path& folder) { fs::create_directory(folder / kForecastFileName); },
       kEngineNotRecordFile},
      {"a hot journal left by a killed loader",
       [&scratch](const fs::path& folder) {
         Load(scratch, folder / kForecastFileName, {kWorkedExample});
         // The shell loads more pages than its cache holds, then is killed mid-transaction.
         SqliteShell(folder, scratch,
                     "PRAGMA cache_size=1;\nBEGIN;\nCREATE TABLE filler(x);\n"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                     "2000) INSERT INTO filler SELECT randomblob(500) FROM n;\n"
                     ".system kill -9 $PPID\nCOMMIT;\n");
         EXPECT_TRUE(fs::exists(folder / "#_930329.OPT-journal"));
       },
       kEngineNeedsRecovery},
  };
  int number = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = CaseFolder("case" + std::to_string(++number));
    c.make(folder);
    const FolderState before = StateOf(folder);
    ViewerRun run(folder);
    EXPECT_EQ(run.Run({"ABC\r", "IBM\r", "!\r"}), 0);
    EXPECT_EQ(run.Ends(), 1);
    const std::string first_prompt = run.WaitPicture(2);
    if (c.status != 0) {
      EXPECT_EQ(first_prompt, OpenErrorPicture(c.status));
    } else {
      EXPECT_EQ(first_prompt.find("Error"), std::string::npos);
    }
    EXPECT_EQ(run.WaitPicture(3), NothingShownPicture(first_prompt, "ABC"));
    EXPECT_EQ(run.WaitPicture(4), NothingShownPicture(run.WaitPicture(3), "IBM"));
    EXPECT_EQ(run.FinalPicture(), QuitPicture(c.status != 0 ? kEngineFileNotOpen : 0));
    EXPECT_FALSE(run.ResidentAtEnd());
    EXPECT_EQ(run.ChildOutput(), "");  // neither outside program is in the folder
    EXPECT_EQ(StateOf(folder), before);
  }
}

// A file that opens but holds damaged records: a look-up that reaches one shows nothing, the
// good records still show their report, and the run ends cleanly.
TEST_F(DataFileFaults, DamagedRecordsShowNothingAndTheRestStillWorks) {
  if (!HaveSqliteShell()) GTEST_SKIP() << "no sqlite3 shell to make the damaged files";
  const fs::path folder = CaseFolder("damaged");
  std::string xyz_as_ibm = kWorkedExample;
  xyz_as_ibm.replace(0, 6, "XYZ   ");
  SqliteShell(folder, Scratch(),
              RecordsSchema() + InsertSql("ABC   930326", kWorkedExample) +
                  // a record of the wrong length
                  InsertSql("DEF   930326", "DEF   930326 too short") +
                  // a key that does not match its record
                  InsertSql("IBM   930326", xyz_as_ibm));
  const FolderState before = StateOf(folder);
  ViewerRun run(folder);
  EXPECT_EQ(run.Run({"DEF\r", "IBM\r", "ABC\r", "!\r"}), 0);
  const std::string first_prompt = run.WaitPicture(2);
  EXPECT_EQ(first_prompt.find("Error"), std::string::npos);
  EXPECT_EQ(run.WaitPicture(3), NothingShownPicture(first_prompt, "DEF"));
  EXPECT_EQ(run.WaitPicture(4), NothingShownPicture(run.WaitPicture(3), "IBM"));
  EXPECT_EQ(run.WaitPicture(5), Golden("report"));
  EXPECT_EQ(run.FinalPicture(), QuitPicture(0));
  EXPECT_EQ(StateOf(folder), before);
}

// The viewer never writes the data file: after a whole session (report, not-found screen,
// quit) its bytes, size and modification time are as before and nothing appeared beside it.
TEST_F(DataFileFaults, AWholeSessionLeavesTheFolderUntouched) {
  const fs::path folder = CaseFolder("session");
  Load(Scratch(), folder / kForecastFileName, {kWorkedExample});
  // An old modification time, so a write within the same clock tick would still show.
  fs::last_write_time(folder / kForecastFileName,
                      fs::file_time_type::clock::now() - std::chrono::hours(24));
  const FolderState before = StateOf(folder);
  ViewerRun run(folder);
  EXPECT_EQ(run.Run({"ABC\r", "ZZZ\r", "abc\r", "!\r"}), 0);
  EXPECT_EQ(run.WaitPicture(3), Golden("report"));
  EXPECT_NE(run.WaitPicture(4).find("ZZZ is NOT FOUND"), std::string::npos);
  EXPECT_EQ(run.WaitPicture(5), Golden("report"));
  EXPECT_EQ(run.FinalPicture(), QuitPicture(0));
  EXPECT_EQ(StateOf(folder), before);
}

// `count` records of tickers `letter` followed by five digits, then the ABC record `abc`:
// enough pages that look-ups read the file long after the open.
std::vector<std::string> ManyRecords(char letter, int count, const std::string& abc) {
  std::vector<std::string> records;
  for (int i = 0; i < count; ++i) {
    std::string record = abc;
    record.replace(0, 6, letter + std::to_string(100000 + i).substr(1));
    records.push_back(record);
  }
  records.push_back(abc);
  return records;
}

// The issue's file replaced (as the data tool does, by rename) or removed while the viewer
// runs: the viewer goes on with the issue it opened to the end of the run, and leaves the new
// file as the tool wrote it.
TEST_F(DataFileFaults, AFileReplacedWhileTheViewerRunsKeepsTheIssueItOpened) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& file, const fs::path& scratch)> change;
  };
  const Case kCases[] = {
      {"replaced by the data tool's load",
       [](const fs::path& file, const fs::path& scratch) {
         Load(scratch, file, ManyRecords('C', 3000, kNextIssueAbc));
       }},
      {"removed", [](const fs::path& file, const fs::path&) { fs::remove(file); }},
  };
  int number = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = CaseFolder("replaced" + std::to_string(++number));
    const fs::path file = folder / kForecastFileName;
    Load(Scratch(), file, ManyRecords('B', 2000, kWorkedExample));
    ViewerRun run(folder);
    FolderState changed;
    // At the first prompt, after the open.
    run.Display().AtWait(2, [&] {
      c.change(file, Scratch());
      changed = StateOf(folder);
    });
    EXPECT_EQ(run.Run({"ABC\r", "B01000\r", "B01999\r", "!\r"}), 0);
    EXPECT_EQ(run.WaitPicture(2).find("Error"), std::string::npos);
    EXPECT_EQ(run.WaitPicture(3), Golden("report"));
    EXPECT_NE(run.WaitPicture(4).find(" STOCK TICKER SYMBOL: B01000 "), std::string::npos);
    EXPECT_NE(run.WaitPicture(5).find(" STOCK TICKER SYMBOL: B01999 "), std::string::npos);
    EXPECT_EQ(run.FinalPicture(), QuitPicture(0));
    EXPECT_EQ(StateOf(folder), changed);
  }
}

// A file overwritten in place while it is open (by a copy that takes no lock, not the data
// tool's way), by a larger issue or cut down to a smaller one, may answer from either issue,
// but every answer is a real record of the ticker typed or nothing, nothing crashes, and the
// run ends as ever, leaving the file as it was written.
TEST_F(DataFileFaults, AFileOverwrittenInPlaceNeverGivesAWrongTickersReport) {
  struct Case {
    const char* name;
    int new_records;
  };
  const Case kCases[] = {{"by a larger issue", 3000}, {"by a smaller issue", 10}};
  int number = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = CaseFolder("overwritten" + std::to_string(++number));
    const fs::path file = folder / kForecastFileName;
    Load(Scratch(), file, ManyRecords('B', 2000, kWorkedExample));
    ViewerRun run(folder);
    FolderState changed;
    run.Display().AtWait(2, [&] {
      Load(Scratch(), Scratch() / "next.opt", ManyRecords('B', c.new_records, kNextIssueAbc));
      WriteAll(file, ReadAll(Scratch() / "next.opt"));
      changed = StateOf(folder);
    });
    const std::vector<std::string> tickers = {"ABC", "B01000", "B01999", "B00000"};
    std::vector<std::string> lines;
    lines.reserve(tickers.size());
    for (const std::string& ticker : tickers) lines.push_back(ticker + "\r");
    lines.push_back("!\r");
    EXPECT_EQ(run.Run(lines), 0);
    std::string before = run.WaitPicture(2);
    for (size_t i = 0; i < tickers.size(); ++i) {
      SCOPED_TRACE(tickers[i]);
      const std::string after = run.WaitPicture(3 + i);
      const bool report =
          after.find(" STOCK TICKER SYMBOL: " + tickers[i] + " ") != std::string::npos;
      const bool not_found =
          after.find(" SYMBOL: " + tickers[i] + " is NOT FOUND") != std::string::npos;
      EXPECT_TRUE(report || not_found || after == NothingShownPicture(before, tickers[i])) << after;
      before = after;
    }
    EXPECT_EQ(run.FinalPicture(), QuitPicture(0));
    EXPECT_EQ(StateOf(folder), changed);
  }
}

}  // namespace
}  // namespace velt
