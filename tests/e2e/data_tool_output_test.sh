#!/usr/bin/env bash
# The built data tool's output files, each case in a process of its own: standard output that
# is the data file itself (`>> DATAFILE`, by its path or another name) is refused by every
# command that reads one, before anything is written; and an end signal (SIGTERM, SIGINT) that
# reaches export-csv or sample while it writes a big file leaves the old target byte for byte
# and no temporary. The tool is stopped (SIGSTOP) once its temporary holds some bytes and
# fewer than the whole output, so the signal is known to come before the new file is put in
# place; a tool that finished first is run again.
set -euo pipefail

build=${VELT_BUILD_DIR:?VELT_BUILD_DIR is the build folder}
tool="$build/forecast-data"
[ -x "$tool" ] || {
  echo "FAIL: no data tool at $tool" >&2
  exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/velt-output.XXXXXX")
pid=
cleanup() {
  if [ -n "$pid" ]; then
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The state of a folder: every entry's name, type, size and sum.
folder_state() {
  (cd "$1" && find . -mindepth 1 -printf '%p %y %s\n' | sort &&
    find . -mindepth 1 -type f -exec sha256sum {} + | sort -k 2)
}

# --- Standard output that is the data file: refused, the file and its folder as they were.
data=$work/small/a.OPT
mkdir "$work/small"
"$tool" sample "$work/small.txt" --tickers 50 --weeks 4 --quiet
"$tool" load "$work/small.txt" "$data" --quiet
ln "$data" "$work/small/hard.OPT"
ln -s a.OPT "$work/small/soft.OPT"
cases=(
  "dump"
  "dump -"
  "export-csv"
  "export-csv -"
  "check"
  "stats"
  "history ABC"
  "report ABC"
  "accuracy"
  "top"
)
for entry in "${cases[@]}"; do
  read -r command rest <<<"$entry"
  # The data file named by its path while standard output appends to it by another name.
  for name in a.OPT hard.OPT soft.OPT; do
    before=$(folder_state "$work/small")
    set +e
    # shellcheck disable=SC2086  # the operands after the data file are words
    "$tool" $command "$work/small/$name" $rest >>"$data" 2>"$work/err.txt"
    status=$?
    set -e
    [ "$status" -eq 1 ] || fail "$entry >> the data file ($name) exited $status"
    expected="forecast-data $command: $work/small/$name: is the same file as standard output; nothing is read or written"
    [ "$(cat "$work/err.txt")" = "$expected" ] ||
      fail "$entry >> the data file ($name) said: $(cat "$work/err.txt")"
    [ "$(folder_state "$work/small")" = "$before" ] ||
      fail "$entry >> the data file ($name) changed the folder"
  done
done
# Another file as standard output is no refusal.
"$tool" dump "$data" >>"$work/other.txt" || fail "dump >> another file failed"
cmp -s "$work/other.txt" "$work/small.txt" || fail "dump >> another file wrote something else"

# --- An end signal while a big file is written.
mkdir "$work/big"
"$tool" sample "$work/big.txt" --tickers 30000 --weeks 10 --quiet
"$tool" load "$work/big.txt" "$work/big.OPT" --quiet
"$tool" export-csv "$work/big.OPT" "$work/big.csv"
target=$work/big/old.out
printf 'the old target, byte for byte\n' >"$target"

# signal_while_writing SIGNAL FULL_SIZE COMMAND...: runs the tool writing $target, stops it
# once its temporary holds bytes, and when the temporary is still short of FULL_SIZE sends
# SIGNAL and lets it go on; true when the tool ended by SIGNAL, false (and the old target put
# back) when it finished before it was stopped.
signal_while_writing() {
  local signal=$1 full_size=$2
  shift 2
  env --default-signal=INT,TERM "$tool" "$@" &
  pid=$!
  local temporary= size=0
  while [ -z "$temporary" ] && kill -0 "$pid" 2>/dev/null; do
    for candidate in "$target".tmp-*; do
      [ -s "$candidate" ] && temporary=$candidate
    done
  done
  kill -STOP "$pid" 2>/dev/null || true
  [ -n "$temporary" ] && size=$(stat -c %s "$temporary" 2>/dev/null || echo "$full_size")
  if [ -z "$temporary" ] || [ "$size" -ge "$full_size" ]; then
    kill -CONT "$pid" 2>/dev/null || true
    wait "$pid" || true
    pid=
    printf 'the old target, byte for byte\n' >"$target"
    return 1
  fi
  kill "-$signal" "$pid"
  kill -CONT "$pid"
  local status=0
  wait "$pid" || status=$?
  pid=
  [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "$* ended with $status after SIG$signal"
  return 0
}

writers=(
  "$(stat -c %s "$work/big.csv") export-csv $work/big.OPT $target"
  "$(stat -c %s "$work/big.txt") sample $target --tickers 30000 --weeks 10 --quiet"
)
for signal in TERM INT; do
  for writer in "${writers[@]}"; do
    read -r full_size command_line <<<"$writer"
    before=$(folder_state "$work/big")
    caught=0
    for _ in 1 2 3 4 5; do
      # shellcheck disable=SC2086  # the command line is words
      if signal_while_writing "$signal" "$full_size" $command_line; then
        caught=1
        break
      fi
    done
    [ "$caught" -eq 1 ] || fail "$command_line finished five times before it could be stopped"
    [ "$(folder_state "$work/big")" = "$before" ] ||
      fail "SIG$signal to $command_line changed the folder: $(ls -la "$work/big")"
  done
done
echo "data tool output: ok"
