// The simulated DOS memory model: a byte array as memory, the block, the heap and its
// free-block table as plain figures, and a log of the launcher's calls.
#include "tests/support/simulated_memory_host.h"

#include <algorithm>
#include <array>

namespace velt::testing {

// Models the launcher's view of memory with two kinds of state: plain figures for the block, heap,
// stack and table bounds, and a byte array for contents. The setters arrange the figures before a
// run, and the launcher's calls then log themselves and change them. Heap records and copies both
// go through Write, which checks each byte against the current block end, so a resize changes what
// counts as a stray write.
SimulatedMemoryHost::SimulatedMemoryHost() : memory_(kMemoryBytes, 0) {
  using namespace std::string_view_literals;
  // The sv literal keeps the zero bytes inside the text; a plain C string would end at the first
  // one.
  SetEnvironment(
      "COMSPEC=C:\\COMMAND.COM\0PATH=C:\\DOS\0\0\x01\0"
      "C:\\VELT.EXE\0"sv);
}

void SimulatedMemoryHost::SetBlock(uint32_t start, uint16_t paragraphs) {
  block_start_ = start;
  block_paragraphs_ = paragraphs;
}

// Also empties the free-block table, so SetFreeTable has to come after this call.
void SimulatedMemoryHost::SetHeap(uint32_t heap_end, uint32_t used_top) {
  heap_end_ = heap_end;
  used_top_ = used_top;
  table_start_ = heap_end;
}

// With the heap's end at 90000h, a region of 32 bytes starts at 8FFE0h. The bytes bypass Write and
// so are not counted.
void SimulatedMemoryHost::SetFreeTable(std::string_view region) {
  table_start_ = heap_end_ - static_cast<uint32_t>(region.size());
  std::copy(region.begin(), region.end(), memory_.begin() + table_start_);
}

void SimulatedMemoryHost::SetStack(uint32_t bottom, uint32_t offset) {
  stack_bottom_ = bottom;
  stack_offset_ = offset;
}

void SimulatedMemoryHost::SetTakeFromFreeBlock(uint32_t address, int32_t table_start_moves) {
  take_from_free_block_ = true;
  take_address_ = address;
  table_start_moves_ = table_start_moves;
}

void SimulatedMemoryHost::Fill(uint32_t address, uint32_t count, uint8_t value) {
  const uint32_t end = std::min(kMemoryBytes, address + count);
  for (uint32_t a = address; a < end; ++a) memory_[a] = value;
}

std::string SimulatedMemoryHost::Bytes(uint32_t address, uint32_t count) const {
  const uint32_t end = std::min(kMemoryBytes, address + count);
  return std::string(memory_.begin() + address, memory_.begin() + end);
}

// Asking for the present size is neither a shrink nor a growth, so it is not refused.
bool SimulatedMemoryHost::ResizeBlock(uint16_t paragraphs) {
  const bool shrink = paragraphs < block_paragraphs_;
  const bool grow = paragraphs > block_paragraphs_;
  if ((shrink && refuse_shrink_) || (grow && refuse_regain_)) {
    events_.push_back("resize " + std::to_string(paragraphs) + " refused");
    return false;
  }
  events_.push_back("resize " + std::to_string(paragraphs));
  block_paragraphs_ = paragraphs;
  // BlockEnd already uses the new size here. For a block at 10000h and a used top of 30000h, 2000h
  // paragraphs just fit and 1FFFh are counted.
  if (BlockEnd() < used_top_) ++shrinks_below_used_top_;
  return true;
}

bool SimulatedMemoryHost::TakeHeapBlock(uint32_t size, uint32_t* address) {
  events_.push_back("take " + std::to_string(size));
  if (refuse_take_) return false;
  // Serves one call only; a refused take before it leaves the setting pending.
  if (take_from_free_block_) {
    take_from_free_block_ = false;
    *address = take_address_;
    table_start_ = static_cast<uint32_t>(static_cast<int64_t>(table_start_) + table_start_moves_);
    return true;
  }
  if (used_top_ + size > table_start_) return false;
  *address = used_top_;
  used_top_ += size;
  return true;
}

void SimulatedMemoryHost::GiveHeapBlock(uint32_t address, uint32_t size) {
  events_.push_back("give " + std::to_string(size));
  if (address + size == used_top_) {
    used_top_ = address;
    return;
  }
  // A block below the used top becomes a record of the table, one paragraph lower.
  std::array<uint8_t, 16> record{};
  // Start and end are stored low byte first: 23456h becomes 56 34 02 00. The other eight bytes
  // stay zero.
  for (int i = 0; i < 4; ++i) {
    record[static_cast<size_t>(i)] = static_cast<uint8_t>(address >> (8 * i));
    record[4 + static_cast<size_t>(i)] = static_cast<uint8_t>((address + size) >> (8 * i));
  }
  table_start_ -= 16;
  Write(table_start_, 16, record.data());
}

void SimulatedMemoryHost::CopyBytes(uint32_t from, uint32_t to, uint32_t count) {
  events_.push_back("copy " + std::to_string(count));
  // The sums are 64-bit so that a large count cannot wrap round and pass.
  if (uint64_t{from} + count > kMemoryBytes || uint64_t{to} + count > kMemoryBytes) {
    ++copies_out_of_range_;
    return;
  }
  // Copying through a buffer keeps overlapping ranges right.
  const std::vector<uint8_t> bytes(memory_.begin() + from, memory_.begin() + from + count);
  Write(to, count, bytes.data());
}

void SimulatedMemoryHost::Write(uint32_t address, uint32_t count, const uint8_t* bytes) {
  for (uint32_t i = 0; i < count; ++i) {
    if (address + i >= BlockEnd()) ++writes_above_block_end_;
    if (address + i < kMemoryBytes) memory_[address + i] = bytes[i];
  }
}

void SimulatedMemoryHost::HandOver() {
  events_.push_back("hand over");
  ++hand_overs_;
}

void SimulatedMemoryHost::TakeBack() {
  events_.push_back("take back");
  ++take_backs_;
}

uint16_t SimulatedMemoryHost::LoadAndExecute(std::string_view program,
                                             std::string_view parameters) {
  events_.push_back("load " + std::string(program) + "|" + std::string(parameters));
  loads_.push_back({std::string(program), std::string(parameters)});
  // Runs before the result is read, so the callback can still choose it with SetLoadResult.
  if (on_load_) on_load_(*this);
  return load_result_;
}

}  // namespace velt::testing
