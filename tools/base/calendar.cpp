// The forecast date's calendar: one formula from a year, month and day to a day number, and
// its inverse (the proleptic Gregorian calendar in whole-number arithmetic); the length of a
// month and so every leap year follow from the formula, not from a second rule.
#include "tools/base/calendar.h"

namespace velt::tool {

namespace {

constexpr int32_t kFirstYear = 1900;
// The days from 0000-03-01 to 1900-01-01: DayNumber's origin.
constexpr int32_t kDaysTo1900 = 693901;

// Days from 1900-01-01 to `year`-`month`-`day`, for any month 1 to 12 and any day (a day past
// the month's end runs on into the next). Years begin on 1 March here, so that a leap day is
// the last of its year.
int32_t DayNumber(int32_t year, int32_t month, int32_t day) {
  const int32_t march_year = year - (month <= 2 ? 1 : 0);
  const int32_t march_month = month > 2 ? month - 3 : month + 9;  // 0 for March
  const int32_t day_of_year = (153 * march_month + 2) / 5 + day - 1;
  const int32_t days =
      march_year * 365 + march_year / 4 - march_year / 100 + march_year / 400 + day_of_year;
  return days - kDaysTo1900;
}

int32_t DaysInMonth(int32_t year, int32_t month) {
  return month == 12 ? 31 : DayNumber(year, month + 1, 1) - DayNumber(year, month, 1);
}

struct YearMonthDay {
  int32_t year = 0, month = 0, day = 0;  // the year in full: 1900 to 1999
};

// Six digits as a year of the 1900s, a month and a day (not yet checked); false for other text.
bool Split(std::string_view yymmdd, YearMonthDay* date) {
  if (yymmdd.size() != 6) return false;
  for (const char c : yymmdd) {
    if (c < '0' || c > '9') return false;
  }
  const auto two = [&](size_t at) { return (yymmdd[at] - '0') * 10 + (yymmdd[at + 1] - '0'); };
  *date = {kFirstYear + two(0), two(2), two(4)};
  return true;
}

std::string TwoDigits(int32_t value) {
  return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

}  // namespace

std::string CalendarDateProblem(std::string_view yymmdd) {
  YearMonthDay date;
  if (!Split(yymmdd, &date)) return "not six digits (YYMMDD)";
  if (date.month < 1 || date.month > 12) return "month " + std::to_string(date.month);
  const int32_t days = DaysInMonth(date.year, date.month);
  if (date.day >= 1 && date.day <= days) return {};
  std::string problem =
      "day " + std::to_string(date.day) + " of month " + std::to_string(date.month);
  if (date.month == 2 && date.day == 29) {
    problem += " (" + std::to_string(date.year) + " is not a leap year)";
  }
  return problem;
}

std::optional<int32_t> DayOfDate(std::string_view yymmdd) {
  if (!CalendarDateProblem(yymmdd).empty()) return std::nullopt;
  YearMonthDay date;
  Split(yymmdd, &date);
  return DayNumber(date.year, date.month, date.day);
}

std::string DateOfDay(int32_t day) {
  if (day < 0 || day > kLastCalendarDay) return {};
  // DayNumber backwards: the 400-year cycle, the year of it, the day of that (March) year.
  const int32_t days = day + kDaysTo1900;
  const int32_t cycle = days / 146097;
  const int32_t day_of_cycle = days - cycle * 146097;
  const int32_t year_of_cycle =
      (day_of_cycle - day_of_cycle / 1460 + day_of_cycle / 36524 - day_of_cycle / 146096) / 365;
  const int32_t day_of_year =
      day_of_cycle - (365 * year_of_cycle + year_of_cycle / 4 - year_of_cycle / 100);
  const int32_t march_month = (5 * day_of_year + 2) / 153;
  const int32_t month = march_month < 10 ? march_month + 3 : march_month - 9;
  const int32_t year = cycle * 400 + year_of_cycle + (month <= 2 ? 1 : 0);
  const int32_t day_of_month = day_of_year - (153 * march_month + 2) / 5 + 1;
  return TwoDigits(year - kFirstYear) + TwoDigits(month) + TwoDigits(day_of_month);
}

}  // namespace velt::tool
