#!/usr/bin/env bash
# The data tool at the system's limits, each in a process of its own: a file-size limit
# (RLIMIT_FSIZE, with SIGXFSZ left at its default so the tool must ignore it itself) fails a
# load or an import as a full disk does, and an address-space limit (RLIMIT_AS) never ends a
# writing command (load, import-csv, export-csv, dump, sample to a file) with an abort: it
# either finishes or says it ran out of memory, exit status 1. A single 1 GiB line and a
# large CSV are read, and a large issue exported, dumped and made, in a small, fixed amount of
# memory. Every failure leaves the folder as it was, with no temporary file. The memory limits
# are skipped in the sanitizer build, whose shadow memory cannot live under RLIMIT_AS.
set -euo pipefail

build=${VELT_BUILD_DIR:?VELT_BUILD_DIR is the build folder}
tool="$build/forecast-data"
data='#_930329.OPT'

work=$(mktemp -d "${TMPDIR:-/tmp}/velt-limits.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The state of a folder: every entry's name, type, size and sum.
folder_state() {
  (cd "$1" && find . -mindepth 1 -printf '%p %y %s\n' | sort &&
    find . -mindepth 1 -type f -exec sha256sum {} + | sort -k 2)
}

# run_limited LIMIT_OPTION COMMAND...: runs the tool under prlimit with SIGXFSZ at its default
# and its messages through a pipe (a file would be limited too); sets status and err.
run_limited() {
  local option=$1
  shift
  set +e
  (trap - XFSZ && exec prlimit "$option" "$tool" "$@") 2>&1 >/dev/null | cat >"$work/err.txt"
  status=${PIPESTATUS[0]}
  set -e
  err=$(cat "$work/err.txt")
}

"$tool" sample "$work/issue.txt" --tickers 20000 --weeks 4 >/dev/null
"$tool" load "$work/issue.txt" "$work/issue.OPT" >/dev/null
"$tool" export-csv "$work/issue.OPT" >"$work/issue.csv"
target=$work/target
mkdir "$target"
printf '%s\n' 'ABC   930326012345501249855060500050005000501924980850320500005000050000001600001632001584001592' \
  >"$work/one.txt"
"$tool" load "$work/one.txt" "$target/$data" >/dev/null
printf 'the old text, byte for byte\n' >"$target/old.out"
cp -a "$target" "$work/pristine"
# Puts the target folder back as it was before a command that succeeded.
restore_target() {
  rm -rf "$target"
  cp -a "$work/pristine" "$target"
}

# --- A file-size limit: the write's EFBIG is reported, the old file stays, nothing is left.
for command in load import-csv; do
  input=$work/issue.txt
  [ "$command" = import-csv ] && input=$work/issue.csv
  for limit in 0 4096 1048576; do
    before=$(folder_state "$target")
    run_limited --fsize="$limit" "$command" "$input" "$target/$data"
    [ "$status" -eq 1 ] || fail "$command limited to $limit bytes exited $status: $err"
    [[ "$err" == *"$target/$data"*"File too large"* ]] ||
      fail "$command limited to $limit bytes did not report the file too large: $err"
    [ "$(folder_state "$target")" = "$before" ] ||
      fail "$command limited to $limit bytes changed the folder: $(ls -la "$target")"
  done
done

if [ "${VELT_SANITIZED:-0}" = 1 ]; then
  echo "data tool limits: ok (file-size limits; memory limits skipped in the sanitizer build)"
  exit 0
fi

# The least address space in which the tool starts at all (its libraries mapped).
base=4096
until (prlimit --as=$((base * 1024)) "$tool" --version) >/dev/null 2>&1; do
  base=$((base + 64))
  [ "$base" -lt 262144 ] || fail "the tool does not start in 256 MiB of address space"
done

# --- Any address-space limit above that: finished, or out of memory with exit status 1.
writers=(
  "load $work/issue.txt $target/$data"
  "import-csv $work/issue.csv $target/$data"
  "export-csv $work/issue.OPT $target/old.out"
  "dump $work/issue.OPT $target/old.out"
  "sample $target/old.out --tickers 20000 --weeks 4"
)
said_out_of_memory=0
for writer in "${writers[@]}"; do
  step=64  # the commands that write a data file finely, the others in coarser steps
  [[ "$writer" == load* || "$writer" == import-csv* ]] || step=128
  for ((kib = base; kib <= base + 4096; kib += step)); do
    before=$(folder_state "$target")
    # shellcheck disable=SC2086  # the command line is words
    run_limited --as=$((kib * 1024)) $writer
    case $status in
      0) restore_target ;;
      1)
        [[ "$err" == *"out of memory"* ]] || fail "$writer in $kib KiB failed otherwise: $err"
        said_out_of_memory=1
        [ "$(folder_state "$target")" = "$before" ] ||
          fail "$writer in $kib KiB changed the folder: $(ls -la "$target")"
        ;;
      *) fail "$writer in $kib KiB of address space exited $status: $err" ;;
    esac
  done
done
[ "$said_out_of_memory" -eq 1 ] || fail "no limit made the tool run out of memory"

# --- Bounded memory: 24 MiB above the start are enough for any input.
limit=--as=$(((base + 24 * 1024) * 1024))
run_limited "$limit" import-csv "$work/issue.csv" "$target/$data"
[ "$status" -eq 0 ] || fail "import-csv of a large CSV needed more memory: $status $err"
"$tool" dump "$target/$data" | cmp -s - <("$tool" dump "$work/issue.OPT") ||
  fail "the import under a memory limit is not the issue"
"$tool" load "$work/one.txt" "$target/$data" >/dev/null

# A large issue exported to a file and to standard output, dumped, and made.
"$tool" sample "$work/wide.txt" --tickers 30000 --weeks 10 --quiet
"$tool" load "$work/wide.txt" "$work/wide.OPT" --quiet
for writer in "export-csv $work/wide.OPT $target/old.out" "export-csv $work/wide.OPT -" \
  "dump $work/wide.OPT $target/old.out" "sample - --tickers 200000 --weeks 3"; do
  # shellcheck disable=SC2086  # the command line is words
  run_limited "$limit" $writer
  [ "$status" -eq 0 ] || fail "$writer needed more memory: $status $err"
done
restore_target

# One line of 1 GiB (a sparse file of zero bytes) and a CSV row of the same.
truncate -s 1G "$work/long.txt"
before=$(folder_state "$target")
run_limited "$limit" load "$work/long.txt" "$target/$data"
[ "$status" -eq 1 ] || fail "a load of one 1 GiB line exited $status: $err"
[[ "$err" == *"long.txt: line 1: more than 4096 bytes"* ]] || fail "the long line was not named: $err"
{ head -n 1 "$work/issue.csv" && cat "$work/long.txt"; } >"$work/long.csv"
run_limited "$limit" import-csv "$work/long.csv" "$target/$data"
[ "$status" -eq 1 ] || fail "an import of one 1 GiB row exited $status: $err"
[[ "$err" == *"long.csv: row 2: more than 4096 bytes"* ]] || fail "the long row was not named: $err"
[ "$(folder_state "$target")" = "$before" ] || fail "a long line changed the folder"
echo "data tool limits: ok (address space from $base KiB)"
