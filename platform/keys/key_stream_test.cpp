// Tests of the key stream through a clock the test moves: the escape delay's end on both
// sides and at it, a later byte that starts the delay again, the time left to wait, what the
// ESCDELAY setting gives, and the break and the keys as they are taken and dropped.
#include "platform/keys/key_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace velt {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using TimePoint = KeyStream::Clock::time_point;

const TimePoint kStart = TimePoint() + std::chrono::hours(1);

// The keys taken from the stream, as the decoder's tests write them ("1B", "00+48").
std::string TakeKeys(KeyStream& stream) {
  std::string text;
  while (stream.HasKey()) {
    const KeyEvent key = stream.TakeKey();
    char event[8];
    if (key.code == 0) {
      std::snprintf(event, sizeof event, "00+%02X", key.scan);
    } else {
      std::snprintf(event, sizeof event, "%02X", key.code);
    }
    if (!text.empty()) text += ' ';
    text += event;
  }
  return text;
}

struct DelayCase {
  const char* bytes;
  milliseconds delay;
  nanoseconds settle_after;  // from the last byte
  const char* keys;          // all keys taken after the settle
  bool holding;              // bytes still held after it
};

constexpr milliseconds kDelay{25};
constexpr nanoseconds kJustBefore = kDelay - nanoseconds(1);
constexpr nanoseconds kJustAfter = kDelay + nanoseconds(1);

// clang-format off
constexpr DelayCase kDelayCases[] = {
    // A lone Esc: held until the delay is over, then the Esc key.
    {"\x1b", kDelay, kJustBefore, "", true},
    {"\x1b", kDelay, kDelay, "1B", false},
    {"\x1b", kDelay, kJustAfter, "1B", false},
    {"x\x1b", kDelay, kJustBefore, "78", true},  // the key before it is there at once
    {"x\x1b", kDelay, kDelay, "78 1B", false},
    // A cut-short sequence: held, then dropped whole.
    {"\x1b[1;5", kDelay, kJustBefore, "", true},
    {"\x1b[1;5", kDelay, kDelay, "", false},
    // A delay of 0 decides at once; of 1 ms, on its edge.
    {"\x1b", milliseconds(0), nanoseconds(0), "1B", false},
    {"\x1b", milliseconds(1), milliseconds(1) - nanoseconds(1), "", true},
    {"\x1b", milliseconds(1), milliseconds(1), "1B", false},
    // Whole inputs wait for nothing.
    {"\x1b[A", kDelay, nanoseconds(0), "00+48", false},
    {"ab", kDelay, nanoseconds(0), "61 62", false},
};
// clang-format on

TEST(KeyStream, EscapeDelayEndsAtItsLength) {
  for (const DelayCase& test : kDelayCases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(test.bytes)) + " after " +
                 std::to_string(test.settle_after.count()) + " ns, delay " +
                 std::to_string(test.delay.count()) + " ms");
    KeyStream stream(test.delay);
    stream.Add(test.bytes, kStart);
    stream.Settle(kStart + test.settle_after);
    EXPECT_EQ(TakeKeys(stream), test.keys);
    EXPECT_EQ(stream.Holding(), test.holding);
  }
}

TEST(KeyStream, TimeLeftCountsDownToTheDelaysEnd) {
  KeyStream stream(kDelay);
  EXPECT_FALSE(stream.TimeLeft(kStart).has_value());  // nothing held
  stream.Add("\x1b", kStart);
  EXPECT_EQ(stream.TimeLeft(kStart), kDelay);
  EXPECT_EQ(stream.TimeLeft(kStart + kJustBefore), nanoseconds(1));
  EXPECT_EQ(stream.TimeLeft(kStart + kDelay), nanoseconds(0));
  EXPECT_EQ(stream.TimeLeft(kStart + kJustAfter), nanoseconds(0));
  stream.Settle(kStart + kDelay);
  EXPECT_FALSE(stream.TimeLeft(kStart + kDelay).has_value());
}

// Each byte starts the delay again: a sequence that arrives in pieces is decided from its
// last piece, not its first.
TEST(KeyStream, ALaterByteStartsTheDelayAgain) {
  KeyStream stream(kDelay);
  stream.Add("\x1b", kStart);
  stream.Add("[", kStart + milliseconds(20));
  stream.Settle(kStart + milliseconds(20) + kJustBefore);
  EXPECT_TRUE(stream.Holding());
  EXPECT_EQ(stream.TimeLeft(kStart + milliseconds(20) + kJustBefore), nanoseconds(1));
  stream.Add("A", kStart + milliseconds(40));
  EXPECT_EQ(TakeKeys(stream), "00+48");
  EXPECT_FALSE(stream.Holding());
}

TEST(KeyStream, ClearDropsHeldBytesAndKeysButNotTheBreak) {
  KeyStream stream(kDelay);
  stream.Add(
      "a\x03"
      "b\x1b",
      kStart);
  stream.Clear();
  EXPECT_FALSE(stream.HasKey());
  EXPECT_FALSE(stream.Holding());
  EXPECT_TRUE(stream.TakeBreak());
  EXPECT_FALSE(stream.TakeBreak());  // taken once
  stream.Add("c", kStart);
  EXPECT_EQ(TakeKeys(stream), "63");
}

struct SettingCase {
  const char* text;
  int milliseconds;
};

// clang-format off
constexpr SettingCase kSettings[] = {
    {nullptr, 25}, {"", 25},                   // not set
    {"0", 0}, {"1", 1}, {"25", 25}, {"100", 100},
    {"9999", 9999}, {"10000", 10000}, {"10001", 25},
    {"-1", 25}, {"5x", 25}, {"x5", 25}, {" 5", 25},
    {"99999999999999999999", 25},            // beyond a long
};
// clang-format on

TEST(EscapeDelayFrom, TakesWholeMillisecondsFromZeroToTenThousand) {
  for (const SettingCase& test : kSettings) {
    EXPECT_EQ(EscapeDelayFrom(test.text), milliseconds(test.milliseconds))
        << (test.text == nullptr ? "(unset)" : test.text);
  }
}

}  // namespace
}  // namespace velt
