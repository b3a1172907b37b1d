// What a file that a command was given as a data file looks like from its first bytes, for the
// message that names it: an issue's text, a CSV, a spreadsheet's own file, an empty file, a
// database of another layout, or nothing the tool knows. Pure: bytes in, words out.
#pragma once

#include <string>
#include <string_view>

namespace velt::tool {

// The most bytes of a file's start that KindOfDataFile looks at.
inline constexpr size_t kKindSniffBytes = 4096;

// Why the file starting with `start` (its first bytes, up to kKindSniffBytes) is no data file,
// and what to do: "it looks like an issue's text: make a data file of it with forecast-data
// load". Empty when it starts as a database file does (the reason is then the layout's).
std::string NotADataFileText(std::string_view start);

// Whether `line`, the first line of a text, reads as a CSV's header or row rather than as a
// record: the forecast CSV's header, or a line of some other length than a record's that is
// parted by a delimiter.
bool LooksLikeCsvLine(std::string_view line);

}  // namespace velt::tool
