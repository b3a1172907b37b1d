// The report's layout: its 24 lines written from the record's figures (store/forecast_figures).
#include "app/forecast_report.h"

#include <string_view>

#include "app/product_settings.h"

namespace velt {

namespace {

// Width 0 writes the text without padding. The line end belongs to this helper, so lines built
// from several pieces call EndLine themselves.
void WriteLine(ConsoleWriter& console, std::string_view text) {
  console.WriteText(text, 0);
  console.EndLine();
}

// Line 4: the rights notice.
void WriteRightsNotice(ConsoleWriter& console) {
  // The pieces join back to back, so every separating blank has to sit in the literals.
  console.WriteText(" Copyright (C) ", 0);
  console.WriteText(settings::kRightsYear, 0);
  console.WriteText(" by ", 0);
  console.WriteText(settings::kPublisherName, 0);
  console.WriteText("  All Rights Reserved.", 0);
  console.EndLine();
}

// Line 6: where and when to order the latest forecasts.
void WriteOrderLine(ConsoleWriter& console) {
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

// Nothing is positioned by row: the 24 line ends alone bring the cursor to row 25. One more or
// fewer shifts every later line. The driver's line end before its prompt then scrolls the
// forecasts to row 23, clear of rows 24 and 25, which the prompt overwrites.
void ShowReport(ConsoleWriter& console, const ForecastRecord& record, float damping_divisor) {
  const ReportFigures figures = ComputeReportFigures(record, damping_divisor);
  // These values are already damped and capped, unlike the raw record's; the reference relies on
  // figures staying in scope.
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
  // All six characters are written, padding included, so the date heading keeps its column for
  // shorter tickers.
  console.WriteText(std::string_view(v.ticker.data(), v.ticker.size()), 0);
  console.WriteText("   DATE OF FORECAST (YYMMDD): ", 0);
  // Written as a number, so 050326 shows as 50326.
  console.WriteInteger(v.forecast_date, 0);
  console.EndLine();
  console.EndLine();  // line 13

  console.WriteText(" LAST:", 0);
  // The width is a minimum: 50 gives two leading blanks, while 10000.000 takes nine columns and
  // pushes the rest right.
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
  // The volume counts hundreds, so 12345 becomes 1234500; a volume of 0 shows as 000.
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
  // The widths add up to line ends at columns 24, 50 and 75: 8+8+8, then 10+8+8, then 9+8+8.
  for (size_t k = 0; k < kReportHorizons; ++k) {
    console.WriteInteger(v.percent[k], kPercentWidths[k]);
    // A tiny negative change rounds to -0.0, keeping its sign.
    console.WriteReal(static_cast<double>(v.change[k]), 8, 1);
    console.WriteReal(figures.target[k], 8, 1);
  }
  console.EndLine();  // line 24
}

}  // namespace velt
