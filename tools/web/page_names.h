// The file names of the web edition's pages. A ticker's page is named from the ticker's bytes
// so that the name is a plain file name on every file system and a plain relative link: only
// lower-case letters, digits and "_" before ".html", so that no ticker can name a path outside
// the site's folder, a hidden or reserved name, or (on a file system that ignores case) the
// page of another ticker, and the link needs no escaping. Pure functions.
#pragma once

#include <string>
#include <string_view>

namespace velt::tool {

inline constexpr char kIndexPageName[] = "index.html";
// The page of what changed since the issue before (web --previous). No ticker's page has its
// name: a ticker's stem is at most 6 letters and digits, or holds a "_".
inline constexpr char kChangesPageName[] = "changes.html";

// The page name of the ticker field `ticker` (its 6 bytes as stored; trailing blanks are
// not part of the name). Capital letters become small ones and digits stay; every other byte,
// small letters included, becomes "_" and its two hex digits, so that "ABC" gives "abc.html"
// and "abc" "_61_62_63.html". A name that a file system reserves for a device (CON, PRN, AUX,
// NUL, COM0 to COM9, LPT0 to LPT9) or the index's own ("index"), and the empty name of an
// all-blank ticker, take a "_" at the end: "con_.html", "_.html". Different tickers always
// give different names, also when case is ignored; a name is at most 24 bytes.
std::string TickerPageName(std::string_view ticker);

}  // namespace velt::tool
