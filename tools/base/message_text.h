// The data tool's messages made safe for the terminal that reads them: bytes of a file or an
// argument never reach it raw and never end a message line. A control byte (below 20h, line
// feed included, 7Fh), a control character in UTF-8 (C1 U+0080 to U+009F, the separators
// U+2028 and U+2029, the bidirectional controls U+202A to U+202E and U+2066 to U+2069) and a
// byte that is not part of valid UTF-8 are shown as \xHH, byte by byte; every other byte,
// valid UTF-8 included, stays as it is. Every message line, on standard error and on standard
// output, is one MessageLine; standard error passes through MessageStream, which also shows
// the transient progress line.
#pragma once

#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>

namespace velt::tool {

// `bytes` with every control byte, each byte of a control character and every byte outside
// valid UTF-8 written as \xHH.
std::string PrintableText(std::string_view bytes);

// "1 record", "2 records": `count` and `noun`, with an s unless the count is one.
std::string Counted(int64_t count, std::string_view noun);

// Whether a long command may show a progress line on standard error, and after how long.
struct ProgressSettings {
  bool terminal = false;  // standard error is a terminal
  std::chrono::milliseconds delay{1000};
};

// A whole number of a message: any integer type but a character or a truth value.
template <typename T>
concept MessageNumber = std::integral<T> && !std::same_as<T, char> && !std::same_as<T, bool>;

// One message line, built piece by piece and written whole, with its line end, when the
// object goes (for a temporary, at the end of the statement that makes it):
//   call.Error() << path << ": record " << number << " (key \"" << key << "\")";
// The program's own text (string literals, characters, the lead) is taken as it is; every
// other text (std::string, std::string_view, char pointers: paths, tickers, keys, values and
// the details that quote them) is made printable, line feeds included, so that no outside
// byte can end the line or start another; a number is written in decimal. A line feed the
// program writes at the very end is taken as the line's end, not doubled; a control byte
// the program's own text held anywhere else would be shown as \xHH too. Not copyable.
class MessageLine {
 public:
  explicit MessageLine(std::ostream& target) : target_(target) {}
  // A line that begins with the program's own `lead` ("forecast-data NAME: ").
  MessageLine(std::ostream& target, std::string lead) : target_(target), line_(std::move(lead)) {}
  ~MessageLine();
  MessageLine(const MessageLine&) = delete;
  MessageLine& operator=(const MessageLine&) = delete;

  template <size_t N>
  MessageLine& operator<<(const char (&program_text)[N]) {
    line_ += std::string_view(program_text);
    return *this;
  }
  MessageLine& operator<<(char program_character) {
    line_ += program_character;
    return *this;
  }
  MessageLine& operator<<(std::string_view outside_text) {
    line_ += PrintableText(outside_text);
    return *this;
  }
  template <MessageNumber Number>
  MessageLine& operator<<(Number number) {
    line_ += std::to_string(number);
    return *this;
  }

 private:
  std::ostream& target_;
  std::string line_;
};

// The tool's standard error: each MessageLine written to it is passed on to `target` whole,
// after the transient line (a progress line, on a terminal), rewritten in place, is blanked
// out. Bytes written to the stream itself, not as a MessageLine, never end a line either:
// they are shown printable (line feeds as \x0a) as one line of their own before the next
// message line, or at Finish. Not copyable.
class MessageStream : public std::ostream {
 public:
  explicit MessageStream(std::ostream& target, ProgressSettings progress = {});
  ~MessageStream() override;
  MessageStream(const MessageStream&) = delete;
  MessageStream& operator=(const MessageStream&) = delete;
  // Passes on what was written outside a message line, and flushes `target`.
  void Finish();
  const ProgressSettings& Progress() const { return progress_; }
  // Writes one message line, printable already, and its line end.
  void WriteLine(std::string_view printable_line) { buffer_.WriteLine(printable_line); }
  // Shows `text` (made printable, one line) as the transient line, over the one before.
  void ShowTransient(std::string_view text) { buffer_.ShowTransient(text); }
  // Blanks out the transient line, if one is shown.
  void ClearTransient() { buffer_.ClearTransient(); }

 private:
  class LineBuffer : public std::streambuf {
   public:
    explicit LineBuffer(std::ostream& target) : target_(target) {}
    void Finish();
    void WriteLine(std::string_view printable_line);
    void ShowTransient(std::string_view text);
    void ClearTransient();

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int sync() override;

   private:
    // Writes what was written outside a message line as a line of its own.
    void EndLoose();

    std::ostream& target_;
    std::string loose_;           // bytes written outside a message line, as they came
    size_t transient_width_ = 0;  // the bytes of the transient line shown; 0: none
  };
  LineBuffer buffer_;
  ProgressSettings progress_;
};

}  // namespace velt::tool
