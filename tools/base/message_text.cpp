// Escaping of message text for the terminal: a UTF-8 check byte by byte, the message line,
// and the line buffer of the tool's standard error.
#include "tools/base/message_text.h"

#include <cstdint>
#include <new>

namespace velt::tool {

namespace {

// The length of the valid UTF-8 sequence at the start of `bytes`, 0 when it is not one
// (overlong forms, surrogates and code points past U+10FFFF are not).
size_t Utf8Length(std::string_view bytes) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  if (bytes.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

// The code point of the valid UTF-8 sequence `bytes` (Utf8Length of it is its size).
uint32_t CodePoint(std::string_view bytes) {
  const auto byte = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i]));
  };
  constexpr uint32_t kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  uint32_t point = byte(0) & kLeadBits[bytes.size()];
  for (size_t i = 1; i < bytes.size(); ++i) point = (point << 6) | (byte(i) & 0x3F);
  return point;
}

// Characters that move or reorder the text around them, as controls do: the C1 controls,
// the line and paragraph separators, and the bidirectional embeddings, overrides and
// isolates.
bool IsControlCharacter(uint32_t point) {
  return (point >= 0x80 && point <= 0x9F) || point == 0x2028 || point == 0x2029 ||
         (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

void AppendEscaped(unsigned char byte, std::string* text) {
  constexpr char kHex[] = "0123456789abcdef";
  *text += "\\x";
  *text += kHex[byte >> 4];
  *text += kHex[byte & 0xF];
}

}  // namespace

std::string PrintableText(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      text += static_cast<char>(byte);
      ++i;
      continue;
    }
    const size_t length = byte >= 0x80 ? Utf8Length(bytes.substr(i)) : 0;
    // A control character in UTF-8 (the C1 controls, which some terminals obey as such, and
    // the separators and bidirectional controls) is escaped byte by byte, as a control is.
    const bool control = length > 0 && IsControlCharacter(CodePoint(bytes.substr(i, length)));
    if (length == 0 || control) {
      const size_t escaped = control ? length : 1;
      for (size_t k = 0; k < escaped; ++k)
        AppendEscaped(static_cast<unsigned char>(bytes[i + k]), &text);
      i += escaped;
      continue;
    }
    text.append(bytes, i, length);
    i += length;
  }
  return text;
}

std::string Counted(int64_t count, std::string_view noun) {
  return std::to_string(count) + ' ' + std::string(noun) + (count == 1 ? "" : "s");
}

MessageLine::~MessageLine() {
  std::string_view line = line_;
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);  // the program's own end
  std::string shown;
  try {
    shown = PrintableText(line);
    line = shown;
  } catch (const std::bad_alloc&) {
    // Out of memory: the line as it stands, its outside pieces already made printable.
  }
  if (auto* messages = dynamic_cast<MessageStream*>(&target_); messages != nullptr) {
    messages->WriteLine(line);
  } else {
    target_.write(line.data(), static_cast<std::streamsize>(line.size()));
    target_.put('\n');
  }
}

MessageStream::MessageStream(std::ostream& target, ProgressSettings progress)
    : std::ostream(nullptr), buffer_(target), progress_(progress) {
  rdbuf(&buffer_);
}

MessageStream::~MessageStream() { buffer_.Finish(); }

void MessageStream::Finish() { buffer_.Finish(); }

void MessageStream::LineBuffer::ShowTransient(std::string_view text) {
  const std::string shown = PrintableText(text);
  target_ << '\r' << shown;
  if (shown.size() < transient_width_) target_ << std::string(transient_width_ - shown.size(), ' ');
  target_ << '\r' << shown;
  target_.flush();
  transient_width_ = shown.size();
}

void MessageStream::LineBuffer::ClearTransient() {
  if (transient_width_ == 0) return;
  target_ << '\r' << std::string(transient_width_, ' ') << '\r';
  target_.flush();
  transient_width_ = 0;
}

void MessageStream::LineBuffer::EndLoose() {
  if (loose_.empty()) return;
  target_ << PrintableText(loose_) << '\n';
  loose_.clear();
}

void MessageStream::LineBuffer::WriteLine(std::string_view printable_line) {
  ClearTransient();
  EndLoose();
  target_.write(printable_line.data(), static_cast<std::streamsize>(printable_line.size()));
  target_.put('\n');
}

void MessageStream::LineBuffer::Finish() {
  ClearTransient();
  EndLoose();
  target_.flush();
}

MessageStream::LineBuffer::int_type MessageStream::LineBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  loose_ += traits_type::to_char_type(c);
  return c;
}

std::streamsize MessageStream::LineBuffer::xsputn(const char* bytes, std::streamsize count) {
  loose_.append(bytes, static_cast<size_t>(count));
  return count;
}

int MessageStream::LineBuffer::sync() {
  target_.flush();
  return target_ ? 0 : -1;
}

}  // namespace velt::tool
