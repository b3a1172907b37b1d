// The data tool's messages made safe for the terminal that reads them: bytes of a file or an
// argument never reach it raw. A control byte (below 20h, 7Fh, or a C1 control U+0080 to
// U+009F) and a byte that is not part of valid UTF-8 are shown as \xHH; every other byte,
// valid UTF-8 included, stays as it is. Standard error passes through MessageStream whole;
// the status lines on standard output call PrintableText for what they quote.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace velt::tool {

// `bytes` with every control byte and every byte outside valid UTF-8 written as \xHH.
std::string PrintableText(std::string_view bytes);

// A stream of message lines written to `target` each through PrintableText (the line ends
// kept). A line is passed on when its LF comes, or at Finish; not copyable.
class MessageStream : public std::ostream {
 public:
  explicit MessageStream(std::ostream& target);
  ~MessageStream() override;
  MessageStream(const MessageStream&) = delete;
  MessageStream& operator=(const MessageStream&) = delete;
  // Passes on a last line that has no LF, and flushes `target`.
  void Finish();

 private:
  class LineBuffer : public std::streambuf {
   public:
    explicit LineBuffer(std::ostream& target) : target_(target) {}
    void Finish();

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int sync() override;

   private:
    std::ostream& target_;
    std::string line_;
  };
  LineBuffer buffer_;
};

}  // namespace velt::tool
