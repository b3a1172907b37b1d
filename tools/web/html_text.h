// Texts of the data file on a web page: each byte shown as the viewer shows it (its code page
// 437 glyph), and any text escaped for the place it goes in HTML. Element text and attribute
// values are the only places a text of the file goes; no text of the file is ever put into a
// script or a style sheet. Whatever the bytes, what comes out is valid UTF-8 that the HTML
// parser reads as text only: no markup, no character reference it did not write, no control.
// Pages reach these escapes only through the page writer (html_writer.h).
#pragma once

#include <string>
#include <string_view>

namespace velt::tool {

// The bytes as the viewer's screen shows them: each one its code page 437 glyph as UTF-8 (a
// blank for 00h, the IBM glyphs for 01h to 1Fh, a house for 7Fh, a no-break space for FFh).
std::string ShownText(std::string_view bytes);

// A ticker field (its 6 bytes) as a page names it: its shown text without the trailing
// blanks, or "(blank)" when nothing visible is left (an all-blank ticker, or one of NULs and
// no-break spaces), so that a link to it always has a name.
std::string ShownTicker(std::string_view ticker);

// Appends `text` as element text (also the text of <title> and <pre>): "&", "<" and ">" as
// character references. Each byte of a sequence that is not UTF-8 (overlong, a surrogate,
// beyond U+10FFFF, cut short, a stray byte) becomes U+FFFD, and so does a code point that may
// not stand in a document (a control other than tab and line feed, DEL, a C1 control, a
// noncharacter).
void AppendHtmlText(std::string& out, std::string_view text);

// Appends `text` as the value of an attribute in double quotes: as AppendHtmlText, and the
// quotes '"' and "'" as character references too.
void AppendHtmlAttribute(std::string& out, std::string_view text);

}  // namespace velt::tool
