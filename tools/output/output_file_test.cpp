// Tests of the output file: a file target holds its old bytes until Finish and the whole new
// text after it, whatever the sizes of the writes against the buffer; an abandon, the end of
// its scope and the stack unwinding past it all leave the old target byte for byte and no
// temporary; something put at the target before Finish is left there; a write past the
// file-size limit is named; and "-" is the stream given, as it is written.
#include "tools/output/output_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <sstream>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/forked_child.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/temporary_table.h"

namespace velt::tool {
namespace {

namespace fs = std::filesystem;
using velt::testing::FolderEntries;

constexpr char kOldBytes[] = "the old target, byte for byte\n";

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(WriteWholeFile(target_, kOldBytes, &error)) << error;
    before_ = FolderEntries(folder_.Path());
  }
  bool Open(OutputFile* output) {
    std::string error;
    const bool opened = output->Open(target_, unused_, FileIdentity{}, "input", &error);
    EXPECT_TRUE(opened) << error;
    return opened;
  }
  // The folder as it was: the old target alone, and no temporary registered.
  void ExpectUntouched() {
    EXPECT_EQ(FolderEntries(folder_.Path()), before_);
    EXPECT_EQ(RegisteredTemporaries(), 0);
  }

  velt::testing::TempFolder folder_{"velt-output-file-"};
  const std::string target_ = folder_ / "out.txt";
  std::map<std::string, std::string> before_;
  std::ostringstream unused_;
};

TEST_F(OutputFileTest, AFileIsReplacedWholeAndOnlyAtFinish) {
  // Writes smaller than the buffer, of its size and larger, crossing its edge on both sides.
  const size_t kBuffer = OutputFile::kBufferBytes;
  const size_t kSizes[] = {1, kBuffer - 2, 1, 1, 1, kBuffer, kBuffer + 1, 3 * kBuffer + 7, 97};
  OutputFile output;
  ASSERT_TRUE(Open(&output));
  EXPECT_FALSE(output.ToStandardOutput());
  EXPECT_EQ(output.Name(), target_);
  std::string expected;
  char fill = 'a';
  for (const size_t size : kSizes) {
    const std::string piece(size, fill++);
    output.Stream() << piece;
    expected += piece;
    EXPECT_TRUE(output.Good());
    std::string bytes, error;
    ASSERT_TRUE(ReadWholeFile(target_, &bytes, &error)) << error;
    EXPECT_EQ(bytes, kOldBytes);  // not yet
  }
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 2u);  // the target and its temporary
  std::string error;
  ASSERT_TRUE(output.Finish(&error)) << error;
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(target_, &bytes, &error)) << error;
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 1u);
  EXPECT_EQ(RegisteredTemporaries(), 0);
}

TEST_F(OutputFileTest, AnOutputNotFinishedLeavesTheOldTarget) {
  const std::string text(3 * OutputFile::kBufferBytes, 'x');  // some of it in the temporary
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const Case kCases[] = {
      {"abandoned",
       [&] {
         OutputFile output;
         ASSERT_TRUE(Open(&output));
         output.Stream() << text;
         output.Abandon();
         ExpectUntouched();
       }},
      {"its scope ended",
       [&] {
         OutputFile output;
         ASSERT_TRUE(Open(&output));
         output.Stream() << text;
       }},
      {"the stack unwound past it (out of memory)",
       [&] {
         try {
           OutputFile output;
           ASSERT_TRUE(Open(&output));
           output.Stream() << text;
           throw std::bad_alloc();
         } catch (const std::bad_alloc&) {
         }
       }},
      {"opened again elsewhere",
       [&] {
         OutputFile output;
         ASSERT_TRUE(Open(&output));
         output.Stream() << text;
         std::string error;
         ASSERT_TRUE(output.Open("-", unused_, FileIdentity{}, "input", &error)) << error;
         ExpectUntouched();
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    c.run();
    ExpectUntouched();
  }
}

TEST_F(OutputFileTest, AFifoPutAtTheTargetBeforeFinishIsLeftThere) {
  OutputFile output;
  ASSERT_TRUE(Open(&output));
  output.Stream() << std::string(2 * OutputFile::kBufferBytes, 'y');
  ASSERT_TRUE(fs::remove(target_));
  ASSERT_TRUE(velt::testing::MakeFifo(target_));
  std::string error;
  EXPECT_FALSE(output.Finish(&error));
  EXPECT_NE(error.find(target_ + " became a FIFO while the new file was written; it is left as it "
                                 "stands"),
            std::string::npos)
      << error;
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(target_)));
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 1u);  // no temporary
  EXPECT_EQ(RegisteredTemporaries(), 0);
}

TEST_F(OutputFileTest, AWritePastTheFileSizeLimitIsNamedAndTheOldTargetStays) {
  velt::testing::ForkedChild child;
  ASSERT_TRUE(child.Start([&](const velt::testing::ChildPipes& pipes) {
    TreatFileSizeLimitAsWriteError();
    const rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    OutputFile output;
    std::string error;
    if (!output.Open(target_, unused_, FileIdentity{}, "input", &error)) return 3;
    for (int piece = 0; piece < 4 && output.Good(); ++piece) {
      output.Stream() << std::string(OutputFile::kBufferBytes, 'z');
    }
    if (output.Finish(&error)) return 4;
    pipes.Say(error);
    return 0;
  }));
  EXPECT_EQ(child.ReadRest(), "cannot write " + target_ + ": File too large");
  const int status = child.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ExpectUntouched();
}

TEST_F(OutputFileTest, ADashIsTheStandardOutputGivenWrittenAsItComes) {
  std::ostringstream standard_output;
  OutputFile output;
  std::string error;
  ASSERT_TRUE(output.Open("-", standard_output, FileIdentity{}, "input", &error)) << error;
  EXPECT_TRUE(output.ToStandardOutput());
  EXPECT_EQ(output.Name(), "standard output");
  output.Stream() << "first";
  EXPECT_EQ(standard_output.str(), "first");  // not held back
  output.Abandon();                           // what was written stays written
  ASSERT_TRUE(output.Finish(&error)) << error;
  EXPECT_EQ(standard_output.str(), "first");
  ExpectUntouched();
}

}  // namespace
}  // namespace velt::tool
