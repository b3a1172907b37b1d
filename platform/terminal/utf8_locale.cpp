// The choice of the display's character locale, by the code set each candidate names.
#include "platform/terminal/utf8_locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <initializer_list>

namespace velt {

namespace {

bool CodesetIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

bool ChooseUtf8Locale() {
  std::setlocale(LC_CTYPE, "");
  if (CodesetIsUtf8()) return true;
  for (const char* name : {"C.UTF-8", "C.utf8"}) {
    if (std::setlocale(LC_CTYPE, name) != nullptr && CodesetIsUtf8()) return true;
  }
  return false;
}

}  // namespace velt
