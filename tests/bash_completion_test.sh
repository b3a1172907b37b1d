#!/usr/bin/env bash
# Test of the data tool's bash completion: sources the completion file, sets the words of a
# command line as bash does (COMP_WORDS, COMP_CWORD), calls the completion function and
# compares COMPREPLY with what each command takes; then checks that the install puts the
# file where bash-completion looks for it.
set -u
source_dir=${VELT_SOURCE_DIR:-$(cd "$(dirname "$0")/.." && pwd)}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
touch -- '#_930329.OPT' issue.txt issue.csv -odd
mkdir data

# shellcheck source=/dev/null
source "$source_dir/tools/forecast-data.bash-completion"
failures=0

# expect "WORDS..." "EXPECTED REPLIES (sorted, space-separated)": the last word is the one
# being completed.
expect() {
  local line=$1 expected=$2
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _forecast_data
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
  if [[ $got != "$expected" ]]; then
    echo "FAIL '$line': got '$got', expected '$expected'"
    failures=$((failures + 1))
  else
    echo "ok   '$line' -> '$got'"
  fi
}

expect "forecast-data " "accuracy check dump export-csv history import-csv load report sample stats"
expect "forecast-data hi" "history"
expect "forecast-data a" "accuracy"
expect "forecast-data --" "--help --version"
expect "forecast-data history -" "--ascii --help"
expect "forecast-data accuracy --" "--csv --help"
expect "forecast-data sample --" "--help --seed --tickers --weeks"
expect "forecast-data sample --weeks " ""
expect "forecast-data load " "#_930329.OPT -odd data issue.csv issue.txt"
expect "forecast-data load issue.txt #" "#_930329.OPT"
expect "forecast-data load issue.txt #_930329.OPT " ""
expect "forecast-data history #" "#_930329.OPT"
expect "forecast-data history #_930329.OPT " ""
expect "forecast-data accuracy --csv #_930329.OPT " ""
expect "forecast-data import-csv issue.c" "issue.csv"
expect "forecast-data sample --tickers 5 i" "issue.csv issue.txt"
expect "forecast-data stats -- -" "-odd"  # after "--" a word is a file
expect "forecast-data nosuch " ""

# The install puts it under share/bash-completion/completions as forecast-data.
if [[ -n ${VELT_BUILD_DIR:-} && -f ${VELT_BUILD_DIR}/cmake_install.cmake ]]; then
  cmake --install "$VELT_BUILD_DIR" --prefix "$folder/prefix" >/dev/null || failures=$((failures + 1))
  installed="$folder/prefix/share/bash-completion/completions/forecast-data"
  if cmp -s "$installed" "$source_dir/tools/forecast-data.bash-completion"; then
    echo "ok   installed as $installed"
  else
    echo "FAIL not installed as share/bash-completion/completions/forecast-data"
    failures=$((failures + 1))
  fi
fi
exit $((failures > 0))
