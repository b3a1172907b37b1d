#!/usr/bin/env bash
# Lint of the manual pages: formats each page in man/ at 80 columns with every warning of the
# formatter on, and fails when any warning is written or a page comes out without its NAME
# section. Skips (exit 77) when man is not installed.
set -u
source_dir=${VELT_SOURCE_DIR:-$(cd "$(dirname "$0")/.." && pwd)}
if ! command -v man >/dev/null 2>&1; then
  echo "man is not installed; manual pages not linted"
  exit 77
fi
output=$(mktemp)
trap 'rm -f "$output"' EXIT
status=0
pages=0
for page in "$source_dir"/man/*.[1-9]; do
  pages=$((pages + 1))
  # The formatted page goes to a file, not /dev/null, so that it is really formatted.
  warnings=$(MANWIDTH=80 MAN_KEEP_FORMATTING= man --warnings -l "$page" 2>&1 >"$output")
  if [[ -n "$warnings" ]]; then
    echo "FAIL $page:"
    echo "$warnings"
    status=1
  elif ! grep -q '^NAME' "$output"; then
    echo "FAIL $page: no NAME section in the formatted page"
    status=1
  else
    echo "ok   $page"
  fi
done
if ((pages == 0)); then
  echo "FAIL no manual pages in $source_dir/man"
  status=1
fi
exit $status
