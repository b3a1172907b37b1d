// The report's arithmetic (damping, the percent limit, the cap) and its layout. Dollar values
// are 32-bit floats; every step is worked in double precision and stored back as a float.
#include "app/forecast_report.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "app/product_settings.h"

namespace velt {

namespace {

// The nearest integer; with the divisor 1.2f no quotient of the report is a tie.
int32_t Nearest(double value) { return static_cast<int32_t>(std::lround(value)); }

// The line end is part of the call, so one call takes exactly one of the report's 24 lines.
void WriteLine(ConsoleWriter& console, std::string_view text) {
  console.WriteText(text, 0);
  console.EndLine();
}

// Line 4: the rights notice.
void WriteRightsNotice(ConsoleWriter& console) {
  console.WriteText(" Copyright (C) ", 0);
  console.WriteText(settings::kRightsYear, 0);
  console.WriteText(" by ", 0);
  console.WriteText(settings::kPublisherName, 0);
  console.WriteText("  All Rights Reserved.", 0);
  console.EndLine();
}

// Line 6: where and when to order the latest forecasts.
void WriteOrderLine(ConsoleWriter& console) {
  // The blanks and commas between the parts come from the literals, and the single line end comes
  // last, so the pieces count as one report line.
  console.WriteText(" Call ", 0);
  console.WriteText(settings::kOrderPhone, 0);
  console.WriteText(", ", 0);
  console.WriteText(settings::kBusinessHours, 0);
  console.WriteText(" ", 0);
  console.WriteText(settings::kTimeZone, 0);
  console.WriteText(", to order new forecasts.", 0);
  console.EndLine();
}

}  // namespace

// The limit falls in a straight line with the price and is divided like the forecasts. At 50 it is
// (80 - 37.5) / 1.2f = 35.4, rounded to 35.
int32_t PercentLimit(float last, float damping_divisor) {
  if (last < 100.0f) {
    return Nearest((80.0 + (-0.75 * static_cast<double>(last))) /
                   static_cast<double>(damping_divisor));
  }
  return 5;  // taken as it stands, not divided
}

// Works in a fixed order: decode, damp, find the limit, cap, then derive the targets from the
// changes that result. The divisor must not be zero, since percents and changes are divided by it.
ReportFigures ComputeReportFigures(const ForecastRecord& record, float damping_divisor) {
  ReportFigures figures;
  ForecastValues& v = figures.values;
  v = DecodeForecastRecord(record);
  // Widened from the float, not written as the double 1.2, which decides the rounding: 3 / 1.2f
  // falls just under 2.5 and gives 2, where an exact 2.5 would give 3.
  const double divisor = static_cast<double>(damping_divisor);
  for (size_t k = 0; k < kReportHorizons; ++k) {
    v.percent[k] = Nearest(static_cast<double>(v.percent[k]) / divisor);
    v.change[k] = static_cast<float>(static_cast<double>(v.change[k]) / divisor);
  }
  figures.percent_limit = PercentLimit(v.last, damping_divisor);
  for (size_t k = 0; k < kReportHorizons; ++k) {
    // Compares the rounded percent, and equality passes: at price 50, 42 damps to 35 and keeps its
    // own damped change, while 43 damps to 36 and is capped.
    if (std::abs(v.percent[k]) > figures.percent_limit) {
      v.percent[k] = v.percent[k] > 0 ? figures.percent_limit : -figures.percent_limit;
      // A capped percent no longer matches its decoded change, so the change is worked again from
      // the price: 35 percent of 50 is 17.5. At price 0 it becomes 0.
      v.change[k] = static_cast<float>(static_cast<double>(v.percent[k]) *
                                       static_cast<double>(v.last) / 100.0);
    }
  }
  const double last = static_cast<double>(v.last);
  figures.net_change = last - static_cast<double>(v.prev_close);
  // Must follow the cap, so that a capped horizon's target uses the replaced change: 50 + 17.5 =
  // 67.5.
  for (size_t k = 0; k < kReportHorizons; ++k) {
    figures.target[k] = last + static_cast<double>(v.change[k]);
  }
  return figures;
}

// The line count matters to the query loop, whose next line end scrolls the report up one row
// before the prompt takes rows 24 and 25.
void ShowReport(ConsoleWriter& console, const ForecastRecord& record, float damping_divisor) {
  const ReportFigures figures = ComputeReportFigures(record, damping_divisor);
  const ForecastValues& v = figures.values;
  const double last = static_cast<double>(v.last);

  console.ClearScreen();
  console.EndLine();  // line 1
  WriteLine(console,
            " Veltrocaster(tm) FORECASTS WITH DIRECTION, PERCENT, MAGNITUDE, TARGET & TIME");
  WriteLine(console, " OVER (800 x 3=) 2,400 FORECASTS. SPECIAL INTRODUCTORY PRICE: US$24.00  ");
  WriteRightsNotice(console);
  WriteLine(console, " Always Use The Latest Weekly Forecasts For Greatest Profits & Safety.");
  WriteOrderLine(console);
  WriteLine(console, " To print the Screen, ready printer, (i.e. turn printer on and on-line)");
  WriteLine(console, " then keep the <Shift> key down, while you press the <Print Scrn> key.");
  console.EndLine();  // line 9
  WriteLine(console, " ********************** SUMMARY OF TRADING ACTIVITY ***********************");
  console.EndLine();  // line 11

  console.WriteText(" STOCK TICKER SYMBOL: ", 0);
  // The ticker goes out at its full fixed length, trailing blanks included, which keeps the date
  // in the same column for short symbols.
  console.WriteText(std::string_view(v.ticker.data(), v.ticker.size()), 0);
  console.WriteText("   DATE OF FORECAST (YYMMDD): ", 0);
  // Written as a number, so a leading zero is lost: 050326 shows as 50326.
  console.WriteInteger(v.forecast_date, 0);
  console.EndLine();
  console.EndLine();  // line 13

  console.WriteText(" LAST:", 0);
  // Eight is a minimum width: 10000.000 takes nine columns and pushes the rest of the line right.
  console.WriteReal(last, 8, 3);
  console.WriteText("   HIGH:", 0);
  console.WriteReal(static_cast<double>(v.high), 8, 3);
  console.WriteText("   LOW:", 0);
  console.WriteReal(static_cast<double>(v.low), 8, 3);
  console.WriteText("  PREV.CLOSE:", 0);
  console.WriteReal(static_cast<double>(v.prev_close), 8, 3);
  console.EndLine();
  console.EndLine();  // line 15

  console.WriteText(" NET CHANGE:", 0);
  console.WriteReal(figures.net_change, 8, 3);
  console.WriteText("    VOLUME: ", 0);
  console.WriteInteger(v.volume_hundreds, 6);
  // Turns hundreds into shares by text alone: 12345 shows as 1234500, and 0 as five blanks and
  // 000.
  console.WriteText("00", 0);
  console.EndLine();
  console.EndLine();  // line 17

  WriteLine(console, " ********************** SUMMARY OF PRICE FORECASTS ************************");
  console.EndLine();  // line 19
  WriteLine(console, " <==== 1 to 3 Weeks ====> <==== 2 to 6 Weeks ====> <==== 3 to 9 Weeks ====>");
  console.EndLine();  // line 21
  WriteLine(console,
            " PERCENT $CHANGE $TARGET   PERCENT $CHANGE $TARGET  PERCENT $CHANGE $TARGET ");
  console.EndLine();  // line 23

  // Each number ends in the column where its heading word on line 22 ends.
  constexpr int kPercentWidths[kReportHorizons] = {8, 10, 9};
  for (size_t k = 0; k < kReportHorizons; ++k) {
    // With two fields of 8 after each percent, the widths 8, 10 and 9 end the percents in columns
    // 8, 34 and 59.
    console.WriteInteger(v.percent[k], kPercentWidths[k]);
    // A tiny negative change keeps its sign after rounding: -0.026 shows as -0.0.
    console.WriteReal(static_cast<double>(v.change[k]), 8, 1);
    console.WriteReal(figures.target[k], 8, 1);
  }
  console.EndLine();  // line 24
}

}  // namespace velt
