// Tests of "-" as standard input (load, import-csv) and standard output (sample, dump,
// export-csv), of the optional output file of dump and export-csv, and of a failed write
// named with its reason. Standard input is a pipe or a file put on descriptor 0 for one run
// (each test runs in a process of its own) and put back after it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <streambuf>
#include <thread>

#include "tests/support/file_bytes.h"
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

constexpr char kCsv[] =
    "ticker,date,volume_hundreds,percent1,percent2,percent3,percent4,percent5,percent6,"
    "change1,change2,change3,change4,change5,change6,last,high,low,prev_close\r\n"
    "ABC,930326,12345,12,-15,60,0,0,0,6,-6,10,0,0,0,50,51,49.5,49.75\r\n";

// Runs the tool with `bytes` as its standard input through a pipe (written by a thread, so
// any size goes), and puts the old standard input back.
ToolRun ToolReadingPipe(const std::vector<std::string>& args, const std::string& bytes) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {-1, "", "pipe failed"};
  const int saved = dup(STDIN_FILENO);
  dup2(pipe_ends[0], STDIN_FILENO);
  close(pipe_ends[0]);
  std::thread writer([&] {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t wrote = write(pipe_ends[1], bytes.data() + done, bytes.size() - done);
      if (wrote <= 0) break;
      done += static_cast<size_t>(wrote);
    }
    close(pipe_ends[1]);
  });
  ToolRun run = Tool(args);
  dup2(saved, STDIN_FILENO);  // ends the pipe's reading side, should the tool have stopped early
  close(saved);
  writer.join();
  return run;
}

// Runs the tool with the file `path` as its standard input (-1: standard input closed).
ToolRun ToolReadingFile(const std::vector<std::string>& args, const std::string& path) {
  const int saved = dup(STDIN_FILENO);
  if (path.empty()) {
    close(STDIN_FILENO);
  } else {
    const int fd = open(path.c_str(), O_RDONLY);
    dup2(fd, STDIN_FILENO);
    close(fd);
  }
  ToolRun run = Tool(args);
  dup2(saved, STDIN_FILENO);
  close(saved);
  return run;
}

std::string Contents(const std::string& path) {
  std::string bytes, error;
  EXPECT_TRUE(ReadWholeFile(path, &bytes, &error)) << error;
  return bytes;
}

class StandardStreamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text_bytes_ = RecordsText(MakeSampleIssue(SampleOptions{.tickers = 300, .weeks = 4}));
    std::string error;
    ASSERT_TRUE(WriteWholeFile(text_, text_bytes_, &error)) << error;
    ASSERT_EQ(Tool({"load", text_, data_}).code, kExitOk);
  }
  testing::TempFolder folder_{"velt-streams-"};
  const std::string text_ = folder_ / "issue.txt";
  const std::string data_ = folder_ / "#_930329.OPT";
  const std::string copy_ = folder_ / "copy.OPT";
  std::string text_bytes_;
};

TEST_F(StandardStreamsTest, LoadAndImportReadStandardInput) {
  const ToolRun load = ToolReadingPipe({"load", "-", copy_}, text_bytes_);
  ASSERT_EQ(load.code, kExitOk) << load.err;
  EXPECT_EQ(Tool({"dump", copy_}).out, text_bytes_);
  const std::string csv = Tool({"export-csv", data_}).out;
  std::filesystem::remove(copy_);
  const ToolRun import = ToolReadingPipe({"import-csv", "-", copy_}, csv);
  ASSERT_EQ(import.code, kExitOk) << import.err;
  EXPECT_EQ(Tool({"dump", copy_}).out, text_bytes_);
  // A regular file as standard input reads as well.
  std::filesystem::remove(copy_);
  const ToolRun from_file = ToolReadingFile({"load", "-", copy_}, text_);
  ASSERT_EQ(from_file.code, kExitOk) << from_file.err;
  EXPECT_EQ(Tool({"dump", copy_}).out, text_bytes_);
}

TEST_F(StandardStreamsTest, ProblemsOfStandardInputAreNamedSo) {
  const std::string record = kSampleAbcRecord;
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string message;
  };
  const Case kCases[] = {
      // A pipe is not read twice: the first line of a duplicate key stays unknown.
      {{"load", "-", copy_},
       record + "\n" + record + "\n",
       "forecast-data load: standard input: line 2: duplicate key \"ABC   930326\" (first on line "
       "?)\n"},
      {{"load", "-", copy_},
       "short\n",
       "forecast-data load: standard input: line 1: 5 bytes; a record has 96\n"},
      {{"import-csv", "-", copy_},
       std::string(kCsv) + "ABC,930326,1,0,0,0,0,0,0,0,0,0,0,0,0,1,1,1,1\r\n",
       "forecast-data import-csv: standard input: row 3, column 1 (ticker): duplicate key \"ABC   "
       "930326\" (ticker and date first on row ?)\n"},
      {{"import-csv", "-", copy_},
       "",
       "forecast-data import-csv: standard input: the CSV is empty\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    const ToolRun run = ToolReadingPipe(c.args, c.input);
    EXPECT_EQ(run.code, kExitFailure);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), c.message) << run.err;
    EXPECT_FALSE(std::filesystem::exists(copy_));
  }
}

TEST_F(StandardStreamsTest, StandardInputThatIsTheTargetOrClosedIsRefused) {
  const std::string before = Contents(data_);
  const ToolRun same = ToolReadingFile({"load", "-", data_}, data_);
  EXPECT_EQ(same.code, kExitFailure);
  EXPECT_EQ(same.err, "forecast-data load: " + data_ +
                          ": is the same file as the input (standard input); nothing is read or "
                          "written\n");
  EXPECT_EQ(Contents(data_), before);
  const ToolRun closed = ToolReadingFile({"import-csv", "-", copy_}, "");
  EXPECT_EQ(closed.code, kExitFailure);
  EXPECT_EQ(closed.err.rfind("forecast-data import-csv: cannot read standard input: ", 0), 0u)
      << closed.err;
  EXPECT_FALSE(std::filesystem::exists(copy_));
}

TEST_F(StandardStreamsTest, SampleDumpAndExportWriteStandardOutputOrAFile) {
  const ToolRun sample = Tool({"sample", "-", "--tickers", "300", "--weeks", "4"});
  ASSERT_EQ(sample.code, kExitOk) << sample.err;
  EXPECT_EQ(sample.out, text_bytes_);
  // The summary goes to standard error, out of the data's way.
  EXPECT_EQ(sample.err, "forecast-data sample: " + std::to_string(text_bytes_.size() / 97) +
                            " records written to standard output\n");
  const ToolRun quiet = Tool({"sample", "-", "--tickers", "1", "--weeks", "1", "--quiet"});
  EXPECT_EQ(quiet.out, std::string(kSampleAbcRecord) + "\n");
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(Tool({"sample", "-", "--tickers", "1", "--weeks", "1"}).err,
            "forecast-data sample: 1 record written to standard output\n");

  const std::string csv = Tool({"export-csv", data_}).out;
  struct Case {
    std::string command;
    std::string expected;
  };
  for (const Case& c : {Case{"dump", text_bytes_}, Case{"export-csv", csv}}) {
    SCOPED_TRACE(c.command);
    const ToolRun to_dash = Tool({c.command, data_, "-"});
    EXPECT_EQ(to_dash.code, kExitOk) << to_dash.err;
    EXPECT_EQ(to_dash.out, c.expected);
    const std::string file = folder_ / ("out-" + c.command);
    const ToolRun to_file = Tool({c.command, data_, file});
    EXPECT_EQ(to_file.code, kExitOk) << to_file.err;
    // A file written is said on standard output, which the data did not take; -q leaves it out.
    EXPECT_EQ(to_file.out,
              "forecast-data " + c.command + ": 1163 records written to " + file + "\n");
    EXPECT_EQ(Contents(file), c.expected);
    const ToolRun quiet_file = Tool({c.command, data_, file, "-q"});
    EXPECT_EQ(quiet_file.code, kExitOk) << quiet_file.err;
    EXPECT_EQ(quiet_file.out, "");
    EXPECT_EQ(quiet_file.err, "");
    EXPECT_EQ(to_dash.err, "");  // to standard output, nothing is said beside the data
    // Never over the data file itself.
    const std::string before = Contents(data_);
    const ToolRun over = Tool({c.command, data_, data_});
    EXPECT_EQ(over.code, kExitFailure);
    EXPECT_EQ(over.err, "forecast-data " + c.command + ": " + data_ + ": is the same file as the " +
                            "input " + data_ + "; nothing is read or written\n");
    EXPECT_EQ(Contents(data_), before);
  }
}

TEST_F(StandardStreamsTest, ADashIsNeverADataFile) {
  const std::string refusal =
      "a data file cannot be standard input or output (-); name the file (./- for one named -)";
  const std::vector<std::vector<std::string>> kUsage = {
      {"load", text_, "-"},
      {"import-csv", text_, "-"},
      {"dump", "-"},
      {"export-csv", "-"},
      {"check", "-"},
      {"stats", "-"},
      {"report", "-", "ABC"},
      {"history", "-", "ABC"},
      {"accuracy", "-"},
      {"top", "-"},
      {"web", "-", folder_ / "site"},
      {"web", data_, folder_ / "site", "--previous", "-"},
      {"diff", "-", data_},
      {"diff", data_, "-"},
      {"dump", "-", copy_}};
  for (const auto& args : kUsage) {
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.code, kExitUsage) << args[0];
    EXPECT_TRUE(run.err.starts_with("forecast-data " + args[0] + ": " + refusal + "\nusage: "))
        << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists("-"));
  EXPECT_FALSE(std::filesystem::exists(copy_));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "site"));
}

// A stream whose every write fails as a full disk does.
class FullDisk : public std::streambuf {
 protected:
  int_type overflow(int_type) override {
    errno = ENOSPC;
    return traits_type::eof();
  }
  std::streamsize xsputn(const char*, std::streamsize) override {
    errno = ENOSPC;
    return 0;
  }
};

TEST_F(StandardStreamsTest, AFailedWriteOfStandardOutputSaysWhy) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"dump", data_},
                                               {"export-csv", data_, "-"},
                                               {"sample", "-"},
                                               {"report", data_, "ABC"},
                                               {"stats", data_},
                                               {"history", data_, "ABC"},
                                               {"accuracy", data_}}) {
    SCOPED_TRACE(args[0]);
    FullDisk disk;
    std::ostream out(&disk);
    std::ostringstream err;
    EXPECT_EQ(RunDataTool(args, out, err), kExitFailure);
    EXPECT_EQ(err.str(), "forecast-data " + args[0] +
                             ": cannot write standard output: No space left on device\n");
  }
}

}  // namespace
}  // namespace velt::tool
