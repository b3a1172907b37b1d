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

# The completion asks the tool for its commands and their argument forms.
build_dir=${VELT_BUILD_DIR:-$source_dir/build}
if [[ ! -x $build_dir/forecast-data ]]; then
  echo "FAIL no tool at $build_dir/forecast-data"
  exit 1
fi
PATH="$build_dir:$PATH"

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

expect "forecast-data " "accuracy check diff dump export-csv help history import-csv load report sample stats top version web"
expect "forecast-data help " "accuracy check diff dump export-csv history import-csv load report sample stats top web"
expect "forecast-data help im" "import-csv"
expect "forecast-data help load " ""
expect "forecast-data import-csv --" "--delimiter --help --quiet"
expect "forecast-data import-csv --delimiter " ""
expect "forecast-data import-csv --delimiter ; i" "issue.csv issue.txt"
expect "forecast-data load --quiet i" "issue.csv issue.txt"
expect "forecast-data report #_930329.OPT " ""
expect "forecast-data report #_930329.OPT ABC " ""
expect "forecast-data dump #_930329.OPT i" "issue.csv issue.txt"
expect "forecast-data dump #_930329.OPT issue.txt " ""
expect "forecast-data hi" "history"
expect "forecast-data a" "accuracy"
expect "forecast-data --" "--help --version"
expect "forecast-data history -" "--ascii --help --wide"
expect "forecast-data accuracy --" "--csv --help"
expect "forecast-data sample --" "--help --quiet --seed --tickers --weeks"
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
expect "forecast-data t" "top"
expect "forecast-data top --min" "--min-price --min-volume"
expect "forecast-data top --horizon " ""
expect "forecast-data top --count 5 #" "#_930329.OPT"
expect "forecast-data top --min-price 5 #_930329.OPT " ""
expect "forecast-data diff --" "--all --csv --help"
expect "forecast-data diff #_930329.OPT #" "#_930329.OPT"
expect "forecast-data diff #_930329.OPT #_930329.OPT " ""
expect "forecast-data nosuch " ""
expect "forecast-data w" "web"
expect "forecast-data web #" "#_930329.OPT"
expect "forecast-data web #_930329.OPT " "data"  # a FOLDER: folders only
expect "forecast-data web #_930329.OPT d" "data"
expect "forecast-data web --quiet #_930329.OPT i" ""
expect "forecast-data web #_930329.OPT data " ""

# Every option of every command in the tool's table is offered after "--" (the usage line may
# go on over further lines, up to the blank line).
while read -r command; do
  usage_line=$(forecast-data help "$command" | sed '/^$/q')
  wanted=$( (grep -o -- '--[a-z-]*' <<<"$usage_line"; echo --help) | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
  expect "forecast-data $command --" "$wanted"
done < <(forecast-data --help | sed -n 's/^  forecast-data \([a-z-]*\).*/\1/p' | grep -v -x -e help -e version)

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
