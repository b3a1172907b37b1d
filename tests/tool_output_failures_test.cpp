// Tests that a writing command's failure loses nothing: dump and export-csv to a file meeting a
// record they cannot write or a data file that cannot be read to its end, and every writing
// command (load, import-csv, sample, dump, export-csv) meeting the file-size limit, leave the
// old target byte for byte and no temporary beside it; dump to standard output still streams
// the good records around a bad one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/write_target.h"
#include "platform/records/record_file.h"
#include "tests/support/broken_data_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/forked_child.h"
#include "tests/support/record_file_maker.h"
#include "tests/support/record_texts.h"
#include "tests/support/sample_records.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/temporary_table.h"
#include "tests/support/tool_run.h"
#include "tools/base/exit_codes.h"
#include "tools/compute/sample_issue.h"
#include "tools/formats/text_records.h"

namespace velt::tool {
namespace {

using velt::testing::FolderEntries;

constexpr char kOldText[] = "the old target, byte for byte\n";

// The folder's entries and their sizes, for a failure's message (the bytes are compared).
std::string Listing(const std::filesystem::path& folder) {
  std::string listing;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    listing += entry.path().filename().string();
    if (entry.is_regular_file()) listing += " (" + std::to_string(entry.file_size()) + " bytes)";
    listing += "\n";
  }
  return listing;
}

// The worked example with its date set to `date` and `bytes` put at `offset`.
std::string Changed(const char* date, size_t offset, std::string_view bytes) {
  std::string record = kSampleAbcRecord;
  record.replace(6, 6, date);
  record.replace(offset, bytes.size(), bytes);
  return record;
}

class OutputFailureTest : public ::testing::Test {
 protected:
  // A data file of `records` (each 96 bytes, keys distinct), made as the writer makes any.
  void MakeData(const std::vector<std::string>& records) {
    const std::vector<std::string_view> views(records.begin(), records.end());
    std::string detail;
    ASSERT_EQ(CreateRecordFile(data_, {96, 0, 12}, views, &detail), RecordFileResult::kOk)
        << detail;
  }
  // A data file that opens, and reading its records fails after most of them.
  void MakeDataBrokenAtTheEnd() {
    std::string error;
    ASSERT_TRUE(MakeDataFileBrokenAtTheEnd(data_, &error)) << error;
  }
  void WriteOld(const std::string& path) {
    std::string error;
    ASSERT_TRUE(WriteWholeFile(path, kOldText, &error)) << error;
  }

  velt::testing::TempFolder folder_{"velt-output-failures-"};
  const std::string data_ = folder_ / "#_930329.OPT";
  const std::string target_ = folder_ / "old.out";
};

TEST_F(OutputFailureTest, AFileTargetIsNotReplacedWhenTheInputFails) {
  // A blank LastField does not convert: not exportable. A line end in a record: not dumped.
  const std::vector<std::string> kUnexportable = {
      Changed("930319", 0, ""), Changed("930326", 72, "      "), Changed("930312", 0, "")};
  const std::vector<std::string> kUndumpable = {Changed("930319", 0, ""),
                                                Changed("930326", 40, "\n")};
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string command;
    std::vector<std::string> messages;  // each in standard error
  };
  const Case kCases[] = {
      {"a record that cannot be exported",
       [&] { MakeData(kUnexportable); },
       "export-csv",
       {"record 3 (key \"ABC   930326\"): LastField \"      \" does not convert",
        "forecast-data export-csv: 1 of 3 records cannot be exported as values that import back "
        "the same; no CSV written\n"}},
      {"a damaged record",
       [&] { MakeData(kUndumpable); },
       "dump",
       {"record 2 (key \"ABC   930326\") is damaged or holds a line end; not written\n",
        "forecast-data dump: " + target_ + " not written\n"}},
      {"a data file that cannot be read to its end",
       [&] { MakeDataBrokenAtTheEnd(); },
       "export-csv",
       {"database disk image is malformed",
        "forecast-data export-csv: " + target_ + " not written\n"}},
      {"a data file that cannot be read to its end",
       [&] { MakeDataBrokenAtTheEnd(); },
       "dump",
       {"database disk image is malformed", "forecast-data dump: " + target_ + " not written\n"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.command + ", " + c.name);
    std::filesystem::remove(data_);
    c.make();
    WriteOld(target_);
    const auto before = FolderEntries(folder_.Path());
    const ToolRun run = Tool({c.command, data_, target_});
    EXPECT_EQ(run.code, kExitFailure);
    for (const std::string& message : c.messages) {
      EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
    // The old target byte for byte, and no temporary.
    EXPECT_TRUE(FolderEntries(folder_.Path()) == before) << Listing(folder_.Path());
    EXPECT_EQ(RegisteredTemporaries(), 0);
  }
}

TEST_F(OutputFailureTest, DumpToStandardOutputStreamsTheGoodRecordsAroundABadOne) {
  const std::vector<std::string> records = {Changed("930312", 0, ""), Changed("930319", 40, "\r"),
                                            Changed("930326", 0, "")};
  MakeData(records);
  const ToolRun run = Tool({"dump", data_});
  EXPECT_EQ(run.code, kExitFailure);
  EXPECT_EQ(run.out, records[0] + "\n" + records[2] + "\n");
  EXPECT_EQ(run.err, "forecast-data dump: " + data_ +
                         ": record 2 (key \"ABC   930319\") is damaged or holds a line end; not "
                         "written\n");
}

TEST_F(OutputFailureTest, EveryWritingCommandPastTheFileSizeLimitLeavesTheOldTarget) {
  const std::string text = folder_ / "issue.txt";
  const std::string csv = folder_ / "issue.csv";
  const std::string old_data = folder_ / "old.OPT";
  std::string error;
  ASSERT_TRUE(WriteWholeFile(text, RecordsText(MakeSampleIssue({300, 4, 5})), &error)) << error;
  ASSERT_EQ(Tool({"load", text, data_}).code, kExitOk);
  ASSERT_EQ(Tool({"export-csv", data_, csv}).code, kExitOk);
  ASSERT_EQ(Tool({"sample", folder_ / "one.txt", "--tickers", "1", "--weeks", "1"}).code, kExitOk);
  ASSERT_EQ(Tool({"load", folder_ / "one.txt", old_data}).code, kExitOk);
  WriteOld(target_);
  // Each writes more than the largest limit: 1,200 records.
  const std::vector<std::vector<std::string>> kCommands = {
      {"load", text, old_data},
      {"import-csv", csv, old_data},
      {"sample", target_, "--tickers", "300"},
      {"dump", data_, target_},
      {"export-csv", data_, target_},
  };
  for (const rlim_t limit : {rlim_t{0}, rlim_t{4096}, rlim_t{100000}}) {
    for (const std::vector<std::string>& args : kCommands) {
      SCOPED_TRACE(args[0] + " under " + std::to_string(limit) + " bytes");
      const auto before = FolderEntries(folder_.Path());
      velt::testing::ForkedChild child;
      ASSERT_TRUE(child.Start([&](const velt::testing::ChildPipes& pipes) {
        TreatFileSizeLimitAsWriteError();
        const rlimit fsize{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &fsize) != 0) return 2;
        const ToolRun run = Tool(args);
        pipes.Say(std::to_string(run.code) + " " + run.err);
        return 0;
      }));
      const std::string said = child.ReadRest();
      const int status = child.Wait();
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_EQ(said.rfind("1 forecast-data " + args[0] + ": ", 0), 0u) << said;
      EXPECT_NE(said.find("File too large"), std::string::npos) << said;
      EXPECT_TRUE(FolderEntries(folder_.Path()) == before) << Listing(folder_.Path());
    }
  }
}

// Puts a file system of `bytes` on `folder` for this process alone: a mount namespace of its
// own (and, for a user who is not root, a user namespace in which it is). False when the
// system does not let it.
bool MountSmallFileSystem(const std::string& folder, size_t bytes) {
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  if (uid != 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    const auto write_text = [](const char* path, const std::string& text) {
      const int fd = open(path, O_WRONLY);
      const bool wrote =
          fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      if (fd >= 0) close(fd);
      return wrote;
    };
    if (!write_text("/proc/self/setgroups", "deny") ||
        !write_text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !write_text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
      return false;
    }
  } else if (unshare(CLONE_NEWNS) != 0) {
    return false;
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  const std::string options = "size=" + std::to_string(bytes);
  return mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

TEST_F(OutputFailureTest, AFullDiskIsNamedWithTheSystemsReason) {
  const std::string text = folder_ / "issue.txt";
  const std::string csv = folder_ / "issue.csv";
  const std::string full = folder_ / "full";
  std::string error;
  ASSERT_TRUE(WriteWholeFile(text, RecordsText(MakeSampleIssue({300, 4, 5})), &error)) << error;
  ASSERT_EQ(Tool({"load", text, data_}).code, kExitOk);
  ASSERT_EQ(Tool({"export-csv", data_, csv}).code, kExitOk);
  std::filesystem::create_directory(full);
  // Room for the first pages of the new file, not for its 1,200 records.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"load", text, full + "/new.OPT"},
        {"import-csv", csv, full + "/new.OPT"}}) {
    SCOPED_TRACE(args[0]);
    velt::testing::ForkedChild child;
    ASSERT_TRUE(child.Start([&](const velt::testing::ChildPipes& pipes) {
      if (!MountSmallFileSystem(full, size_t{32} * 1024)) {
        pipes.Say("no file system of its own");
        return 0;
      }
      const ToolRun run = Tool(args);
      pipes.Say(std::to_string(run.code) + " " + run.err);
      return 0;
    }));
    const std::string said = child.ReadRest();
    ASSERT_EQ(child.Wait(), 0);
    if (said == "no file system of its own") GTEST_SKIP() << "the system lends no file system";
    EXPECT_EQ(said.rfind("1 forecast-data " + args[0] + ": " + full + "/new.OPT: ", 0), 0u) << said;
    EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
  }
}

}  // namespace
}  // namespace velt::tool
