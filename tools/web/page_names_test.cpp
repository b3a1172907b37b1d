// Tests of the ticker page names: a table of every kind of ticker (plain, small letters,
// reserved device names on both sides of their edge, the index's name, blank, dots and
// slashes, markup, control and invalid bytes), and over many tickers that no two names are
// alike even when case is ignored, and that every name is a plain short file name.
#include "tools/web/page_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace velt::tool {
namespace {

TEST(TickerPageName, EachKindOfTicker) {
  struct Case {
    std::string_view ticker;  // the 6 bytes as stored (a shorter one is as if blank-filled)
    const char* name;
  };
  const Case kCases[] = {
      {"ABC   ", "abc.html"},
      {"ABC", "abc.html"},  // trailing blanks are not part of the name
      {"A     ", "a.html"},
      {"AB12  ", "ab12.html"},
      {"abc   ", "_61_62_63.html"},  // small letters are not the capitals' page
      {"Abc   ", "a_62_63.html"},
      {"BRK.B ", "brk_2eb.html"},
      {" ABC  ", "_20abc.html"},  // a leading blank is kept
      {"A B   ", "a_20b.html"},
      {"CON   ", "con_.html"},  // device names, whatever follows the dot
      {"PRN   ", "prn_.html"},
      {"AUX   ", "aux_.html"},
      {"NUL   ", "nul_.html"},
      {"COM0  ", "com0_.html"},
      {"COM9  ", "com9_.html"},
      {"COM10 ", "com10.html"},  // not a device
      {"LPT1  ", "lpt1_.html"},
      {"LPT   ", "lpt.html"},
      {"CONS  ", "cons.html"},
      {"CO    ", "co.html"},
      {"con   ", "_63_6f_6e.html"},
      {"INDEX ", "index_.html"},  // the index's own name
      {"INDEX1", "index1.html"},
      {"      ", "_.html"},  // blank: nothing left of it
      {"", "_.html"},
      {".     ", "_2e.html"},
      {"..    ", "_2e_2e.html"},
      {"../   ", "_2e_2e_2f.html"},
      {"/ETC  ", "_2fetc.html"},
      {"A\\B   ", "a_5cb.html"},
      {"_     ", "_5f.html"},
      {"<b>   ", "_3c_62_3e.html"},
      {"\"'&   ", "_22_27_26.html"},
      {"</    ", "_3c_2f.html"},
      {"AB\x01\x1b  ", "ab_01_1b.html"},
      {std::string_view("ABC\0\0\0", 6),
       "abc_00_00_00.html"},  // NULs are bytes of the ticker, not blanks
      {"\xff\xfe\x80\xc3\xa9 ", "_ff_fe_80_c3_a9.html"},
      {"\xff\xff\xff\xff\xff\xff", "_ff_ff_ff_ff_ff_ff.html"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TickerPageName(c.ticker), c.name);
  }
}

// Every 6-byte ticker of three characters from an alphabet of capitals, small letters,
// digits, blanks, dots, slashes, "_", NUL and high bytes (and the reserved names): no two
// names equal when case is ignored, none is the index's, each only [a-z0-9_] and ".html".
TEST(TickerPageName, NoTwoTickersShareAName) {
  const std::string alphabet(
      "AaBb0 ._/\\\0\xff\x80"
      "C",
      14);
  std::vector<std::string> tickers;
  for (const char a : alphabet) {
    for (const char b : alphabet) {
      for (const char c : alphabet) tickers.push_back(std::string{a, b, c} + "   ");
    }
  }
  for (const char* reserved : {"CON   ", "INDEX ", "COM1  ", "LPT9  ", "      "}) {
    tickers.push_back(reserved);
  }
  std::sort(tickers.begin(), tickers.end());
  tickers.erase(std::unique(tickers.begin(), tickers.end()), tickers.end());
  std::map<std::string, std::string> owner;  // folded name -> ticker
  for (const std::string& ticker : tickers) {
    const std::string name = TickerPageName(ticker);
    std::string folded = name;
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](char ch) { return static_cast<char>(std::tolower(ch)); });
    const auto [at, fresh] = owner.emplace(folded, ticker);
    EXPECT_TRUE(fresh) << name << " for two tickers";
    EXPECT_NE(name, kIndexPageName);
    EXPECT_LE(name.size(), 24u);
    ASSERT_TRUE(name.ends_with(".html")) << name;
    const std::string stem = name.substr(0, name.size() - 5);
    EXPECT_FALSE(stem.empty());
    EXPECT_EQ(stem.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string::npos)
        << name;
  }
}

}  // namespace
}  // namespace velt::tool
