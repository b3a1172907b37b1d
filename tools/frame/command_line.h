// The one parse of every command's words, by its row of the command table: "--help" or "-h",
// "--NAME VALUE" or "--NAME=VALUE" for an option with a value, "--NAME" for a flag, "-q" for
// "--quiet" wherever a command has it, "--" ending the options, and operands ("-" among them).
// Also the usage and help texts that the row gives, the usage error they share, and the
// nearest known name offered for a word typed wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/base/command_row.h"

namespace velt::tool {

struct ParsedCommandLine {
  std::vector<std::string> operands;
  std::map<std::string, std::string, std::less<>> options;  // by name, a flag's value empty
  bool help = false;
};

// Parses `args` (the words after the command's name) by `row`. False and `error` (the usage
// error's message) on an unknown option, a flag given a value, an option without its value or
// with a value it does not take, too few or too many operands, or a ticker operand that is
// empty or longer than the prompt's line. Help asked for is never an error: the operands are
// then not counted.
bool ParseCommandLine(const CommandRow& row, std::span<const std::string> args,
                      ParsedCommandLine* parsed, std::string* error);

// "forecast-data NAME OPERANDS [--OPTION VALUE]... [--FLAG]...", the options in row order.
std::string UsageLine(const CommandRow& row);

// The usage line for help that starts it at `column`: broken before an option wherever the
// line would pass kHelpWidth columns, each further line indented under the operands.
inline constexpr size_t kHelpWidth = 80;
std::string WrappedUsageLine(const CommandRow& row, size_t column);

// `text` in lines of at most `width` columns, broken at blanks (a longer word stands alone),
// each ending with a line feed.
std::string WrappedText(std::string_view text, size_t width);

// The help's list of the options that have help, after a blank line and "Options:": each
// option's form ("--NAME VALUE") and its help from two or more columns past the widest form,
// on a stop of two columns, wrapped there to kHelpWidth. Empty when no option has help.
std::string OptionsHelp(std::span<const OptionRow> options);

// The command's --help: "usage: " and the wrapped usage line, a blank line, the description,
// the list of options, and the "Exit status" paragraph: the row's exit status and the usage
// error's, wrapped.
std::string HelpText(const CommandRow& row);

// Writes "forecast-data[ COMMAND]: MESSAGE" and "usage: USAGE" to `err` as two message lines
// (the message made printable: it may quote an argument); returns kExitUsage.
int WriteUsageError(std::ostream& err, std::string_view command, std::string_view message,
                    std::string_view usage);

// The name of `names` that `word` was most likely meant to be: the one it is the start of (at
// least three characters), or else the nearest within one edit for a word of up to four
// characters and two for a longer one (a character left out, added or changed, or two
// neighbours swapped); the first in `names` at a tie. Empty when none is near.
std::string_view NearestName(std::string_view word, std::span<const std::string_view> names);

// " (did you mean 'NAME'?)" for the nearest of `names` to `word`, or empty.
std::string DidYouMean(std::string_view word, std::span<const std::string_view> names);

// A price in dollars as typed in `text`: digits with at most one decimal point ("12",
// "12.5", ".5"); false when it is not one.
bool ParsePrice(std::string_view text, double* price);

// A whole number from `low` to `high` in `text`; false when it is not one.
bool ParseCount(std::string_view text, int64_t low, int64_t high, int64_t* value);

}  // namespace velt::tool
