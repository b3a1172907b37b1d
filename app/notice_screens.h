// The notice screens that frame every run: the three opening screens (sample-issue notice,
// free offer with the split caveat, equilibrium caveat) and the farewell screen. Each screen
// is a table of rows, drawn by one loop through the console writer; nothing is positioned.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "support/console_writer.h"

namespace velt {

// One row of a notice screen: the concatenation of its pieces (some of them product
// settings), followed by a line end. A row without pieces is a blank row.
struct NoticeRow {
  static constexpr size_t kMaxPieces = 10;
  std::array<std::string_view, kMaxPieces> pieces{};

  constexpr size_t Width() const {
    size_t width = 0;
    for (const std::string_view& piece : pieces) width += piece.size();
    return width;
  }
  std::string Text() const;
};

using NoticeScreen = std::span<const NoticeRow>;

// The screens' rows, in the order they are written.
NoticeScreen SampleIssueScreen();
NoticeScreen FreeOfferScreen();
NoticeScreen EquilibriumScreen();
NoticeScreen FarewellScreen();

// Clears the screen and writes the rows, each followed by a line end.
void DrawNoticeScreen(ConsoleWriter& console, NoticeScreen screen);

// The three opening screens, with a key pause after the first two; the third stays on
// display with the cursor at column 1 of the bottom row.
void ShowOpeningNotices(ConsoleWriter& console);
// The farewell screen; returns at once, the cursor at column 1 of the bottom row.
void ShowFarewellNotice(ConsoleWriter& console);

}  // namespace velt
