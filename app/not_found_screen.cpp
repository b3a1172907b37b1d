// The not-found screen's rows.
#include "app/not_found_screen.h"

#include "support/text_utils.h"

namespace velt {

void ShowNotFound(ConsoleWriter& console, const ShortString& text) {
  console.ClearScreen();
  for (int i = 0; i < 3; ++i) console.EndLine();
  console.WriteText(" SYMBOL: ", 0);
  // The text continues the row that the label has opened, and the rest of the sentence follows on
  // it, so its padding has to go first: "ABC  " gives " SYMBOL: ABC is NOT FOUND ...".
  console.WriteText(TrimRight(text), 0);
  console.WriteText(" is NOT FOUND in this OPTIONABLE STOCKS data base.", 0);
  console.EndLine();
  console.EndLine();
  console.WriteText(" If this is NOT an OPTIONABLE stock, please order the NYSE+AMEX+OTC", 0);
  console.EndLine();
  console.EndLine();
  console.WriteText(" 6,000 stock data base and try again.", 0);
  console.EndLine();
  for (int i = 0; i < 3; ++i) console.EndLine();
}

}  // namespace velt
