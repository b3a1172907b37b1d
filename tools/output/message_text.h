// The data tool's messages made safe for the terminal that reads them: bytes of a file or an
// argument never reach it raw. A control byte (below 20h, 7Fh, or a C1 control U+0080 to
// U+009F) and a byte that is not part of valid UTF-8 are shown as \xHH; every other byte,
// valid UTF-8 included, stays as it is. Standard error passes through MessageStream whole;
// the status lines on standard output call PrintableText for what they quote.
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace velt::tool {

// `bytes` with every control byte and every byte outside valid UTF-8 written as \xHH.
std::string PrintableText(std::string_view bytes);

// "1 record", "2 records": `count` and `noun`, with an s unless the count is one.
std::string Counted(int64_t count, std::string_view noun);

// Whether a long command may show a progress line on standard error, and after how long.
struct ProgressSettings {
  bool terminal = false;  // standard error is a terminal
  std::chrono::milliseconds delay{1000};
};

// A stream of message lines written to `target` each through PrintableText (the line ends
// kept). A line is passed on when its LF comes, or at Finish; not copyable. On a terminal it
// also shows one transient line (a progress line), rewritten in place and blanked out
// before the next message line.
class MessageStream : public std::ostream {
 public:
  explicit MessageStream(std::ostream& target, ProgressSettings progress = {});
  ~MessageStream() override;
  MessageStream(const MessageStream&) = delete;
  MessageStream& operator=(const MessageStream&) = delete;
  // Passes on a last line that has no LF, and flushes `target`.
  void Finish();
  const ProgressSettings& Progress() const { return progress_; }
  // Shows `text` (made printable, one line) as the transient line, over the one before.
  void ShowTransient(std::string_view text) { buffer_.ShowTransient(text); }
  // Blanks out the transient line, if one is shown.
  void ClearTransient() { buffer_.ClearTransient(); }

 private:
  class LineBuffer : public std::streambuf {
   public:
    explicit LineBuffer(std::ostream& target) : target_(target) {}
    void Finish();
    void ShowTransient(std::string_view text);
    void ClearTransient();

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int sync() override;

   private:
    std::ostream& target_;
    std::string line_;
    size_t transient_width_ = 0;  // the bytes of the transient line shown; 0: none
  };
  LineBuffer buffer_;
  ProgressSettings progress_;
};

}  // namespace velt::tool
