// A simulated DOS memory model behind the ProcessHost interface, for tests of the command
// launcher and of its callers: a 1 MB byte array as memory, the program's memory block, a
// heap with its free-block table at the top, a stack, switches that make the system refuse a
// shrink, a regain or a heap block, and a record of every call the launcher makes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/loader/process_host.h"

namespace velt::testing {

class SimulatedMemoryHost : public ProcessHost {
 public:
  static constexpr uint32_t kMemoryBytes = 0x100000;

  // One call of LoadAndExecute as the loader received it.
  struct Load {
    std::string program;
    std::string parameters;
  };

  // Starts as a block at 10000h of 8000h paragraphs (ending at 90000h) whose heap ends at
  // 90000h with its used top at 30000h, an empty free-block table, no free heap block, a
  // stack with no room at its bottom, a loader that reports 0 and a small environment.
  SimulatedMemoryHost();

  // --- Settings.
  void SetBlock(uint32_t start, uint16_t paragraphs);
  void SetHeap(uint32_t heap_end, uint32_t used_top);
  void SetUsedTop(uint32_t used_top) { used_top_ = used_top; }
  // Writes `region` (a multiple of 16 bytes) just below the heap's end as the free-block
  // table region; an empty text empties the table.
  void SetFreeTable(std::string_view region);
  void SetLargestFreeBlock(uint32_t bytes) { largest_free_ = bytes; }
  void SetStack(uint32_t bottom, uint32_t offset);
  // The next heap block is taken at `address` out of a free block instead of at the used top,
  // and the table region's start moves by `table_start_moves` bytes (up when positive: the
  // record of that free block is no longer needed).
  void SetTakeFromFreeBlock(uint32_t address, int32_t table_start_moves);
  void RefuseShrink(bool refuse) { refuse_shrink_ = refuse; }
  void RefuseRegain(bool refuse) { refuse_regain_ = refuse; }
  void RefuseTake(bool refuse) { refuse_take_ = refuse; }
  void SetLoadResult(uint16_t code) { load_result_ = code; }
  // Called during every LoadAndExecute, as the program that runs: it may write anywhere.
  void SetOnLoad(std::function<void(SimulatedMemoryHost&)> on_load) {
    on_load_ = std::move(on_load);
  }
  // The environment block, kept in a buffer of exactly its size.
  void SetEnvironment(std::string_view block) { environment_.assign(block.begin(), block.end()); }

  // --- Memory, as the running program or the test sees it (not counted as launcher writes).
  void Fill(uint32_t address, uint32_t count, uint8_t value);
  std::string Bytes(uint32_t address, uint32_t count) const;

  // --- Record.
  // Every call in order: "take N", "give N", "resize N" (with " refused" when refused),
  // "copy N", "hand over", "load PROGRAM|PARAMETERS", "take back", and whatever Note adds.
  const std::vector<std::string>& Events() const { return events_; }
  void Note(std::string event) { events_.push_back(std::move(event)); }
  void ClearEvents() { events_.clear(); }
  const std::vector<Load>& Loads() const { return loads_; }
  int HandOvers() const { return hand_overs_; }
  int TakeBacks() const { return take_backs_; }
  // Bytes that the launcher wrote (copies and heap records) at or above the block's end.
  uint32_t WritesAboveBlockEnd() const { return writes_above_block_end_; }
  // Resizes that left the block ending below the heap's used top.
  int ShrinksBelowUsedTop() const { return shrinks_below_used_top_; }
  // Copies that reached outside the 1 MB of memory (and were not made).
  int CopiesOutOfRange() const { return copies_out_of_range_; }
  uint32_t BlockEnd() const { return block_start_ + uint32_t{block_paragraphs_} * 16; }

  // --- ProcessHost.
  uint16_t BlockParagraphs() override { return block_paragraphs_; }
  bool ResizeBlock(uint16_t paragraphs) override;
  uint32_t HeapEnd() override { return heap_end_; }
  uint32_t HeapUsedTop() override { return used_top_; }
  uint32_t FreeTableStart() override { return table_start_; }
  uint32_t LargestFreeBlock() override { return largest_free_; }
  bool TakeHeapBlock(uint32_t size, uint32_t* address) override;
  void GiveHeapBlock(uint32_t address, uint32_t size) override;
  uint32_t StackOffset() override { return stack_offset_; }
  uint32_t StackBottom() override { return stack_bottom_; }
  void CopyBytes(uint32_t from, uint32_t to, uint32_t count) override;
  void HandOver() override;
  void TakeBack() override;
  uint16_t LoadAndExecute(std::string_view program, std::string_view parameters) override;
  std::string_view EnvironmentBlock() override {
    return {environment_.data(), environment_.size()};
  }

 private:
  // A write by the launcher: counted when it reaches the block's end or above.
  void Write(uint32_t address, uint32_t count, const uint8_t* bytes);

  std::vector<uint8_t> memory_;
  uint32_t block_start_ = 0x10000;
  uint16_t block_paragraphs_ = 0x8000;
  uint32_t heap_end_ = 0x90000;
  uint32_t used_top_ = 0x30000;
  uint32_t table_start_ = 0x90000;
  uint32_t largest_free_ = 0;
  uint32_t stack_bottom_ = 0x20000;
  uint32_t stack_offset_ = 0;
  bool take_from_free_block_ = false;
  uint32_t take_address_ = 0;
  int32_t table_start_moves_ = 0;
  bool refuse_shrink_ = false;
  bool refuse_regain_ = false;
  bool refuse_take_ = false;
  uint16_t load_result_ = 0;
  std::function<void(SimulatedMemoryHost&)> on_load_;
  std::vector<char> environment_;

  std::vector<std::string> events_;
  std::vector<Load> loads_;
  int hand_overs_ = 0;
  int take_backs_ = 0;
  uint32_t writes_above_block_end_ = 0;
  int shrinks_below_used_top_ = 0;
  int copies_out_of_range_ = 0;
};

}  // namespace velt::testing
