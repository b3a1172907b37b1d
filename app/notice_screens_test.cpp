// Tests of the notice screens: every row's width against the screens' layout, the fixed texts
// character for character, and the pauses (typed-ahead keys, extended keys).
#include "app/notice_screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/paced_display.h"
#include "tests/support/test_end.h"

namespace velt {
namespace {

// The width of every row of a screen, 0 for a blank row. Banner 1 is the single blank " ",
// so its row looks blank although it holds one character.
struct ScreenLayout {
  const char* name;
  // The accessor itself, called inside the test, so the public functions are checked and not the
  // tables behind them.
  NoticeScreen (*rows)();
  // The number of entries is also the expected number of rows, so a blank row added or dropped in
  // a table fails as well.
  std::vector<size_t> widths;
};

const std::vector<ScreenLayout>& Layouts() {
  // Built on the first call and kept for the whole run, which makes the reference returned below
  // valid for any caller.
  static const std::vector<ScreenLayout> kLayouts = {
      {"sample issue", SampleIssueScreen, {0,  0,  0,       // rows 1-3
                                           1,  79, 79, 79,  // banners 1-4
                                           0,               //
                                           78, 77, 75, 75,  // subscription pitch
                                           0,               //
                                           78, 77, 77, 76, 77, 74,
                                           76, 74, 76, 77, 70, 51,             // disclaimer
                                           73}},                               // press row
      {"free offer", FreeOfferScreen, {0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // rows 1-10
                                       71, 71, 71, 71, 71,                     // box
                                       0,                                      //
                                       73,                                     // caveat heading
                                       69, 70, 72, 75, 72, 54, 69, 69, 72, 71,
                                       71, 65,      // split caveat
                                       0,           //
                                       70, 69, 69,  // split tracking note
                                       73}},        // press row
      {"equilibrium",
       EquilibriumScreen,
       {0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,       // rows 1-14
        73,                                                          // caveat heading
        73, 73, 73, 73, 72, 72, 70, 74, 71, 73, 73, 73, 73, 46,      // equilibrium caveat
        72, 72, 71, 72, 74}},                                        // chart advice
      {"farewell", FarewellScreen, {0,  0,  0,                       // rows 1-3
                                    71, 67, 67, 63, 59, 74, 72, 40,  // farewell pitch
                                    0,                               //
                                    73, 74,                          // companion program
                                    75, 75, 64, 75,  // rule, rights notice, contact line, rule
                                    0,               //
                                    71, 71, 71, 71, 71}},  // box
  };
  return kLayouts;
}

TEST(NoticeScreens, EveryRowHasItsWidth) {
  for (const ScreenLayout& layout : Layouts()) {
    NoticeScreen rows = layout.rows();
    // An assertion and not an expectation, because the loop below indexes widths by the row number
    // and would read past its end if the table had grown. A mismatch ends the test, and the
    // remaining screens are not looked at.
    ASSERT_EQ(rows.size(), layout.widths.size()) << layout.name;
    for (size_t i = 0; i < rows.size(); ++i) {
      std::string text = rows[i].Text();
      EXPECT_EQ(text.size(), layout.widths[i]) << layout.name << " row " << i + 1 << ": " << text;
      // The compile-time check and the blank-row test in DrawNoticeScreen rely on Width(), while
      // the screen receives Text(), so the two must agree.
      EXPECT_EQ(rows[i].Width(), text.size());
      // A blank row has no first character to look at.
      if (!text.empty()) {
        EXPECT_EQ(text[0], ' ') << layout.name << " row " << i + 1;
      }
      for (char c : text) {
        // The range also rules out tabs and line feeds, which would move the cursor and break the
        // layout. A byte of 0x80 or more fails whether char is signed, being negative then, or
        // unsigned.
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << layout.name << " row " << i + 1 << " is not ASCII";
      }
    }
  }
}

// Rows count from 1, as in the layout comments and the failure messages. There is no bounds check,
// so row must lie between 1 and the size of the table.
std::string RowText(NoticeScreen rows, size_t row) { return rows[row - 1].Text(); }

TEST(NoticeScreens, FixedTextsAreExact) {
  // The expected texts are written out again here, so a slip in the tables that keeps the width
  // still fails. This one is 1 + 22 + 27 + 22 + 1 = 73 characters, as in the layout.
  const std::string press =
      " " + std::string(22, '*') + " PRESS ANY KEY TO CONTINUE " + std::string(22, '*') + ".";
  const std::string heading =
      " ********* IMPORTANT CAVEAT !!: ********** (PLEASE READ THIS!) ********* ";
  const std::string rule = " " + std::string(74, '*');
  const std::string box[5] = {
      " ****** SPECIAL FREE OFFER: YOU CAN RECEIVE VELTROCASTER FREE BY ******",
      " ****** UPLOADING THIS FREE SAMPLE ISSUE TO OTHER BBSes OR OTHER ******",
      " ****** ON-LINE SERVICES.  FOR DETAILED INFORMATION, AND RULES,  ******",
      " ****** PLEASE READ THE ACCOMPANYING FREE!!.TXT FILE AND FOLLOW  ******",
      " ****** ITS SIMPLE INSTRUCTIONS.  THIS IS A LIMITED-TIME OFFER.  ******",
  };

  NoticeScreen one = SampleIssueScreen();
  EXPECT_EQ(RowText(one, 4), " ");
  EXPECT_EQ(RowText(one, 5),
            " ====== PRECISE, RELIABLE, FORECASTS ON MORE THAN 800 OPTIONABLE STOCKS. ======");
  EXPECT_EQ(RowText(one, 6),
            " **** NYSE+OTC+AMEX OPTIONABLE STOCKS EDITION ([800 x 3=] 2,400 FORECASTS) ****");
  EXPECT_EQ(RowText(one, 7),
            " ========== SPECIAL INTRODUCTORY PRICE: $24.00 (REGULAR PRICE: $49). ==========");
  // Compares just the label, 12 characters with the leading blank. The wording after it is held by
  // the width test alone.
  EXPECT_EQ(RowText(one, 14).substr(0, 12), " DISCLAIMER:");
  EXPECT_EQ(RowText(one, 26), press);

  NoticeScreen two = FreeOfferScreen();
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(RowText(two, 11 + i), box[i]);
  EXPECT_EQ(RowText(two, 17), heading);
  EXPECT_EQ(RowText(two, 34), press);

  EXPECT_EQ(RowText(EquilibriumScreen(), 15), heading);

  NoticeScreen farewell = FarewellScreen();
  EXPECT_EQ(RowText(farewell, 15), rule);
  EXPECT_EQ(RowText(farewell, 18), rule);
  // The box closes the farewell screen: rows 20 to 24 of 24.
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(RowText(farewell, 20 + i), box[i]);
}

class NoticePauseTest : public ::testing::Test {
 protected:
  TextScreen screen_;
  testing::PacedDisplay display_;
  testing::TestEnd end_;
  // Built from the three members above. Members are initialized in the order of their declaration,
  // so this one has to stay last.
  ConsoleWriter console_{screen_, display_, end_};
};

TEST_F(NoticePauseTest, EachPauseTakesOneKeyAndAnExtendedKeyCountsAsOne) {
  display_.Type("x");
  display_.TypeExtended(0x48);  // up arrow, at the second pause
  display_.Type("ab");          // left for the program
  ShowOpeningNotices(console_);
  // Stops here if a pause is missing, since the next lines index both waits.
  ASSERT_EQ(display_.Waits().size(), 2u);
  EXPECT_EQ(display_.Waits()[0].row, 25);
  EXPECT_EQ(display_.Waits()[1].row, 25);
  EXPECT_EQ(display_.BatchesLeft(), 1u);
  // The last batch is still counted as a batch, so a key left here would be a remainder of the
  // arrow key that the second pause had failed to take.
  EXPECT_EQ(display_.KeysLeft(), 0u);
  EXPECT_EQ(screen_.CursorColumn(), 1);
  EXPECT_EQ(screen_.CursorRow(), 25);
}

TEST_F(NoticePauseTest, KeysTypedAheadAreAllTakenByOnePause) {
  display_.Type("abc");  // three keys waiting at the first pause: all of them go
  display_.Type("d");
  ShowOpeningNotices(console_);
  EXPECT_EQ(display_.Waits().size(), 2u);
  // Had the first pause taken just "a", the second would have been served by "b" and the batch "d"
  // would still be here.
  EXPECT_EQ(display_.BatchesLeft(), 0u);
  EXPECT_EQ(display_.KeysLeft(), 0u);
}

TEST_F(NoticePauseTest, NoKeyAtAPauseEndsWithTheInputError) {
  // One key for two pauses: the first is satisfied and the second finds nothing.
  display_.Type("a");
  // Stays -1 if the program is not ended, so a pause that simply returned would fail the
  // comparison below.
  int code = -1;
  try {
    ShowOpeningNotices(console_);
  } catch (const testing::ProgramEnded& ended) {
    code = ended.code;
  }
  EXPECT_EQ(code, kRuntimeErrorInput);
  EXPECT_EQ(display_.Waits().size(), 2u);
}

TEST_F(NoticePauseTest, FarewellReadsNoKey) {
  // Offered so that an unwanted read would show as a missing batch.
  display_.Type("q");
  ShowFarewellNotice(console_);
  EXPECT_TRUE(display_.Waits().empty());
  EXPECT_EQ(display_.BatchesLeft(), 1u);
  EXPECT_EQ(screen_.CursorColumn(), 1);
  // The table's 24 line ends lead from row 1 to row 25.
  EXPECT_EQ(screen_.CursorRow(), 25);
}

}  // namespace
}  // namespace velt
