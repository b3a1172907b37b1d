// The dialects of the forecast CSV that spreadsheets write: fields parted by a comma, a
// semicolon (with a decimal comma) or a tab, told from the header row; what a file that is no
// CSV at all is (a spreadsheet's own file, UTF-16 text); and what is wrong with a header row,
// including the one read with the wrong delimiter. Pure: bytes and rows in, words out.
#pragma once

#include <string>
#include <string_view>

#include "tools/formats/csv.h"

namespace velt::tool {

// The delimiters a CSV may be parted by.
inline constexpr char kCsvDelimiters[] = {',', ';', '\t'};

// The delimiter that the first line of `start` (the beginning of a text) is parted by: of
// comma, semicolon and tab, the one found most often outside double quotes; a comma when
// none is found, and at a tie the comma before the semicolon before the tab.
char GuessDelimiter(std::string_view start);

// The option that names `delimiter`: "--delimiter ';'", "--delimiter tab".
std::string DelimiterOption(char delimiter);

// What a file that is no CSV at all is, named from its first bytes; empty for any other.
std::string NotCsvProblem(std::string_view start);

// The header row of the forecast CSV parted by commas: "ticker,date,...,prev_close".
std::string CsvHeaderText();

// What is wrong with the header row `row` read with `delimiter`; empty when it is the header.
std::string HeaderProblem(const CsvRow& row, char delimiter);

// A row of nothing but empty fields, as a spreadsheet writes for an empty row.
bool IsEmptyRow(const CsvRow& row);

}  // namespace velt::tool
