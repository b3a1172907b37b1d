// The output of a program the process host runs: the tail of what it wrote, kept while it
// runs, and the reads of the one pipe its standard output and error go into.
#pragma once

#include <cstddef>
#include <string>

namespace velt {

// The last bytes of a program's output, at most `limit` of them once taken.
class OutputTail {
 public:
  explicit OutputTail(size_t limit) : limit_(limit) {}

  void Append(const char* bytes, size_t count) {
    text_.append(bytes, count);
    if (text_.size() > 2 * limit_) DropFront(text_.size() - limit_);
  }

  // The tail, starting after a line end when the front was cut inside a line (a tail that
  // holds no line end at all is kept whole).
  std::string Take() {
    if (text_.size() > limit_) DropFront(text_.size() - limit_);
    if (cut_ && last_dropped_ != '\n') {
      const size_t line_end = text_.find('\n');
      if (line_end != std::string::npos) text_.erase(0, line_end + 1);
    }
    return std::move(text_);
  }

 private:
  void DropFront(size_t count) {
    last_dropped_ = text_[count - 1];
    cut_ = true;
    text_.erase(0, count);
  }

  size_t limit_;
  std::string text_;
  bool cut_ = false;
  char last_dropped_ = '\n';
};

// Reads what is there to read on `fd` into `tail`; false at the end of the output or on an
// error, true when the pipe is still open (or, with a non-blocking fd, simply empty now).
bool ReadSome(int fd, OutputTail& tail);

// Takes what the pipe still holds without waiting for more.
void DrainOutput(int fd, OutputTail& tail);

}  // namespace velt
