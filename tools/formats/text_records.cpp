// Splitting an issue's text into records, with every bad line named by its number: a file
// line by line as the load reads it.
#include "tools/formats/text_records.h"

#include "tools/base/input_paths.h"

namespace velt::tool {

std::string RecordLineProblem(std::string_view bytes) {
  if (bytes.size() == static_cast<size_t>(kForecastRecordLength)) return {};
  return std::to_string(bytes.size()) + (bytes.size() == 1 ? " byte" : " bytes") +
         "; a record has " + std::to_string(kForecastRecordLength);
}

std::string TooLongLineProblem() {
  return "more than " + std::to_string(kLongestLineKept) + " bytes; a record has " +
         std::to_string(kForecastRecordLength) + " (the rest of the line is skipped)";
}

bool TextLineReader::Open(const std::string& path, std::string* error) {
  return OpenInput(path, &in_, error);
}

namespace {
constexpr size_t kBlock = 1 << 16;
}  // namespace

// Moves the bytes not yet given to the front and reads one more block after them.
bool TextLineReader::Fill() {
  buffer_.erase(0, start_);
  start_ = 0;
  const size_t kept = buffer_.size();
  buffer_.resize(kept + kBlock);
  const long got = in_.Read(buffer_.data() + kept, kBlock, &error_);
  buffer_.resize(kept + (got > 0 ? static_cast<size_t>(got) : 0));
  if (got < 0) failed_ = true;
  if (got == 0) at_end_ = true;
  return got > 0;
}

// Reads past the rest of a line, a block at a time, holding none of it.
void TextLineReader::SkipRestOfLine() {
  for (;;) {
    const size_t end = buffer_.find('\n', start_);
    if (end != std::string::npos) {
      start_ = end + 1;
      return;
    }
    start_ = buffer_.size();
    if (!Fill()) return;
  }
}

bool TextLineReader::Next(std::string_view* line) {
  if (failed_) return false;
  too_long_ = false;
  size_t searched = 0;  // bytes after start_ known to hold no LF
  size_t end = std::string::npos;
  for (;;) {
    end = buffer_.find('\n', start_ + searched);
    if (end != std::string::npos) break;
    searched = buffer_.size() - start_;
    // A record line and its CR are far shorter: keep the start of this one and skip the rest.
    if (searched > kLongestLineKept + 1) {
      long_line_.assign(buffer_, start_, kLongestLineKept);
      start_ += kLongestLineKept;
      SkipRestOfLine();
      if (failed_) return false;
      ++line_;
      too_long_ = true;
      *line = long_line_;
      return true;
    }
    if (at_end_) break;
    if (!Fill() && failed_) return false;
  }
  std::string_view bytes;
  if (end != std::string::npos) {
    bytes = std::string_view(buffer_).substr(start_, end - start_);
    start_ = end + 1;
  } else {
    if (start_ == buffer_.size()) return false;  // the text's end
    bytes = std::string_view(buffer_).substr(start_);
    start_ = buffer_.size();
  }
  ++line_;
  if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
  // A longer line that one block held whole is too long all the same: what a line is named
  // never hangs on where the blocks of the text fall.
  if (bytes.size() > kLongestLineKept) {
    too_long_ = true;
    bytes = bytes.substr(0, kLongestLineKept);
  }
  *line = bytes;
  return true;
}

}  // namespace velt::tool
