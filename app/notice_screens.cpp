// The notice screens' rows and the loop that draws them. Setting lines are assembled from
// app/product_settings.h; every row is at most 79 characters, so none of them wraps.
#include "app/notice_screens.h"

#include "app/product_settings.h"
#include "support/text_utils.h"

namespace velt {

namespace {

using settings::kBusinessDays;
using settings::kBusinessHours;
using settings::kCity;
using settings::kCompanionProgram;
using settings::kCountry;
using settings::kOrderPhone;
using settings::kPostalCode;
using settings::kPublisherName;
using settings::kRightsYear;
using settings::kState;
using settings::kStreet;
using settings::kTimeZone;

// Fixed texts.
constexpr std::string_view kBanner1 = " ";
// This banner and the next two are 79 characters wide, exactly what RowsFit allows, so one more
// character in any of them stops the build.
constexpr std::string_view kBanner2 =
    " ====== PRECISE, RELIABLE, FORECASTS ON MORE THAN 800 OPTIONABLE STOCKS. ======";
// The 800 is typed both here and in kBanner2, and 2,400 is its product with 3, so a new stock
// count means three edits here and the same ones in the tests, which compare both rows character
// for character.
constexpr std::string_view kBanner3 =
    " **** NYSE+OTC+AMEX OPTIONABLE STOCKS EDITION ([800 x 3=] 2,400 FORECASTS) ****";
// The prices are plain text, not product settings. The row is full, so a longer price has to take
// its extra characters from the equals signs.
constexpr std::string_view kBanner4 =
    " ========== SPECIAL INTRODUCTORY PRICE: $24.00 (REGULAR PRICE: $49). ==========";
// Ends the two screens after which ShowOpeningNotices waits for a key. kEquilibrium has no such
// row, because no pause follows it there.
constexpr std::string_view kPressRow =
    " ********************** PRESS ANY KEY TO CONTINUE **********************.";
// Heads the caveats of both kFreeOffer and kEquilibrium, so a change of wording shows on two
// screens.
constexpr std::string_view kCaveatHeading =
    " ********* IMPORTANT CAVEAT !!: ********** (PLEASE READ THIS!) ********* ";
// The five box rows appear in kFreeOffer and again in kFarewell. Each is 71 characters wide so
// that the asterisks on the right line up; shorter wording is padded with blanks before them, as
// in rows 3 to 5.
constexpr std::string_view kBoxRow1 =
    " ****** SPECIAL FREE OFFER: YOU CAN RECEIVE VELTROCASTER FREE BY ******";
constexpr std::string_view kBoxRow2 =
    " ****** UPLOADING THIS FREE SAMPLE ISSUE TO OTHER BBSes OR OTHER ******";
constexpr std::string_view kBoxRow3 =
    " ****** ON-LINE SERVICES.  FOR DETAILED INFORMATION, AND RULES,  ******";
constexpr std::string_view kBoxRow4 =
    " ****** PLEASE READ THE ACCOMPANYING FREE!!.TXT FILE AND FOLLOW  ******";
constexpr std::string_view kBoxRow5 =
    " ****** ITS SIMPLE INSTRUCTIONS.  THIS IS A LIMITED-TIME OFFER.  ******";
// Drawn above and below the rights notice in kFarewell: one blank and 74 asterisks, 75 characters.
constexpr std::string_view kRuleRow =
    " **************************************************************************";

// All its pieces are empty views, so its width is 0 and DrawNoticeScreen just ends the line. A row
// holding kBanner1 looks the same on screen but has width 1 and does pass through WriteText.
constexpr NoticeRow kBlank{};

// Screen 1: the sample-issue notice and the disclaimer.
constexpr NoticeRow kSampleIssue[] = {
    kBlank,
    kBlank,
    kBlank,
    {{kBanner1}},
    {{kBanner2}},
    {{kBanner3}},
    {{kBanner4}},
    kBlank,
    // Subscription pitch.
    {{" Thank you for using Veltrocaster(tm).  We urge you to subscribe to the weekly"}},
    {{" editions, and always to use only the latest forecasts, for the best results."}},
    {{" To order a subscription, write to or call ", kPublisherName}},
    {{" ", kStreet, ", ", kCity, ", ", kState, " ", kPostalCode, ", Phone: ", kOrderPhone}},
    kBlank,
    // Disclaimer.
    {{" DISCLAIMER: The forecasts in this issue are dated and perishable information,"}},
    {{" compiled from sources that are presumed to be reliable.  Their accuracy, and"}},
    {{" any profit from their use, are not guaranteed in any way.  They are provided"}},
    {{" for your information only, and they are not a recommendation to buy or sell"}},
    {{" any security.  Past performance of the forecasts is never a guarantee of any"}},
    {{" future results.  By using the forecasts you release the publisher and all"}},
    {{" other firms and persons involved in producing, distributing or selling this"}},
    {{" product from any and all liability for any losses or damages arising from"}},
    {{" their use.  The program, data and forecasts are all provided as they stand,"}},
    {{" without any warranty of any kind, either expressed or implied, including the"}},
    {{" implied warranties of merchantability and of fitness for any purpose."}},
    {{" You use these forecasts entirely at your own risk."}},
    {{kPressRow}},
};

// Screen 2: the free offer and the stock-split caveat.
constexpr NoticeRow kFreeOffer[] = {
    kBlank,
    kBlank,
    kBlank,
    kBlank,
    kBlank,
    kBlank,
    kBlank,
    kBlank,
    kBlank,
    kBlank,
    {{kBoxRow1}},
    {{kBoxRow2}},
    {{kBoxRow3}},
    {{kBoxRow4}},
    {{kBoxRow5}},
    kBlank,
    {{kCaveatHeading}},
    // Split caveat.
    {{" A stock split or a stock dividend is followed by a large price drop,"}},
    {{" which the forecasting method takes for a real decline in that stock's"}},
    {{" value.  As a result, the forecasts for that stock shift strongly to the"}},
    {{" negative side, and for some weeks afterward they err on the negative side."}},
    {{" The larger the split or dividend, the larger the error in its forecast."}},
    {{" This effect fades as the drop passes out of the data."}},
    {{" DO NOT rely on the forecasts of any stock that has had a stock split"}},
    {{" or a stock dividend within the last 6 weeks.  Instead, you must wait"}},
    {{" until at least 6 full weeks have passed since the split or the dividend"}},
    {{" before you act on the forecasts of that stock.  After the 6 weeks, the"}},
    {{" forecasts will again reflect the stock's own trading, and not the drop"}},
    {{" in price that the split or the stock dividend itself has caused."}},
    kBlank,
    // Split tracking note.
    {{" Please note that we do not track stock splits or stock dividends, and"}},
    {{" they cannot be told apart from price data alone, because many stocks"}},
    {{" also fall sharply for other reasons, such as bad news about profits."}},
    {{kPressRow}},
};

// Screen 3: the equilibrium caveat and the chart advice.
constexpr NoticeRow kEquilibrium[] = {
    kBlank,
    kBlank,
    kBlank,
    kBlank,
    kBlank,
    kBlank,
    kBlank,
    kBlank,
    kBlank,
    kBlank,
    kBlank,
    kBlank,
    kBlank,
    kBlank,
    {{kCaveatHeading}},
    // Equilibrium caveat.
    {{" The forecasts are equilibrium prices: the prices toward which the stocks"}},
    {{" would move if no other factors intervened.  Since such factors always do"}},
    {{" arise, the forecasts must be revised at least once every week, with each"}},
    {{" new issue.  A negative forecast means that the stock is overbought and a"}},
    {{" positive forecast means that it is oversold.  The forecast percentages,"}},
    {{" the dollar magnitudes and the target prices show by how much a stock is"}},
    {{" overbought or oversold.  But an overbought stock can become even more"}},
    {{" overbought, and an oversold stock can become even more oversold before it"}},
    {{" turns.  News and other events can also weaken a forecast, or even turn"}},
    {{" it around completely.  For these reasons we recommend the regular weekly"}},
    {{" use of Veltrocaster with the latest forecasts, rather than relying on an"}},
    {{" issue for longer than a week.  Old forecasts lose their value quickly as"}},
    {{" the market moves on, and a forecast that was good last week may be wrong"}},
    {{" this week.  Please do keep this fact in mind."}},
    // Chart advice.
    {{" Please also consult a price chart of each stock for its support and its"}},
    {{" resistance levels.  A BUY signal is safer at or near a support level (a"}},
    {{" previous bottom), and a SELL or SELL SHORT signal is safer at or close"}},
    {{" to a resistance level (a previous top) of the price line on that chart."}},
    {{" For a daily analysis we recommend our companion program, ", kCompanionProgram, "."}},
};

// The farewell screen: subscription details, the companion program, the rights notice.
constexpr NoticeRow kFarewell[] = {
    kBlank,
    kBlank,
    kBlank,
    // Farewell pitch.
    {{" Thank you for using Veltrocaster(tm).  We urge you to subscribe to the"}},
    {{" weekly editions, and use only the current forecasts.  For details,"}},
    {{" or to order a subscription, please write to or call the publisher:"}},
    {{" ", kPublisherName, ", ", kStreet}},
    {{" ", kCity, ", ", kState, " ", kPostalCode, ", ", kCountry,
      ".  Our normal business hours are"}},
    {{" ", kBusinessHours, ", ", kBusinessDays, ", ", kTimeZone, ".  You are welcome"}},
    {{" to call us with your inquiries and orders.  Our ordering line, answered"}},
    {{" in those hours only, is ", kOrderPhone, "."}},
    kBlank,
    // Companion program.
    {{" If you would like to analyze any stock, future or market index yourself,"}},
    {{" every trading day, please order our forecasting program, ", kCompanionProgram, "."}},
    {{kRuleRow}},
    // Rights notice and contact line.
    {{" Veltrocaster(tm) is Copyright (C) ", kRightsYear, " by ", kPublisherName}},
    {{" ", kCity, ", ", kState, " ", kPostalCode, ", ", kCountry,
      "  -  Telephone Orders: ", kOrderPhone}},
    {{kRuleRow}},
    kBlank,
    {{kBoxRow1}},
    {{kBoxRow2}},
    {{kBoxRow3}},
    {{kBoxRow4}},
    {{kBoxRow5}},
};

// A row of 80 characters would wrap and leave an empty row below it.
template <size_t N>
constexpr bool RowsFit(const NoticeRow (&screen)[N]) {
  for (const NoticeRow& row : screen) {
    // The width includes the product settings, so a setting that grows too long is caught while
    // compiling. The address row of kSampleIssue is 75 characters now: a street four characters
    // longer still fits, one five longer does not.
    if (row.Width() > 79) return false;
  }
  return true;
}
// The tables are named one by one, so a new screen is checked only once it is added here. The
// number of rows is not looked at; the tests hold that.
static_assert(RowsFit(kSampleIssue) && RowsFit(kFreeOffer) && RowsFit(kEquilibrium) &&
              RowsFit(kFarewell));

}  // namespace

// Joins the pieces in order into a new string whose length equals Width(). The address row of
// kSampleIssue fills all ten slots, so an eleventh piece there would not compile unless kMaxPieces
// grows.
std::string NoticeRow::Text() const {
  std::string text;
  // The loop covers the unused slots too; they are empty views and add nothing. The publisher and
  // street row of kFarewell uses four slots: 1 + 32 + 2 + 28 = 63 characters.
  for (std::string_view piece : pieces) text += piece;
  return text;
}

// The span takes its length from the array, so added rows are picked up without a count to
// maintain. It points into a constant table that lasts as long as the program, so callers may keep
// it.
NoticeScreen SampleIssueScreen() { return kSampleIssue; }
NoticeScreen FreeOfferScreen() { return kFreeOffer; }
NoticeScreen EquilibriumScreen() { return kEquilibrium; }
NoticeScreen FarewellScreen() { return kFarewell; }

// Reads no key and does not wait, so a caller that draws another screen afterwards has to pause in
// between.
void DrawNoticeScreen(ConsoleWriter& console, NoticeScreen screen) {
  console.ClearScreen();
  for (const NoticeRow& row : screen) {
    // The string from Text() is a temporary that lives until the end of this statement, so the
    // view is valid for this one call. Blank rows skip the building of a string altogether.
    if (row.Width() > 0) console.WriteText(std::string_view(row.Text()), 0);
    // Tables longer than the screen scroll. Counted from the top row, 24 line ends reach row 25
    // and the rest scroll: the 34 rows of kFreeOffer push out ten, which are exactly its ten
    // leading blank rows, and the box starts at the top. Text rows added to a table need as many
    // leading blank rows removed, or the top of the text is lost.
    console.EndLine();
  }
}

void ShowOpeningNotices(ConsoleWriter& console) {
  DrawNoticeScreen(console, kSampleIssue);
  // The next call begins by clearing the screen, so without this pause the notice would vanish as
  // soon as it was drawn. If no key can be had, the pause ends the program with kRuntimeErrorInput
  // and the later screens are not drawn.
  PauseForKey(console, ShortString());
  DrawNoticeScreen(console, kFreeOffer);
  PauseForKey(console, ShortString());
  // Leaves keys typed after the second pause for whatever the program reads next.
  DrawNoticeScreen(console, kEquilibrium);
}

// With 24 rows this table brings the cursor to the bottom row without scrolling; one more row
// would push the first one off the screen.
void ShowFarewellNotice(ConsoleWriter& console) { DrawNoticeScreen(console, kFarewell); }

}  // namespace velt
