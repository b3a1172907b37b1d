// Tests of the terminal input on a pipe standing for the terminal: bytes read without waiting
// and decoded, a wait that returns what came, a held Esc decided once its delay is over, the
// break of Ctrl-C, the end of the terminal, and a flush of what was decoded.
#include "platform/keys/terminal_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace velt {
namespace {

class TerminalInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(ends_), 0);
    input_.Start(ends_[0], std::chrono::milliseconds(0));
  }
  void TearDown() override {
    close(ends_[0]);
    if (ends_[1] >= 0) close(ends_[1]);
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(write(ends_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseTerminal() {
    close(ends_[1]);
    ends_[1] = -1;
  }
  std::string TakeCodes() {
    std::string codes;
    while (input_.Keys().HasKey()) codes += static_cast<char>(input_.Keys().TakeKey().code);
    return codes;
  }

  int ends_[2] = {-1, -1};
  TerminalInput input_;
};

TEST_F(TerminalInputTest, PumpReadsWhatCameWithoutWaiting) {
  input_.Pump();
  EXPECT_FALSE(input_.Keys().HasKey());
  Send("ab");
  input_.Pump();
  EXPECT_EQ(TakeCodes(), "ab");
}

TEST_F(TerminalInputTest, WaitReturnsTheBytesThatCame) {
  Send("z");
  bool failed = false;
  EXPECT_TRUE(input_.WaitForInput(&failed));
  EXPECT_FALSE(failed);
  EXPECT_EQ(TakeCodes(), "z");
}

TEST_F(TerminalInputTest, AHeldEscIsDecidedWhenItsDelayIsOver) {
  Send("\x1b");
  input_.Pump();  // a delay of zero: decided at once
  EXPECT_FALSE(input_.Keys().Holding());
  EXPECT_EQ(TakeCodes(), "\x1b");
}

TEST_F(TerminalInputTest, CtrlCIsABreakForTheBreakCheck) {
  Send("\x03");
  input_.PumpForBreak();
  EXPECT_TRUE(input_.Keys().TakeBreak());
  EXPECT_FALSE(input_.Keys().TakeBreak());
}

TEST_F(TerminalInputTest, AClosedTerminalFailsTheWait) {
  CloseTerminal();
  bool failed = false;
  EXPECT_FALSE(input_.WaitForInput(&failed));
  EXPECT_TRUE(failed);
}

TEST_F(TerminalInputTest, FlushDropsTheKeysDecoded) {
  Send("abc");
  input_.Pump();
  input_.Flush();
  EXPECT_FALSE(input_.Keys().HasKey());
  Send("d");
  input_.Pump();
  EXPECT_EQ(TakeCodes(), "d");
}

}  // namespace
}  // namespace velt
