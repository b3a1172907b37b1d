#!/bin/bash
# The web edition's page writer takes markup only from string literals: each case below is one
# line written into a page, compiled against tools/web/html_writer.h. A literal and a constexpr
# array compile; a std::string, a string_view, a pointer, a character, and a character array
# that is not constexpr do not.
set -u
compiler=${VELT_CXX:?VELT_CXX names the C++ compiler}
source_dir=${VELT_SOURCE_DIR:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# compiles LINE: whether a page writer holding LINE compiles.
compiles() {
  cat > "$work/case.cpp" <<CASE
#include <string>
#include <string_view>
#include "tools/web/html_writer.h"
constexpr char kConstant[] = "<p>";
void Write(velt::tool::HtmlWriter& out, const std::string& ticker, std::string_view text,
           const char* pointer, char c) {
  (void)ticker; (void)text; (void)pointer; (void)c;
  $1;
}
CASE
  "$compiler" -std=c++20 -fsyntax-only -I"$source_dir" "$work/case.cpp" 2> "$work/errors"
}

failures=0
expect() {
  local want=$1 line=$2 got=no
  compiles "$line" && got=yes
  if [ "$got" != "$want" ]; then
    echo "FAIL: '$line' compiles: $got, expected $want"
    [ "$got" = no ] && head -5 "$work/errors"
    failures=$((failures + 1))
  fi
}

expect yes 'out += "<td>"'
expect yes 'out += kConstant'
expect yes 'out.Text(ticker); out.Attribute(text); out.Link(ticker)'
expect no 'out += ticker'
expect no 'out += text'
expect no 'out += pointer'
expect no 'out += c'
expect no 'char local[] = "<p>"; out += local'
expect no 'static char kept[] = "<p>"; out += kept'
expect no 'out += std::string("<p>")'

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all cases as expected"
