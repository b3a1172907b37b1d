// Tests of the command launcher on the simulated memory model: every result, the progress
// calls and their order, the save and restore of the free-block table region, the forming
// of program name and parameter line, runs after a failed regain, and GetEnvValue.
#include "support/command_launcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/loader/posix_process_host.h"
#include "tests/support/simulated_memory_host.h"

namespace velt {
namespace {

using namespace std::string_literals;
using testing::SimulatedMemoryHost;

constexpr uint32_t kHeapEnd = 0x90000;  // the model's heap end and block end
constexpr uint32_t kStackBottom = 0x20000;

// A table region of `size` bytes whose every byte differs from its neighbours.
std::string TablePattern(uint32_t size) {
  std::string bytes;
  for (uint32_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>('A' + i % 50));
  return bytes;
}

// A callback that writes each progress call into the host's event log.
LaunchCallback LogTo(SimulatedMemoryHost& host) {
  return [&host](uint8_t phase, uint16_t value) {
    host.Note("phase " + std::to_string(phase) + " " + std::to_string(value));
  };
}

std::vector<std::string> WithoutPhases(const std::vector<std::string>& events) {
  std::vector<std::string> kept;
  for (const std::string& e : events) {
    if (e.rfind("phase", 0) != 0) kept.push_back(e);
  }
  return kept;
}

struct RunCase {
  const char* name;
  uint32_t used_top = 0x30000;  // released 24575 paragraphs, new size 8193
  uint32_t table_bytes = 0;
  uint32_t stack_offset = 0;
  uint32_t largest_free = 0;
  bool refuse_take = false;
  bool refuse_shrink = false;
  bool refuse_regain = false;
  const char* command = "Btrieve";
  uint16_t load_result = 0;
  int16_t result = 0;
  std::vector<std::string> events;
};

const RunCase kRunCases[] = {
    {.name = "table saved below the stack",
     .table_bytes = 32,
     .stack_offset = 1033,
     .events = {"resize 8193", "phase 0 0", "copy 32", "hand over", "load Btrieve|", "take back",
                "resize 32768", "copy 32", "phase 2 0", "phase 3 0"}},
    // A stack offset of exactly save size plus margin is not enough. The block taken at the
    // used top raises it by 32 bytes before the release is measured: 24573 paragraphs.
    {.name = "table saved in a heap block",
     .table_bytes = 32,
     .stack_offset = 1032,
     .largest_free = 32,
     .events = {"take 32", "resize 8195", "phase 0 0", "copy 32", "hand over", "load Btrieve|",
                "take back", "resize 32768", "copy 32", "phase 2 0", "phase 3 0", "give 32"}},
    {.name = "no room on the stack or in the heap",
     .table_bytes = 32,
     .stack_offset = 1032,
     .largest_free = 31,
     .result = kLaunchNoSaveRoom,
     .events = {}},
    {.name = "heap refuses the block",
     .table_bytes = 32,
     .largest_free = 32,
     .refuse_take = true,
     .result = kLaunchNoSaveRoom,
     .events = {"take 32"}},
    {.name = "empty table needs no save area",
     .events = {"resize 8193", "phase 0 0", "hand over", "load Btrieve|", "take back",
                "resize 32768", "phase 2 0", "phase 3 0"}},
    // 20032 bytes free before the save block, 20000 after it: 1249 paragraphs.
    {.name = "1249 paragraphs measured after the save block",
     .used_top = kHeapEnd - 20000 - 32,
     .table_bytes = 32,
     .largest_free = 32,
     .result = kLaunchTooLittleMemory,
     .events = {"take 32", "give 32"}},
    {.name = "one paragraph",
     .used_top = kHeapEnd - 32,
     .result = kLaunchTooLittleMemory,
     .events = {}},
    {.name = "1250 paragraphs run",
     .used_top = kHeapEnd - 16 * 1251,
     .events = {"resize 31518", "phase 0 0", "hand over", "load Btrieve|", "take back",
                "resize 32768", "phase 2 0", "phase 3 0"}},
    {.name = "used top within 16 bytes of the heap end hands back nothing",
     .used_top = kHeapEnd - 8,
     .events = {"resize 32768", "phase 0 0", "hand over", "load Btrieve|", "take back",
                "resize 32768", "phase 2 0", "phase 3 0"}},
    {.name = "used top at the heap end hands back nothing",
     .used_top = kHeapEnd,
     .events = {"resize 32768", "phase 0 0", "hand over", "load Btrieve|", "take back",
                "resize 32768", "phase 2 0", "phase 3 0"}},
    {.name = "shrink refused",
     .table_bytes = 32,
     .largest_free = 32,
     .refuse_shrink = true,
     .result = kLaunchShrinkFailed,
     .events = {"take 32", "resize 8195 refused", "give 32"}},
    {.name = "regain refused keeps the heap block and skips the restore",
     .table_bytes = 32,
     .largest_free = 32,
     .refuse_regain = true,
     .result = kLaunchRegainFailed,
     .events = {"take 32", "resize 8195", "phase 0 0", "copy 32", "hand over", "load Btrieve|",
                "take back", "resize 32768 refused"}},
    {.name = "regain refused after a stack save, loader error lost",
     .table_bytes = 32,
     .stack_offset = 2000,
     .refuse_regain = true,
     .load_result = 2,
     .result = kLaunchRegainFailed,
     .events = {"resize 8193", "phase 0 0", "copy 32", "hand over", "load Btrieve|", "take back",
                "resize 32768 refused"}},
    {.name = "loader error",
     .load_result = 2,
     .result = 2,
     .events = {"resize 8193", "phase 0 0", "hand over", "load Btrieve|", "take back",
                "resize 32768", "phase 2 0", "phase 3 0"}},
    // Empty command: the interpreter, phase 1 with (24575 - 240) div 64, no phase 2.
    {.name = "empty command starts the interpreter",
     .command = "",
     .events = {"resize 8193", "phase 0 0", "phase 1 380", "hand over", "load C:\\COMMAND.COM|",
                "take back", "resize 32768", "phase 3 0"}},
    {.name = "empty command with a loader error gets phase 2",
     .command = "",
     .load_result = 8,
     .result = 8,
     .events = {"resize 8193", "phase 0 0", "phase 1 380", "hand over", "load C:\\COMMAND.COM|",
                "take back", "resize 32768", "phase 2 0", "phase 3 0"}},
    {.name = "empty command at 1250 paragraphs",
     .used_top = kHeapEnd - 16 * 1251,
     .command = "",
     .events = {"resize 31518", "phase 0 0", "phase 1 15", "hand over", "load C:\\COMMAND.COM|",
                "take back", "resize 32768", "phase 3 0"}},
    // Fewer than 240 paragraphs released (here none) report 0, not a wrapped figure.
    {.name = "empty command with nothing handed back",
     .used_top = kHeapEnd,
     .command = "",
     .events = {"resize 32768", "phase 0 0", "phase 1 0", "hand over", "load C:\\COMMAND.COM|",
                "take back", "resize 32768", "phase 3 0"}},
};

void Prepare(SimulatedMemoryHost& host, const RunCase& c) {
  host.SetHeap(kHeapEnd, c.used_top);
  host.SetFreeTable(TablePattern(c.table_bytes));
  host.SetStack(kStackBottom, c.stack_offset);
  host.SetLargestFreeBlock(c.largest_free);
  host.RefuseTake(c.refuse_take);
  host.RefuseShrink(c.refuse_shrink);
  host.RefuseRegain(c.refuse_regain);
  host.SetLoadResult(c.load_result);
}

TEST(RunCommand, ResultsAndCallsInOrder) {
  for (const RunCase& c : kRunCases) {
    SCOPED_TRACE(c.name);
    SimulatedMemoryHost host;
    Prepare(host, c);
    CommandLauncher launcher(host);
    EXPECT_EQ(launcher.RunCommand(c.command, false, LogTo(host)), c.result);
    EXPECT_EQ(host.Events(), c.events);
    EXPECT_EQ(host.HandOvers(), host.TakeBacks());
    EXPECT_EQ(host.WritesAboveBlockEnd(), 0u);
    EXPECT_EQ(host.ShrinksBelowUsedTop(), 0);
    EXPECT_EQ(host.CopiesOutOfRange(), 0);
  }
}

// The count of paragraphs to hand back is a 16-bit number: a free span of 65537 paragraphs
// (more than a 1 MB memory holds) wraps to 0 and hands back nothing, rather than shrinking
// the block to nothing.
TEST(RunCommand, ReleasedParagraphsWrapInSixteenBits) {
  SimulatedMemoryHost host;
  host.SetBlock(0, 0xFFFF);
  host.SetHeap(0x100010, 0);
  CommandLauncher launcher(host);
  EXPECT_EQ(launcher.RunCommand(ShortString("Btrieve"), false), 0);
  EXPECT_EQ(host.Events(), (std::vector<std::string>{"resize 65535", "hand over", "load Btrieve|",
                                                     "take back", "resize 65535"}));
}

TEST(RunCommand, NoCallbackMakesTheSameRunWithoutProgress) {
  for (const RunCase& c : kRunCases) {
    SCOPED_TRACE(c.name);
    SimulatedMemoryHost host;
    Prepare(host, c);
    CommandLauncher launcher(host);
    EXPECT_EQ(launcher.RunCommand(c.command, false), c.result);
    EXPECT_EQ(host.Events(), WithoutPhases(c.events));
  }
}

struct FormCase {
  std::string command;
  bool use_shell;
  std::string environment;  // the block; empty keeps the model's, which has COMSPEC
  std::string program;
  std::string parameters;
};

const std::string kNoComspec = "PATH=C:\\DOS\0\0\x01\0C:\\VELT.EXE\0"s;
const std::string kEmptyComspec = "COMSPEC=\0\0\x01\0C:\\VELT.EXE\0"s;
const std::string kLongComspec = "COMSPEC=" + std::string(200, 'S') + "\0\0\x01\0P\0"s;

const FormCase kFormCases[] = {
    {"Btrieve", false, "", "Btrieve", ""},
    {"Butil -stop", false, "", "Butil", " -stop"},
    {"butil -Stop", false, "", "butil", " -Stop"},  // case is kept
    {"Butil  -stop now", false, "", "Butil", "  -stop now"},
    {" Btrieve", false, "", "", " Btrieve"},  // leading blank: empty program name
    {"DIR /W", true, "", "C:\\COMMAND.COM", "/C DIR /W"},
    {"", false, "", "C:\\COMMAND.COM", ""},  // empty command: interactive interpreter
    {"", true, "", "C:\\COMMAND.COM", ""},
    {"DIR", true, kEmptyComspec, "", "/C DIR"},
    {"DIR", true, kNoComspec, "", "/C DIR"},
    {std::string(130, 'N'), false, "", std::string(127, 'N'), ""},
    {"A " + std::string(200, 'p'), false, "", "A", " " + std::string(126, 'p')},
    {std::string(126, 'c'), true, "", "C:\\COMMAND.COM", "/C " + std::string(124, 'c')},
    {"", false, kLongComspec, std::string(127, 'S'), ""},
};

TEST(RunCommand, FormsProgramNameAndParameters) {
  for (const FormCase& c : kFormCases) {
    SCOPED_TRACE(c.command + (c.use_shell ? " (shell)" : ""));
    SimulatedMemoryHost host;
    if (!c.environment.empty()) host.SetEnvironment(c.environment);
    CommandLauncher launcher(host);
    EXPECT_EQ(launcher.RunCommand(ShortString(c.command), c.use_shell), 0);
    ASSERT_EQ(host.Loads().size(), 1u);
    EXPECT_EQ(host.Loads()[0].program, c.program);
    EXPECT_EQ(host.Loads()[0].parameters, c.parameters);
  }
}

TEST(RunCommand, EmptyComspecGivesTheLoadersError) {
  SimulatedMemoryHost host;
  host.SetEnvironment(kEmptyComspec);
  host.SetLoadResult(2);
  CommandLauncher launcher(host);
  EXPECT_EQ(launcher.RunCommand("DIR", true, LogTo(host)), 2);
  EXPECT_EQ(host.Loads()[0].program, "");
}

// The program that runs uses all the memory handed back, table region included.
void ScribbleOverReleasedMemory(SimulatedMemoryHost& host) {
  host.Fill(host.BlockEnd(), kHeapEnd - host.BlockEnd(), 0xEE);
}

TEST(RunCommand, TableSavedBelowTheStackIsRestored) {
  const std::string table = TablePattern(48);
  SimulatedMemoryHost host;
  host.SetFreeTable(table);
  host.SetStack(kStackBottom, 5000);
  std::string saved_during_run;
  host.SetOnLoad([&](SimulatedMemoryHost& h) {
    saved_during_run = h.Bytes(kStackBottom, 48);
    ScribbleOverReleasedMemory(h);
  });
  CommandLauncher launcher(host);
  EXPECT_EQ(launcher.RunCommand("Butil -stop", false), 0);
  EXPECT_EQ(saved_during_run, table);
  EXPECT_EQ(host.Bytes(kHeapEnd - 48, 48), table);
  EXPECT_EQ(host.BlockParagraphs(), 0x8000);
}

TEST(RunCommand, TableSavedInAHeapBlockIsRestoredAndTheBlockGivenBack) {
  const std::string table = TablePattern(48);
  SimulatedMemoryHost host;
  host.SetFreeTable(table);
  host.SetLargestFreeBlock(4096);
  host.SetOnLoad(ScribbleOverReleasedMemory);
  CommandLauncher launcher(host);
  EXPECT_EQ(launcher.RunCommand("Butil -stop", false), 0);
  EXPECT_EQ(host.Bytes(0x30000, 48), table);  // the block was taken at the used top
  EXPECT_EQ(host.Bytes(kHeapEnd - 48, 48), table);
  EXPECT_EQ(host.HeapUsedTop(), 0x30000u);
}

TEST(RunCommand, RegainFailedLeavesTheTableOutsideAndWritesNothingThere) {
  const std::string table = TablePattern(48);
  SimulatedMemoryHost host;
  host.SetFreeTable(table);
  host.SetLargestFreeBlock(4096);
  host.RefuseRegain(true);
  host.SetOnLoad(ScribbleOverReleasedMemory);
  CommandLauncher launcher(host);
  EXPECT_EQ(launcher.RunCommand("Btrieve", false), kLaunchRegainFailed);
  EXPECT_EQ(host.Bytes(kHeapEnd - 48, 48), std::string(48, '\xEE'));
  EXPECT_EQ(host.Bytes(0x30000, 48), table);  // the only good copy, still taken
  EXPECT_EQ(host.HeapUsedTop(), 0x30030u);
  // Released: (90000h - 30030h) div 16 - 1 = 24572 paragraphs.
  EXPECT_EQ(host.BlockParagraphs(), 0x8000 - 24572);
  EXPECT_EQ(host.WritesAboveBlockEnd(), 0u);
}

TEST(RunCommand, RegionIsMeasuredAgainAfterTakingTheBlock) {
  const std::string table = TablePattern(48);
  SimulatedMemoryHost host;
  host.SetFreeTable(table);
  host.SetLargestFreeBlock(4096);
  host.SetTakeFromFreeBlock(0x28000, 16);  // the block uses up the lowest record's paragraph
  host.SetOnLoad(ScribbleOverReleasedMemory);
  CommandLauncher launcher(host);
  EXPECT_EQ(launcher.RunCommand("Btrieve", false), 0);
  EXPECT_EQ(host.Events(), (std::vector<std::string>{"take 48", "resize 8193", "copy 32",
                                                     "hand over", "load Btrieve|", "take back",
                                                     "resize 32768", "copy 32", "give 48"}));
  EXPECT_EQ(host.Bytes(0x28000, 32), table.substr(16));
  EXPECT_EQ(host.Bytes(kHeapEnd - 32, 32), table.substr(16));
  EXPECT_EQ(host.WritesAboveBlockEnd(), 0u);
}

TEST(RunCommand, TableThatGrowsWhenTheBlockIsTakenHasNoSaveRoom) {
  SimulatedMemoryHost host;
  host.SetFreeTable(TablePattern(48));
  host.SetLargestFreeBlock(4096);
  host.SetTakeFromFreeBlock(0x28000, -16);
  CommandLauncher launcher(host);
  EXPECT_EQ(launcher.RunCommand("Btrieve", false), kLaunchNoSaveRoom);
  EXPECT_EQ(host.Events(), (std::vector<std::string>{"take 48", "give 48"}));
}

TEST(RunCommand, RunsAfterAFailedRegainShrinkFromThePresentEnd) {
  SimulatedMemoryHost host;
  host.SetFreeTable(TablePattern(32));
  host.SetLargestFreeBlock(4096);
  host.RefuseRegain(true);
  CommandLauncher launcher(host);
  ASSERT_EQ(launcher.RunCommand("Btrieve", false), kLaunchRegainFailed);
  // Used top 30020h after the save block; 24573 paragraphs went: the block ends at 30030h.
  ASSERT_EQ(host.BlockParagraphs(), 0x8000 - 24573);
  ASSERT_EQ(host.BlockEnd(), 0x30030u);

  // Nothing is left to hand back and the table lies outside: a run without shrink or copies.
  host.RefuseRegain(false);
  host.ClearEvents();
  EXPECT_EQ(launcher.RunCommand("Butil -stop", false), 0);
  EXPECT_EQ(host.Events(),
            (std::vector<std::string>{"resize 8195", "hand over", "load Butil| -stop", "take back",
                                      "resize 8195"}));

  // The heap shrank since: (30030h - 20000h) div 16 - 1 = 4098 paragraphs can go, leaving
  // the block ending at 20010h, above the used top.
  host.SetUsedTop(0x20000);
  host.RefuseRegain(true);
  host.ClearEvents();
  EXPECT_EQ(launcher.RunCommand("Btrieve", false), kLaunchRegainFailed);
  EXPECT_EQ(host.Events(), (std::vector<std::string>{"resize 4097", "hand over", "load Btrieve|",
                                                     "take back", "resize 8195 refused"}));
  EXPECT_EQ(host.BlockEnd(), 0x20010u);

  // Two failed regains add up: again nothing to hand back.
  host.RefuseRegain(false);
  host.ClearEvents();
  EXPECT_EQ(launcher.RunCommand("Btrieve", false), 0);
  EXPECT_EQ(host.Events(), (std::vector<std::string>{"resize 4097", "hand over", "load Btrieve|",
                                                     "take back", "resize 4097"}));
  EXPECT_EQ(host.ShrinksBelowUsedTop(), 0);
  EXPECT_EQ(host.WritesAboveBlockEnd(), 0u);
}

TEST(RunCommand, AfterAFailedRegainOnlyTheTablePartInsideTheBlockIsSaved) {
  // Used top 30000h exactly: 24575 paragraphs go and the block ends at 30010h, one paragraph
  // above the used top. A table region reaching down to 30000h keeps 16 bytes in the block.
  SimulatedMemoryHost host;
  host.SetStack(kStackBottom, 0x1000);
  host.RefuseRegain(true);
  CommandLauncher launcher(host);
  ASSERT_EQ(launcher.RunCommand("Btrieve", false), kLaunchRegainFailed);
  ASSERT_EQ(host.BlockEnd(), 0x30010u);

  const std::string table = TablePattern(kHeapEnd - 0x30000);
  host.SetFreeTable(table);
  host.RefuseRegain(false);
  host.ClearEvents();
  host.SetOnLoad([](SimulatedMemoryHost& h) { h.Fill(0x30000, 16, 0xEE); });
  EXPECT_EQ(launcher.RunCommand("Btrieve", false), 0);
  EXPECT_EQ(host.Events(),
            (std::vector<std::string>{"resize 8193", "copy 16", "hand over", "load Btrieve|",
                                      "take back", "resize 8193", "copy 16"}));
  EXPECT_EQ(host.Bytes(0x30000, 16), table.substr(0, 16));
  EXPECT_EQ(host.WritesAboveBlockEnd(), 0u);
}

// --- GetEnvValue.

const std::string kEnvironment =
    "COMSPEC=C:\\COMMAND.COM\0PATHEXT=.COM\0PATH=C:\\DOS\0EMPTY=\0lower=x\0=C:=C:\\\0"
    "TWICE=1\0TWICE=2\0\0\x01\0C:\\VELT\\VELT.EXE\0"s;

TEST(GetEnvValue, FindsWholeNamesInAnyCase) {
  const std::pair<const char*, const char*> kCases[] = {
      {"COMSPEC", "C:\\COMMAND.COM"},
      {"comspec", "C:\\COMMAND.COM"},
      {"COMSPEC=", "C:\\COMMAND.COM"},
      {"ComSpec=", "C:\\COMMAND.COM"},
      {"PATH", "C:\\DOS"},  // not the earlier PATHEXT=
      {"PATHEXT", ".COM"},
      {"PATHEX", ""},
      {"EMPTY", ""},
      {"MISSING", ""},
      {"lower", ""},  // entries are not upper-cased: no name finds it
      {"LOWER", ""},
      {"", ""},
      {"TWICE", "1"},  // the first entry wins
      {"==", "C:\\VELT\\VELT.EXE"},
      {"=", "C:=C:\\"},  // an entry that begins with "="
      {"=c:", "C:\\"},
  };
  SimulatedMemoryHost host;
  host.SetEnvironment(kEnvironment);
  CommandLauncher launcher(host);
  for (const auto& [name, value] : kCases) {
    EXPECT_EQ(launcher.GetEnvValue(name).Str(), value) << name;
  }
}

TEST(GetEnvValue, StaysInsideOddBlocks) {
  struct Case {
    std::string block;
    const char* name;
    std::string value;
  };
  const std::string long_value(300, 'v');
  const std::string long_name(255, 'N');
  const Case kCases[] = {
      {"\0\x01\0C:\\P.EXE\0"s, "==", "C:\\P.EXE"},  // no entries
      {"\0\x01\0C:\\P.EXE\0"s, "PATH", ""},
      {"A=1\0\0"s, "==", ""},  // no count, no path
      {"A=1\0\0"s, "A", "1"},
      {"A=1\0\0\x01"s, "==", ""},         // cut inside the count
      {"A=1\0\0\x01\0"s, "==", ""},       // nothing after the count
      {"\0\x01\0C:\\P"s, "==", "C:\\P"},  // path without its zero
      {"A=1"s, "A", "1"},                 // no zero at all
      {"A=1"s, "==", ""},
      {"A=1\0"s, "==", ""},
      {""s, "A", ""},
      {""s, "==", ""},
      {"LONG=" + long_value + "\0B=2\0\0\x01\0P\0"s, "LONG", long_value.substr(0, 255)},
      {"LONG=" + long_value + "\0B=2\0\0\x01\0P\0"s, "B", "2"},
      {"LONG=" + long_value + "\0\0\x01\0P\0"s, "==", "P"},
      {long_name + "=v\0\0"s, long_name.c_str(), "v"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SimulatedMemoryHost host;
    host.SetEnvironment(c.block);  // held in a buffer of exactly the block's size
    CommandLauncher launcher(host);
    EXPECT_EQ(launcher.GetEnvValue(c.name).Str(), c.value);
  }
}

// --- On the real host.

TEST(RunCommand, OnThePosixHostGoesStraightToTheLoad) {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("velt-launcher-" + std::to_string(std::random_device()()));
  ASSERT_TRUE(fs::create_directory(folder));
  const fs::path old_folder = fs::current_path();
  fs::current_path(folder);
  std::ofstream(folder / "Butil") << "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done\n";
  fs::permissions(folder / "Butil", fs::perms::owner_all);

  std::string output;
  int hand_overs = 0;
  PosixProcessHost host([&output](std::string_view text) { output += text; },
                        [&hand_overs] { ++hand_overs; }, [] {});
  const uint16_t size = host.BlockParagraphs();
  CommandLauncher launcher(host);
  std::vector<std::string> phases;
  const LaunchCallback callback = [&phases](uint8_t phase, uint16_t value) {
    phases.push_back(std::to_string(phase) + " " + std::to_string(value));
  };
  const int16_t not_there = launcher.RunCommand("Btrieve", false, callback);
  const int16_t ran = launcher.RunCommand("Butil -stop", false);
  const std::string own_path = launcher.GetEnvValue("==").Str();
  fs::current_path(old_folder);
  fs::remove_all(folder);

  EXPECT_EQ(not_there, 2);  // no file of exactly that name in the current folder
  EXPECT_EQ(phases, (std::vector<std::string>{"0 0", "2 0", "3 0"}));
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(output, "[-stop]\n");
  EXPECT_EQ(hand_overs, 2);
  EXPECT_EQ(host.BlockParagraphs(), size);
  EXPECT_EQ(own_path, fs::read_symlink("/proc/self/exe").string().substr(0, 255));
}

}  // namespace
}  // namespace velt
