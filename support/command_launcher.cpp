// The launch algorithm: saves the heap's free-block table region, hands the free top of the
// program's memory block back, runs the program through the host's loader, takes the memory
// back and restores the table; and the look-up of one variable in the environment block.
// Everything machine-dependent goes through the ProcessHost.
#include "support/command_launcher.h"

#include <string>
#include <string_view>

#include "support/text_utils.h"

namespace velt {
namespace {

constexpr int kNameCapacity = 127;            // program name and parameter line
constexpr uint32_t kParagraphBytes = 16;      // the unit in which memory blocks are sized
constexpr uint16_t kShellFigureBase = 240;    // paragraphs not counted in the phase 1 figure
constexpr uint16_t kShellFigureUnit = 64;     // paragraphs (1024 bytes) per unit of that figure
constexpr size_t kEnvironmentCountBytes = 2;  // the 16-bit count after the block's end marker

}  // namespace

CommandLauncher::CommandLauncher(ProcessHost& host) : host_(host) {}

uint32_t CommandLauncher::BlockTop() {
  const uint32_t heap_end = host_.HeapEnd();
  const uint32_t lost = lost_paragraphs_ * kParagraphBytes;
  return lost < heap_end ? heap_end - lost : 0;
}

uint16_t CommandLauncher::SaveSize() {
  // While the block reaches the heap's end this is the heap's end minus the region's start.
  // After a failed regain the top of the region lies outside the block: it is no longer the
  // program's to save or to write back, so only the part inside the block counts.
  const uint32_t start = host_.FreeTableStart();
  const uint32_t top = BlockTop();
  return start < top ? static_cast<uint16_t>(top - start) : uint16_t{0};
}

int16_t CommandLauncher::RunCommand(const ShortString& command_given, bool use_shell,
                                    const LaunchCallback& callback) {
  const ShortString command = command_given;

  // The save area: the bottom of the stack when the region fits there with the margin to
  // spare, else a heap block of the region's size.
  uint16_t save_size = SaveSize();
  uint32_t save_area = 0;
  bool took_heap_block = false;
  uint16_t heap_block_size = 0;
  if (host_.StackOffset() > uint32_t{save_size} + uint32_t{kLaunchStackMargin}) {
    save_area = host_.StackBottom();
  } else {
    if (save_size > host_.LargestFreeBlock()) return kLaunchNoSaveRoom;
    if (save_size > 0) {
      if (!host_.TakeHeapBlock(save_size, &save_area)) return kLaunchNoSaveRoom;
      took_heap_block = true;
      heap_block_size = save_size;
      // Taking the block may have used up a record of the table, so measure again. A table
      // that grew instead would not fit: give the block back and change nothing.
      save_size = SaveSize();
      if (save_size > heap_block_size) {
        host_.GiveHeapBlock(save_area, heap_block_size);
        return kLaunchNoSaveRoom;
      }
    }
  }
  const uint32_t region_start = host_.FreeTableStart();

  // What can be handed back: the paragraphs between the heap's used top and the block's end,
  // less one. A used top within 16 bytes of that end leaves nothing to hand back (0, not
  // 65535), and so does a used top above it, which only a failed regain can leave behind; the
  // block is thus never shrunk below the used top.
  const uint16_t block_size = host_.BlockParagraphs();
  const uint32_t block_top = BlockTop();
  const uint32_t used_top = host_.HeapUsedTop();
  const uint32_t free_paragraphs =
      block_top > used_top ? (block_top - used_top) / kParagraphBytes : 0;
  // A 16-bit count, as the system takes it (in a 1 MB memory it is at most 65535 anyway).
  const uint16_t released =
      free_paragraphs > 0 ? static_cast<uint16_t>((free_paragraphs - 1) & 0xFFFFu) : uint16_t{0};
  const uint16_t new_size = static_cast<uint16_t>(block_size - released);

  int16_t result = 0;
  bool regained = true;
  if (released != 0 && released < kLaunchMinRelease / kParagraphBytes) {
    result = kLaunchTooLittleMemory;
  } else if (!host_.ResizeBlock(new_size)) {
    result = kLaunchShrinkFailed;
  } else {
    if (command.Empty()) use_shell = true;
    ShortString program(std::string_view(), kNameCapacity);
    ShortString parameters(std::string_view(), kNameCapacity);
    if (use_shell) {
      program = ShortString(GetEnvValue("COMSPEC").View(), kNameCapacity);
      if (!command.Empty()) {
        parameters.Append("/C ");
        parameters.Append(command.View());
      }
    } else {
      const std::string_view text = command.View();
      const size_t blank = text.find(' ');
      program = ShortString(text.substr(0, blank), kNameCapacity);
      if (blank != std::string_view::npos) parameters.Append(text.substr(blank));
    }

    if (callback) callback(0, 0);
    if (command.Empty() && callback) {
      // Memory for the interactive interpreter in units of 64 paragraphs, less 240
      // paragraphs; fewer than 240 paragraphs report 0 rather than a wrapped figure.
      const uint16_t figure =
          released >= kShellFigureBase
              ? static_cast<uint16_t>((released - kShellFigureBase) / kShellFigureUnit)
              : uint16_t{0};
      callback(1, figure);
    }

    if (save_size > 0) host_.CopyBytes(region_start, save_area, save_size);
    host_.HandOver();
    const uint16_t error = host_.LoadAndExecute(program.View(), parameters.View());
    host_.TakeBack();

    if (!host_.ResizeBlock(block_size)) {
      // The block stays short by what was handed back; the memory above its end is no longer
      // the program's, so the table is not copied back there.
      result = kLaunchRegainFailed;
      regained = false;
      lost_paragraphs_ += released;
    } else {
      if (save_size > 0) host_.CopyBytes(save_area, region_start, save_size);
      if (callback && (!command.Empty() || error != 0)) callback(2, 0);
      if (callback) callback(3, 0);
      result = static_cast<int16_t>(error);
    }
  }

  // After a failed regain, giving the heap block back would enter it in a free-block table that
  // now lies above the block's end, where nothing may be written: it stays taken (it still
  // holds the copy of the table made before the run, which nothing reads again).
  if (took_heap_block && regained) host_.GiveHeapBlock(save_area, heap_block_size);
  return result;
}

ShortString CommandLauncher::GetEnvValue(const ShortString& name) {
  if (name.Empty()) return ShortString();
  // The key may be one longer than a Short string when a 255-character name gets its "=".
  std::string key;
  for (int i = 0; i < name.Length(); ++i) key.push_back(static_cast<char>(UpCaseChar(name.At(i))));
  if (key.back() != '=') key.push_back('=');

  // Entries are compared whole, however long; a value is cut to 255 characters. A block that
  // ends without its end marker, its count or its path simply ends there.
  const std::string_view block = host_.EnvironmentBlock();
  size_t pos = 0;
  while (pos < block.size() && block[pos] != '\0') {
    const size_t zero = block.find('\0', pos);
    const size_t end = zero == std::string_view::npos ? block.size() : zero;
    const std::string_view entry = block.substr(pos, end - pos);
    if (entry.substr(0, key.size()) == key) return ShortString(entry.substr(key.size()));
    pos = end + 1;
  }
  if (key != "==") return ShortString();
  // pos is the end marker; the 16-bit count follows it, then the zero-ended path.
  const size_t path_start = pos + 1 + kEnvironmentCountBytes;
  if (path_start > block.size()) return ShortString();
  const std::string_view rest = block.substr(path_start);
  return ShortString(rest.substr(0, rest.find('\0')));
}

}  // namespace velt
