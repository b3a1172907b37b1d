// The one calendar of the forecast date: six digits YYMMDD read as a day of the years 1900 to
// 1999 (Gregorian: 1900 is not a leap year), the reading under which key order is date order,
// as the viewer's look-up of a ticker's newest record takes it. Every command that checks,
// compares or counts dates (import-csv, export-csv, check, history, accuracy, sample) asks
// here. Pure: text in, numbers and text out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velt::tool {

// The last day number: 1999-12-31.
inline constexpr int32_t kLastCalendarDay = 36523;

// The day number (days since 1900-01-01) of a YYMMDD date; nothing when the text is not six
// digits or not a calendar date.
std::optional<int32_t> DayOfDate(std::string_view yymmdd);

// What keeps six digits YYMMDD from being a calendar date: "month 13", "day 31 of month 4",
// "day 29 of month 2 (1900 is not a leap year)"; "not six digits (YYMMDD)" for any other text;
// empty when it is one.
std::string CalendarDateProblem(std::string_view yymmdd);

// The YYMMDD date of day number `day`; empty outside 0 to kLastCalendarDay.
std::string DateOfDay(int32_t day);

}  // namespace velt::tool
