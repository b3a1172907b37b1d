// The machine services the command launcher runs on: the program's memory block and heap,
// the stack, copying bytes, handing the terminal over around a run, loading and executing a
// program, and the environment block. The POSIX host serves the real program; a simulated
// memory model serves the tests. Places in memory are linear byte addresses in 32 bits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velt {

class ProcessHost {
 public:
  virtual ~ProcessHost() = default;

  // Size of the program's memory block in paragraphs (16 bytes).
  virtual uint16_t BlockParagraphs() = 0;
  // Resizes the program's memory block; false when the system refuses.
  virtual bool ResizeBlock(uint16_t paragraphs) = 0;

  // The heap: its end, its used top, the start of the free-block table region (equal to the
  // end when the table is empty), and the largest free block in bytes.
  virtual uint32_t HeapEnd() = 0;
  virtual uint32_t HeapUsedTop() = 0;
  virtual uint32_t FreeTableStart() = 0;
  virtual uint32_t LargestFreeBlock() = 0;
  // Takes a heap block of `size` bytes; false when there is no room.
  virtual bool TakeHeapBlock(uint32_t size, uint32_t* address) = 0;
  virtual void GiveHeapBlock(uint32_t address, uint32_t size) = 0;

  // Free bytes between the bottom of the stack segment and the top of the stack, and the
  // address of that bottom.
  virtual uint32_t StackOffset() = 0;
  virtual uint32_t StackBottom() = 0;

  virtual void CopyBytes(uint32_t from, uint32_t to, uint32_t count) = 0;

  // Around a run: give the machine (terminal, signal handling) to the program that runs, and
  // take it back after.
  virtual void HandOver() = 0;
  virtual void TakeBack() = 0;

  // Loads and runs `program` exactly as named with the parameter line `parameters`, waits for
  // it to end, and returns the loader's error code (0 when it ran).
  virtual uint16_t LoadAndExecute(std::string_view program, std::string_view parameters) = 0;

  // The environment block: NAME=value entries each ended by a zero byte, an empty entry, a
  // 16-bit count and the program's own path ended by a zero byte.
  virtual std::string_view EnvironmentBlock() = 0;
};

}  // namespace velt
