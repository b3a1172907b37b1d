// The process host of the real program on POSIX systems. There is no DOS memory block to
// hand back, so its memory figures make the launcher skip every save and shrink and go
// straight to the load; the load runs the program named exactly as given with posix_spawn
// (no path search, no added extension, no shell) in a process group of its own, maps
// failures to DOS loader codes, and never lets a program that stops or never ends hold
// this one.
#pragma once

#include <signal.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/loader/process_host.h"

namespace velt {

// The DOS loader's code for a system error number: 2 file not found (ENOENT), 3 path not
// found (ENOTDIR), 5 access denied (EACCES, EPERM), 8 not enough memory (ENOMEM, EAGAIN),
// 11 bad format (ENOEXEC), 31 general failure for anything else.
uint16_t LoaderErrorCode(int error_number);

class PosixProcessHost : public ProcessHost {
 public:
  // Receives what a program wrote to its standard output and error, after it ended.
  using OutputSink = std::function<void(std::string_view)>;

  // The most output kept of one run: the last 64 KiB, from the start of a line.
  static constexpr size_t kOutputTail = size_t{64} * 1024;

  // The loader code of a run that had to be ended: the program stopped itself, or an end
  // signal came for this program while it ran (or before it started).
  static constexpr uint16_t kRunCut = 31;

  // How long a program gets to end after SIGTERM, when this program ends, before SIGKILL.
  static constexpr int kEndGraceMs = 500;

  // Whether a program that runs gets the terminal's foreground (the keys, Ctrl-C and Ctrl-Z
  // among them) for the length of its run, when this program's process group has it.
  enum class Foreground { kKeep, kGive };

  // `hand_over` and `take_back` run around every program (the terminal's hand-over).
  PosixProcessHost(OutputSink output, std::function<void()> hand_over,
                   std::function<void()> take_back, Foreground foreground = Foreground::kKeep);

  // Memory: a block whose heap keeps no free-block table (the region is empty, so nothing
  // is saved) and whose used top is one paragraph below the heap's end (nothing to hand
  // back). Resizes are granted; there is no heap block to take and nothing to copy.
  uint16_t BlockParagraphs() override { return block_paragraphs_; }
  bool ResizeBlock(uint16_t paragraphs) override;
  uint32_t HeapEnd() override { return kHeapEnd; }
  uint32_t HeapUsedTop() override { return kHeapEnd - 16; }
  uint32_t FreeTableStart() override { return kHeapEnd; }
  uint32_t LargestFreeBlock() override { return 0; }
  bool TakeHeapBlock(uint32_t size, uint32_t* address) override;
  void GiveHeapBlock(uint32_t address, uint32_t size) override;
  uint32_t StackOffset() override { return 0; }
  uint32_t StackBottom() override { return 0; }
  void CopyBytes(uint32_t from, uint32_t to, uint32_t count) override;

  void HandOver() override;
  void TakeBack() override;

  // Runs `program` ("./NAME" for a name without a slash: the current folder only) with the
  // parameter line split at blanks into arguments, argv[0] the name as given, the process
  // environment, default signal handling, standard input from /dev/null and standard output
  // and error captured for the sink, in a process group of its own (given the terminal's
  // foreground with kGive). Returns 0 when it ran (its exit status is not kept), else the
  // loader code: 2 for an empty name or a missing file, 3 for a missing folder, 5 for a
  // directory or a file without the run bit, 11 for a file that is no program.
  //
  // While it runs, the break this program receives goes on to its group (signal_rules.h). If
  // it stops, its group is killed and reaped, and the run returns kRunCut with its output
  // shown. If an end signal comes (or the terminal hangs up, recorded as SIGHUP), its group
  // gets SIGTERM, then SIGKILL after kEndGraceMs, and the run returns kRunCut without showing
  // the output; the end signal stays recorded for the display to act on. One sent before the
  // program stopped or ended counts, however busy this program was when it came. Nothing of
  // a run that had to be ended is left running or stopped.
  uint16_t LoadAndExecute(std::string_view program, std::string_view parameters) override;

  // The process environment (environ) as NAME=value entries each ended by a zero byte, an
  // empty entry, the count 1 in 16 bits and this program's own path (/proc/self/exe).
  // Built afresh on every call; the view holds until the next call.
  std::string_view EnvironmentBlock() override;

  // Called with the program's process id after each look at its state and before the wait
  // that follows: a test makes the program end or stop at that very moment with it.
  using LookHook = std::function<void(pid_t)>;
  void SetLookHook(LookHook hook) { look_hook_ = std::move(hook); }

 private:
  uint16_t Spawn(const std::string& path, char* const* argv, const sigset_t& wait_mask);

  static constexpr uint32_t kHeapEnd = 0xA0000;
  static constexpr uint16_t kBlockParagraphs = 0x9000;

  OutputSink output_;
  std::function<void()> hand_over_;
  std::function<void()> take_back_;
  Foreground foreground_;
  uint16_t block_paragraphs_ = kBlockParagraphs;
  std::string environment_;
  LookHook look_hook_;
};

}  // namespace velt
