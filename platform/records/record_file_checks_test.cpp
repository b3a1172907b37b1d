// Tests of the header read before a record manager file is opened: the write-ahead-log
// mark and the size the header's page count promises, only while its change counter
// matches the copy that makes that count good.
#include "platform/records/record_file_checks.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>

#include "tests/support/temp_folder.h"

namespace velt {
namespace {

using testing::TempFolder;

// The defaults make a header whose size is believed: version bytes of 1 for no write-ahead log,
// and a change counter equal to its copy (7 and 7), so 3 pages of 4096 promise 12288 bytes. A case
// then names only the field it bends.
struct HeaderFields {
  uint16_t page_size = 4096;
  uint8_t write_version = 1;
  uint8_t read_version = 1;
  uint32_t change_counter = 7;
  uint32_t pages = 3;
  uint32_t valid_for = 7;
};

// Puts each field at the offset where ReadHeader looks for it, high byte first; bytes not set here
// stay zero.
std::string HeaderBytes(const HeaderFields& fields) {
  std::array<unsigned char, 100> bytes{};
  const char magic[] = "SQLite format 3";  // with its zero byte: 16 bytes
  for (size_t i = 0; i < sizeof magic; ++i) bytes[i] = static_cast<unsigned char>(magic[i]);
  // 4096 becomes 0x10 0x00. The field has 16 bits and cannot hold 65536, which the format writes
  // as 1.
  bytes[16] = static_cast<unsigned char>(fields.page_size >> 8);
  bytes[17] = static_cast<unsigned char>(fields.page_size & 0xFF);
  bytes[18] = fields.write_version;
  bytes[19] = fields.read_version;
  auto put_word = [&bytes](size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i)
      bytes[at + i] = static_cast<unsigned char>(value >> (24 - 8 * i));
  };
  put_word(24, fields.change_counter);
  put_word(28, fields.pages);
  put_word(92, fields.valid_for);
  return std::string(bytes.begin(), bytes.end());
}

FileHeader HeaderOf(const TempFolder& folder, const std::string& bytes) {
  const std::string path = folder / "file.dat";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is opened for reading. Truncation keeps a longer earlier case from leaving its
  // tail behind a shorter one.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  const FileHeader header = ReadHeader(fd);
  close(fd);
  return header;
}

TEST(ReadHeader, ReadsTheLogModeAndThePromisedSize) {
  struct Case {
    const char* name;
    HeaderFields fields;
    bool wal;
    int64_t expected_size;
  };
  // Either version byte alone must set the log mode, and a counter off by one in either direction
  // must drop the size. The largest count gives 281474976645120, which only a 64-bit product
  // holds.
  const Case cases[] = {
      {"rollback journal, count good", {}, false, int64_t{3} * 4096},
      {"write version 2", {.write_version = 2}, true, int64_t{3} * 4096},
      {"read version 2", {.read_version = 2}, true, int64_t{3} * 4096},
      {"page size field 1 is 65536", {.page_size = 1}, false, int64_t{3} * 65536},
      {"page size 65535 taken as written", {.page_size = 65535}, false, int64_t{3} * 65535},
      {"change counter one above its copy", {.change_counter = 8}, false, 0},
      {"change counter one below its copy", {.change_counter = 6}, false, 0},
      {"no page count", {.pages = 0}, false, 0},
      {"one page", {.pages = 1}, false, 4096},
      {"largest page count",
       {.page_size = 1, .pages = 0xFFFFFFFF},
       false,
       int64_t{0xFFFFFFFF} * 65536},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    const FileHeader header = HeaderOf(folder, HeaderBytes(c.fields));
    EXPECT_EQ(header.wal, c.wal) << c.name;
    EXPECT_EQ(header.expected_size, c.expected_size) << c.name;
  }
}

TEST(ReadHeader, AShortOrForeignHeaderSaysNothing) {
  // Write version 2 makes a wrongly accepted header show up as wal being true.
  const std::string good = HeaderBytes({.write_version = 2});
  std::string foreign = good;
  foreign[0] = 's';
  // One byte short of the full read, a magic differing only in letter case, and an empty file.
  const std::string cases[] = {good.substr(0, 99), foreign, ""};
  TempFolder folder;
  for (const std::string& bytes : cases) {
    const FileHeader header = HeaderOf(folder, bytes);
    EXPECT_FALSE(header.wal) << bytes.size();
    EXPECT_EQ(header.expected_size, 0) << bytes.size();
  }
  // Shows that the refusals above come from the damage, not from the header they were cut from.
  EXPECT_TRUE(HeaderOf(folder, good).wal) << "the whole 100 bytes are enough";
}

}  // namespace
}  // namespace velt
