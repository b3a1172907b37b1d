// Fuzz target: the record engine opening arbitrary bytes as the data file. The bytes
// are written to "#_930329.OPT" in a private folder and driven through RecordManagerCall as
// the viewer drives them (Open by the file's path, look-ups, Close, Stop). Every status is one the
// engine documents, a failed call changes none of the caller's buffers, and the file is never
// written.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>

#include "platform/records/record_engine.h"
#include "store/forecast_record.h"
#include "store/record_manager.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr char kName[] = "#_930329.OPT";
// The Open's key buffer: the file's path, ended by a NUL.
constexpr uint8_t kNameRoom = 255;

void Check(bool condition) {
  if (!condition) std::abort();
}

// The folder every input is written into.
class FuzzFolder {
 public:
  FuzzFolder() : file_(folder_ / kName) {
    // A name ends at its first blank, and the path must leave room for its NUL.
    Check(file_.find(' ') == std::string::npos && file_.size() < kNameRoom);
  }
  const fs::path& Path() const { return folder_.Path(); }
  const std::string& File() const { return file_; }

 private:
  velt::testing::TempFolder folder_{"velt-fuzz-open-"};
  std::string file_;
};

FuzzFolder& Folder() {
  static FuzzFolder folder;
  return folder;
}

std::string ReadAll() {
  std::ifstream in(Folder().File(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The only thing in the folder is the data file.
bool FolderHoldsOnlyTheFile() {
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(Folder().Path())) {
    ++entries;
    if (entry.path().filename() != kName) return false;
  }
  return entries == 1;
}

// One Get Less Than or Equal with a 12-byte key and a 96-byte record buffer, each allocated
// to its exact size so that any overrun is caught.
void LookUp(velt::RecordVector& vector, uint8_t* position, const uint8_t* key_bytes,
            bool file_open) {
  auto key = std::make_unique<uint8_t[]>(velt::kTickerKeyLength);
  auto data = std::make_unique<uint8_t[]>(velt::kForecastRecordLength);
  std::copy_n(key_bytes, velt::kTickerKeyLength, key.get());
  std::fill_n(data.get(), velt::kForecastRecordLength, uint8_t{0xA5});
  uint16_t length = velt::kForecastRecordLength;
  const velt::Status status =
      velt::RecordManagerCall(vector, velt::kOperationGetLessOrEqual, position, data.get(), &length,
                              key.get(), 0, velt::kTickerKeyLength);
  if (!file_open) {
    Check(status == velt::kEngineFileNotOpen);
  } else {
    Check(status == 0 || status == velt::kEngineNoRecord || status == velt::kEngineIoError ||
          status == velt::kEngineDamagedRecord || status == velt::kEngineKeyBufferTooShort ||
          status == velt::kEngineDataBufferTooShort);
  }
  if (status == 0) {
    Check(length >= 1 && length <= velt::kForecastRecordLength);
    // The bytes beyond the record returned are untouched.
    Check(std::all_of(data.get() + length, data.get() + velt::kForecastRecordLength,
                      [](uint8_t byte) { return byte == 0xA5; }));
    // The key found is never above the key asked.
    Check(!std::lexicographical_compare(key_bytes, key_bytes + velt::kTickerKeyLength, key.get(),
                                        key.get() + velt::kTickerKeyLength));
  } else {
    Check(length == velt::kForecastRecordLength);
    Check(std::equal(key.get(), key.get() + velt::kTickerKeyLength, key_bytes));
    Check(std::all_of(data.get(), data.get() + velt::kForecastRecordLength,
                      [](uint8_t byte) { return byte == 0xA5; }));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(Folder().File(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return 0;
  }

  velt::RecordVector vector;
  velt::RecordEngine engine(vector, 0);
  std::array<uint8_t, velt::kPositionBlockLength> position{};
  std::array<uint8_t, velt::kForecastRecordLength> scratch{};
  std::array<uint8_t, kNameRoom> file_key{};
  std::copy(Folder().File().begin(), Folder().File().end(), file_key.begin());
  uint16_t length = velt::kForecastRecordLength;
  const velt::Status opened =
      velt::RecordManagerCall(vector, velt::kOperationOpen, position.data(), scratch.data(),
                              &length, file_key.data(), 0, kNameRoom);
  Check(opened == 0 || opened == velt::kEngineNotRecordFile || opened == velt::kEngineIoError);
  Check(length == velt::kForecastRecordLength);
  Check(engine.OpenFiles() == (opened == 0 ? 1 : 0));

  // Keys: below everything, above everything, a ticker's newest, and the input's own bytes.
  std::array<std::array<uint8_t, velt::kTickerKeyLength>, 4> keys{};
  keys[0].fill(0x00);
  keys[1].fill(0xFF);
  std::copy_n("IBM   999999", velt::kTickerKeyLength, keys[2].begin());
  std::copy_n(bytes.begin(), std::min<size_t>(bytes.size(), velt::kTickerKeyLength),
              keys[3].begin());
  for (const auto& key : keys) LookUp(vector, position.data(), key.data(), opened == 0);

  const velt::Status closed =
      velt::RecordManagerCall(vector, velt::kOperationClose, position.data(), scratch.data(),
                              &length, file_key.data(), 0, kNameRoom);
  Check(closed == (opened == 0 ? 0 : velt::kEngineFileNotOpen));
  LookUp(vector, position.data(), keys[2].data(), false);
  const velt::Status stopped =
      velt::RecordManagerCall(vector, velt::kOperationStop, position.data(), scratch.data(),
                              &length, file_key.data(), 0, kNameRoom);
  Check(stopped == 0 && !engine.Resident());

  // The engine only reads: the bytes are as written and nothing appeared beside them.
  Check(ReadAll() == bytes);
  Check(FolderHoldsOnlyTheFile());
  return 0;
}
