// Tests of the forecast store's four operations: the exact calls they make (checked by a
// recording port in the vector), the error reports on the screen, the run of the unload
// utility before the close report, status 20 with no record manager, and a whole session on
// a real file with the record engine.
#include "store/forecast_file.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/records/record_engine.h"
#include "platform/records/record_file.h"
#include "platform/screen/virtual_display.h"
#include "store/record_manager.h"
#include "tests/support/record_file_maker.h"
#include "tests/support/test_end.h"

namespace velt {
namespace {

constexpr char kPhone[] = "555-0142";
constexpr char kAbcRecord[] =
    "ABC   930326012345501249855060500050005000501924980850320500005000050000001600001632001584"
    "001592";

// A record manager that writes down every call and answers from a script.
class RecordingPort : public RecordPort {
 public:
  struct Seen {
    uint16_t operation;
    const uint8_t* position_block;
    const uint8_t* data;
    uint16_t data_length;
    std::string key;  // all key_length bytes
    uint8_t key_length;
    int8_t key_number;
  };
  struct Answer {
    int16_t status = 0;
    std::string record;        // written into the data buffer when not empty
    uint16_t data_length = 0;  // set when a record is written
  };

  void Call(RecordParameterBlock& block) override {
    seen.push_back({block.operation, block.position_block, block.data, block.data_length,
                    std::string(reinterpret_cast<const char*>(block.key), block.key_length),
                    block.key_length, block.key_number});
    if (log != nullptr) log->push_back("call " + std::to_string(block.operation));
    Answer answer;
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    if (!answer.record.empty()) {
      std::copy(answer.record.begin(), answer.record.end(), block.data);
      block.data_length = answer.data_length;
    }
    block.status = answer.status;
  }

  std::vector<Seen> seen;
  std::deque<Answer> answers;
  std::vector<std::string>* log = nullptr;
};

// A machine on which a run hands nothing back: the program runs and writes a line of its own.
class QuietHost : public ProcessHost {
 public:
  uint16_t BlockParagraphs() override { return 0x1000; }
  bool ResizeBlock(uint16_t) override { return true; }
  uint32_t HeapEnd() override { return 0x10000; }
  uint32_t HeapUsedTop() override { return 0x10000 - 8; }  // nothing to hand back
  uint32_t FreeTableStart() override { return 0x10000; }   // an empty table
  uint32_t LargestFreeBlock() override { return 0; }
  bool TakeHeapBlock(uint32_t, uint32_t*) override { return false; }
  void GiveHeapBlock(uint32_t, uint32_t) override {}
  uint32_t StackOffset() override { return 0x8000; }
  uint32_t StackBottom() override { return 0; }
  void CopyBytes(uint32_t, uint32_t, uint32_t) override {}
  void HandOver() override {}
  void TakeBack() override {}
  uint16_t LoadAndExecute(std::string_view program, std::string_view parameters) override {
    const std::string run = std::string(program) + "|" + std::string(parameters);
    if (log != nullptr) log->push_back("run " + run);
    if (console != nullptr) {
      console->WriteText("[" + run + "]");
      console->EndLine();
    }
    return 0;
  }
  std::string_view EnvironmentBlock() override { return std::string_view("\0\0\0\0", 4); }

  std::vector<std::string>* log = nullptr;
  ConsoleWriter* console = nullptr;
};

class ForecastStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.console = &console_;
    host_.log = &log_;
    port_.log = &log_;
  }

  std::string Row(int row) const {
    std::string text(screen_.Row(row));
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // The rows from the top down to the last that is not blank.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int row = 1; row <= kScreenRows; ++row) rows.push_back(Row(row));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }

  TextScreen screen_;
  VirtualDisplay display_;
  testing::TestEnd end_;
  ConsoleWriter console_{screen_, display_, end_};
  QuietHost host_;
  CommandLauncher launcher_{host_};
  RecordVector vector_;
  RecordingPort port_;
  std::vector<std::string> log_;
  ForecastStore store_{vector_, launcher_, console_, kPhone};
};

TEST_F(ForecastStoreTest, MakesTheExactCallsOfARun) {
  vector_.Install(&port_);
  port_.answers = {{0, "", 0}, {0, kAbcRecord, 96}, {0, "", 0}, {0, "", 0}};
  store_.OpenForecastFile();
  EXPECT_EQ(store_.LookUpForecast(ShortString("ABC   ")), 0);
  EXPECT_EQ(std::string(store_.Record().begin(), store_.Record().end()), kAbcRecord);
  store_.CloseForecastFile();
  store_.StopRecordManager();

  ASSERT_EQ(port_.seen.size(), 4u);
  struct Expected {
    uint16_t operation;
    uint16_t data_length;
    const char* key;
  };
  const Expected kCalls[] = {
      {0, 96, "#_930329.OPT"},   // the name fills all 12 bytes, no terminator
      {11, 96, "ABC   999999"},  // the ticker's newest date
      {1, 96, "ABC   999999"},   // the look-up key buffer as the look-up left it
      {25, 96, "#_930329.OPT"},
  };
  for (size_t i = 0; i < port_.seen.size(); ++i) {
    SCOPED_TRACE(i);
    const RecordingPort::Seen& seen = port_.seen[i];
    EXPECT_EQ(seen.operation, kCalls[i].operation);
    EXPECT_EQ(seen.data_length, kCalls[i].data_length);
    EXPECT_EQ(seen.key, kCalls[i].key);
    EXPECT_EQ(seen.key_length, 12);
    EXPECT_EQ(seen.key_number, 0);
    EXPECT_EQ(seen.position_block, port_.seen[0].position_block);  // one block for all
  }
  EXPECT_EQ(port_.seen[1].data, reinterpret_cast<const uint8_t*>(store_.Record().data()));
  EXPECT_NE(port_.seen[0].data, port_.seen[1].data);  // open, close, stop: the scratch buffer
  EXPECT_EQ(port_.seen[2].data, port_.seen[0].data);
  EXPECT_EQ(port_.seen[3].data, port_.seen[0].data);
  EXPECT_EQ(log_, (std::vector<std::string>{"call 0", "call 11", "call 1", "run Butil| -stop",
                                            "call 25"}));
  EXPECT_EQ(Rows(), std::vector<std::string>{"[Butil| -stop]"});  // no error lines
}

TEST_F(ForecastStoreTest, LookUpTakesTheFirstSixCharactersAndKeepsTheDataLength) {
  vector_.Install(&port_);
  port_.answers = {{0, "", 0}, {4, "", 0}, {0, kAbcRecord, 96}};
  store_.OpenForecastFile();
  EXPECT_EQ(store_.LookUpForecast(ShortString("AB    ")), 4);
  EXPECT_EQ(store_.LastStatus(), 4);
  EXPECT_EQ(store_.LookUpForecast(ShortString("ABCDEFGH!")), 0);
  ASSERT_EQ(port_.seen.size(), 3u);
  EXPECT_EQ(port_.seen[1].key, "AB    999999");
  EXPECT_EQ(port_.seen[2].key, "ABCDEF999999");
  EXPECT_EQ(port_.seen[2].data_length, 96);  // as the open left it, not set again
}

TEST_F(ForecastStoreTest, ErrorReportsShowTheStatusAndThePhone) {
  vector_.Install(&port_);
  port_.answers = {{12, "", 0}, {3, "", 0}, {85, "", 0}};
  console_.WriteText("prompt");
  store_.OpenForecastFile();
  EXPECT_EQ(store_.LastStatus(), 12);
  store_.CloseForecastFile();
  EXPECT_EQ(store_.LastStatus(), 3);
  store_.StopRecordManager();
  EXPECT_EQ(store_.LastStatus(), 85);
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "prompt",
                        " Error opening DataFile Status = 12",
                        " Please call 555-0142 for assistance.",
                        "[Butil| -stop]",  // the utility runs first, failed Close or not
                        "",
                        "  Error in CLOSE operation. Status = 3",
                        "  Call 555-0142 for assistance.",
                        "",
                        " Error removing Btrieve STATUS is 85",
                        " Please call 555-0142 for assistance.",
                    }));
}

TEST_F(ForecastStoreTest, NegativeStatusesAreWrittenWithTheirSign) {
  vector_.Install(&port_);
  port_.answers = {{-7, "", 0}};
  store_.OpenForecastFile();
  EXPECT_EQ(Row(2), " Error opening DataFile Status = -7");
}

TEST_F(ForecastStoreTest, WithNoRecordManagerEveryCallGives20) {
  store_.OpenForecastFile();
  EXPECT_EQ(store_.LastStatus(), 20);
  EXPECT_EQ(store_.LookUpForecast(ShortString("ABC   ")), 20);
  store_.CloseForecastFile();
  EXPECT_EQ(store_.LastStatus(), 20);
  store_.StopRecordManager();
  EXPECT_EQ(store_.LastStatus(), 20);
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "",
                        " Error opening DataFile Status = 20",
                        " Please call 555-0142 for assistance.",
                        "[Butil| -stop]",
                        "",
                        "  Error in CLOSE operation. Status = 20",
                        "  Call 555-0142 for assistance.",
                        "",
                        " Error removing Btrieve STATUS is 20",
                        " Please call 555-0142 for assistance.",
                    }));
}

// The store on the record engine and a real file in the current folder.
class ForecastStoreOnEngineTest : public ForecastStoreTest {
 protected:
  void SetUp() override {
    ForecastStoreTest::SetUp();
    folder_ = std::filesystem::temp_directory_path() /
              ("velt-store-" + std::to_string(std::random_device{}()));
    ASSERT_TRUE(std::filesystem::create_directory(folder_));
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }

  std::filesystem::path folder_, previous_;
};

TEST_F(ForecastStoreOnEngineTest, ASessionFindsTheNewestRecordAndEndsNotResident) {
  std::string older = kAbcRecord;
  older.replace(6, 6, "930319");
  std::string ibm = kAbcRecord;
  ibm.replace(0, 6, "IBM   ");
  const std::vector<std::string_view> records = {older, kAbcRecord, ibm};
  ASSERT_EQ(CreateRecordFile(kForecastFileName, {96, 0, 12}, records, nullptr),
            RecordFileResult::kOk);
  RecordEngine engine(vector_);
  store_.OpenForecastFile();
  EXPECT_EQ(store_.LastStatus(), 0);
  EXPECT_EQ(store_.LookUpForecast(ShortString("ABC   ")), 0);
  EXPECT_EQ(std::string(store_.Record().begin(), store_.Record().end()), kAbcRecord);
  EXPECT_EQ(store_.LookUpForecast(ShortString("HPQ   ")), 0);  // the ticker before it
  EXPECT_EQ(std::string(store_.Record().begin(), store_.Record().begin() + 6), "ABC   ");
  EXPECT_EQ(store_.LookUpForecast(ShortString("AAA   ")), kEngineNoRecord);
  store_.CloseForecastFile();
  EXPECT_EQ(store_.LastStatus(), 0);
  EXPECT_EQ(store_.LookUpForecast(ShortString("ABC   ")), kEngineFileNotOpen);
  store_.StopRecordManager();
  EXPECT_EQ(store_.LastStatus(), 0);
  EXPECT_EQ(store_.LookUpForecast(ShortString("ABC   ")), kStatusNotResident);
  store_.StopRecordManager();  // a second Stop finds no record manager
  const std::vector<std::string> rows = Rows();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[rows.size() - 2], " Error removing Btrieve STATUS is 20");
  EXPECT_EQ(rows.back(), " Please call 555-0142 for assistance.");
}

TEST_F(ForecastStoreOnEngineTest, AMissingFileIsReportedAndLookUpsFail) {
  RecordEngine engine(vector_);
  store_.OpenForecastFile();
  EXPECT_EQ(Row(2), " Error opening DataFile Status = 12");
  EXPECT_EQ(store_.LookUpForecast(ShortString("ABC   ")), kEngineFileNotOpen);
  EXPECT_TRUE(std::filesystem::is_empty(folder_));  // nothing was created
}

// A manager that takes a request and forgets to answer it reports a failure, never success.
TEST(RecordManagerCall, ARequestThatNoManagerAnsweredIsAFailure) {
  class SilentPort : public RecordPort {
   public:
    void Call(RecordParameterBlock&) override {}
  };
  SilentPort port;
  RecordVector vector;
  vector.Install(&port);
  std::array<uint8_t, kPositionBlockLength> position{};
  std::array<uint8_t, 96> data{};
  std::array<uint8_t, 12> key{};
  uint16_t length = 96;
  const Status status =
      RecordManagerCall(vector, 11, position.data(), data.data(), &length, key.data(), 0, 12);
  EXPECT_NE(status, kStatusSuccess);
  EXPECT_EQ(status, kStatusUnanswered);
  EXPECT_EQ(length, 96);
}

}  // namespace
}  // namespace velt
