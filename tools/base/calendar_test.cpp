// Tests of the forecast date's calendar at every edge: the months 0, 1, 12 and 13, each
// month's last day and the day after it, 29 February of 1900 (no leap year), 1904, 1996 and
// 1999, text that is not six digits; and day numbers both ways across the whole century.
#include "tools/base/calendar.h"

#include <gtest/gtest.h>

namespace velt::tool {
namespace {

TEST(CalendarDateProblem, EveryEdgeOfMonthAndDay) {
  struct Case {
    const char* date;
    const char* problem;  // empty: a calendar date
  };
  const Case kCases[] = {
      // Months.
      {"930001", "month 0"},
      {"931201", ""},
      {"931301", "month 13"},
      {"939901", "month 99"},
      // Days 0 and 1.
      {"930100", "day 0 of month 1"},
      {"930101", ""},
      {"931200", "day 0 of month 12"},
      // Each month's last day, and the day after it.
      {"930131", ""},
      {"930132", "day 32 of month 1"},
      {"930228", ""},
      {"930229", "day 29 of month 2 (1993 is not a leap year)"},
      {"930230", "day 30 of month 2"},
      {"930331", ""},
      {"930332", "day 32 of month 3"},
      {"930430", ""},
      {"930431", "day 31 of month 4"},
      {"930531", ""},
      {"930532", "day 32 of month 5"},
      {"930630", ""},
      {"930631", "day 31 of month 6"},
      {"930731", ""},
      {"930732", "day 32 of month 7"},
      {"930831", ""},
      {"930832", "day 32 of month 8"},
      {"930930", ""},
      {"930931", "day 31 of month 9"},
      {"931031", ""},
      {"931032", "day 32 of month 10"},
      {"931130", ""},
      {"931131", "day 31 of month 11"},
      {"931231", ""},
      {"931232", "day 32 of month 12"},
      // 29 February: 1900 is divisible by 100 and not by 400, so no leap year.
      {"000228", ""},
      {"000229", "day 29 of month 2 (1900 is not a leap year)"},
      {"040229", ""},
      {"960229", ""},
      {"960230", "day 30 of month 2"},
      {"990229", "day 29 of month 2 (1999 is not a leap year)"},
      {"000101", ""},
      {"991231", ""},
      // Not six digits.
      {"93032", "not six digits (YYMMDD)"},
      {"9303261", "not six digits (YYMMDD)"},
      {"", "not six digits (YYMMDD)"},
      {" 30326", "not six digits (YYMMDD)"},
      {"93032x", "not six digits (YYMMDD)"},
      {"9303-1", "not six digits (YYMMDD)"},
      {"93/326", "not six digits (YYMMDD)"},  // '/' stands just below '0'
      {"93:326", "not six digits (YYMMDD)"},  // ':' just above '9'
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(CalendarDateProblem(c.date), c.problem);
    EXPECT_EQ(DayOfDate(c.date).has_value(), *c.problem == '\0');
  }
}

TEST(DayOfDate, DaysSinceTheFirstOfJanuary1900) {
  struct Case {
    const char* date;
    int32_t day;
  };
  const Case kCases[] = {
      {"000101", 0},      // the first day
      {"000228", 58},     // 1900-02-28; the next day is 1 March
      {"000301", 59},     // 1900 has no 29 February
      {"001231", 364},    // 1900 has 365 days
      {"010101", 365},    //
      {"040229", 1519},   // 4 x 365 + 31 + 28
      {"040301", 1520},   //
      {"930326", 34052},  // 93 years (23 of them leap) and 84 days of 1993
      {"960229", 35122},  // 1996-01-01 is 35063; + 31 + 28
      {"961231", 35428},  // 1996 has 366 days
      {"991231", kLastCalendarDay},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(DayOfDate(c.date), c.day);
    EXPECT_EQ(DateOfDay(c.day), c.date);
  }
  EXPECT_EQ(*DayOfDate("930402") - *DayOfDate("930305"), 28);  // across the end of March
}

TEST(DateOfDay, EveryDayOfTheCenturyComesBackAndKeyOrderIsDateOrder) {
  std::string previous;
  for (int32_t day = 0; day <= kLastCalendarDay; ++day) {
    const std::string date = DateOfDay(day);
    ASSERT_EQ(DayOfDate(date), day) << date;
    ASSERT_LT(previous, date);  // as bytes, the order of the keys
    previous = date;
  }
  EXPECT_EQ(DateOfDay(-1), "");
  EXPECT_EQ(DateOfDay(kLastCalendarDay + 1), "");
}

}  // namespace
}  // namespace velt::tool
