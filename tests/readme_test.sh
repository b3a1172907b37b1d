#!/usr/bin/env bash
# Test of the README as a newcomer's first page: no line over 100 characters; the package lists
# updated before the install line, the install before the clone before `make run`, and
# `make test` after them; every page it links exists; and the status table it links lists
# every status the record engine defines (0, 20 and each kEngine... constant of
# platform/records/record_engine.h), each once.
set -u
source_dir=${VELT_SOURCE_DIR:-$(cd "$(dirname "$0")/.." && pwd)}
readme="$source_dir/README.md"
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

long=$(awk 'length > 100 { print FILENAME ":" FNR }' "$readme")
[[ -z $long ]] || fail "lines over 100 characters: $long"
[[ $(wc -l <"$readme") -le 150 ]] || fail "more than 150 lines: a first page, not a manual"

# line_of PATTERN: the first line of the README holding PATTERN (fixed text), or 0.
line_of() { grep -n -F -m 1 -- "$1" "$readme" | cut -d: -f1 || true; }
install=$(line_of "apt-get install")
clone=$(line_of "git clone")
run=$(line_of "make run")
test_line=$(line_of "make test")
# A fresh system has no package lists: they are fetched before the first install.
update=$(line_of "apt-get update")
[[ -n $update && -n $install && $update -lt $install ]] ||
  fail "no apt-get update before the first apt-get install (update $update, install $install)"
if [[ -z $install || -z $clone || -z $run || -z $test_line ]]; then
  fail "the install line, the clone, make run or make test is missing"
elif ! ((install < clone && clone < run && run < test_line)); then
  fail "not in a newcomer's order: install $install, clone $clone, run $run, test $test_line"
fi

# Every relative link names a file of the tree.
while read -r link; do
  [[ -e "$source_dir/${link%%#*}" ]] || fail "the link $link names no file"
done < <(grep -o '](\([a-z][a-z/._-]*\))' "$readme" | sed 's/^](\(.*\))$/\1/')

# The statuses: the README links the page, the page's table holds each status once.
grep -q '(docs/exit-codes.md)' "$readme" || fail "no link to docs/exit-codes.md"
page="$source_dir/docs/exit-codes.md"
defined=$( (echo 0; echo 20; sed -n 's/.*constexpr int16_t kEngine[A-Za-z]* = \([0-9]*\);.*/\1/p' \
  "$source_dir/platform/records/record_engine.h") | sort -n | tr '\n' ' ')
listed=$(sed -n '/^## Record manager statuses/,/^## /p' "$page" | sed -n 's/^| \([0-9][0-9]*\) |.*/\1/p' |
  sort -n | tr '\n' ' ')
[[ $defined == "$listed" ]] || fail "statuses defined '$defined', listed '$listed'"

if ((failures == 0)); then echo "ok   README and its pages"; fi
exit $((failures > 0))
