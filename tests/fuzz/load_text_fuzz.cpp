// Fuzz target: the data tool's load on arbitrary text, run as "forecast-data load" in a private
// folder. A text the loader takes gives a data file whose dump is its records in key order; a
// text it refuses names bad lines in order and leaves the previous data file byte for byte,
// with no temporary file beside it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/record_texts.h"
#include "tests/support/temp_folder.h"
#include "tools/formats/text_records.h"
#include "tools/frame/data_tool.h"

namespace {

namespace fs = std::filesystem;

constexpr char kTextName[] = "issue.txt";
constexpr char kDataName[] = "#_930329.OPT";

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int Tool(std::vector<std::string> args, std::string* out, std::string* err) {
  std::ostringstream out_stream, err_stream;
  const int code = velt::tool::RunDataTool(args, out_stream, err_stream);
  *out = out_stream.str();
  *err = err_stream.str();
  return code;
}

// The folder every load writes into; it starts with a good data file of one record.
class FuzzFolder {
 public:
  FuzzFolder() : text_(folder_ / kTextName), data_(folder_ / kDataName) {
    std::string record = "ABC   930326";
    record.resize(velt::kForecastRecordLength, '5');
    std::ofstream(text_, std::ios::binary) << record << '\n';
    std::string out, err;
    Check(Tool({"load", text_, data_}, &out, &err) == 0);
  }
  const fs::path& Path() const { return folder_.Path(); }
  const std::string& Text() const { return text_; }
  const std::string& Data() const { return data_; }

 private:
  velt::testing::TempFolder folder_{"velt-fuzz-load-"};
  std::string text_;
  std::string data_;
};

FuzzFolder& Folder() {
  static FuzzFolder folder;
  return folder;
}

bool FolderHoldsOnlyTextAndData() {
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(Folder().Path())) {
    ++entries;
    const std::string name = entry.path().filename();
    if (name != kTextName && name != kDataName) return false;
  }
  return entries == 2;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzFolder& folder = Folder();
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(folder.Text(), std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) return 0;
  }
  std::vector<velt::tool::TextRecord> records;
  std::vector<velt::tool::LineProblem> problems;
  const bool good = velt::tool::ReadTextRecords(text, &records, &problems);
  Check(good == problems.empty());
  Check(good || records.empty());
  // Problems come in line order; lines are counted from 1 and never beyond the text's lines.
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) +
                    (text.empty() || text.back() == '\n' ? 0 : 1);
  for (size_t i = 0; i < problems.size(); ++i) {
    Check(problems[i].line >= 0 && problems[i].line <= lines);
    Check(i == 0 || problems[i - 1].line < problems[i].line);
  }
  // Records are 96 bytes each, in strictly increasing key order.
  for (size_t i = 0; i < records.size(); ++i) {
    Check(records[i].bytes.size() == static_cast<size_t>(velt::kForecastRecordLength));
    Check(i == 0 || records[i - 1].bytes.compare(0, velt::kTickerKeyLength, records[i].bytes, 0,
                                                 velt::kTickerKeyLength) < 0);
  }
  Check(!good || static_cast<int>(records.size()) == lines);

  const std::string before = ReadAll(folder.Data());
  std::string out, err;
  const int code = Tool({"load", folder.Text(), folder.Data()}, &out, &err);
  Check(code == (good ? 0 : 1));
  Check(FolderHoldsOnlyTextAndData());
  if (!good) {
    Check(ReadAll(folder.Data()) == before);
    Check(out.empty() && !err.empty());
    return 0;
  }
  std::vector<std::string> sorted;
  bool holds_line_end = false;
  for (const velt::tool::TextRecord& record : records) {
    sorted.push_back(record.bytes);
    holds_line_end |= record.bytes.find_first_of("\r\n") != std::string::npos;
  }
  const int dumped = Tool({"dump", folder.Data()}, &out, &err);
  if (holds_line_end) {
    // A record holding a carriage return is kept, but dump names it instead of writing it.
    Check(dumped == 1);
  } else {
    Check(dumped == 0 && out == velt::tool::RecordsText(sorted) && err.empty());
  }
  return 0;
}
