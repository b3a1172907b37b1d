#!/usr/bin/env bash
# Data-file faults that need a process of their own: a file the user may not read (mode 000,
# run as an unprivileged user, since root reads anything), a file held by a writer in another
# process, and the data tool's load killed at random moments or running out of file space.
# The viewer runs whole on the virtual display (build/test-programs/viewer_session); each
# case checks the status and the exact error lines, the end on "!", and that every file is
# left byte for byte as it was. Names such as "#_930329.OPT" stay quoted: # starts a comment.
set -euo pipefail

build=${VELT_BUILD_DIR:?VELT_BUILD_DIR is the build folder}
tool="$build/forecast-data"
session="$build/test-programs/viewer_session"
phone="(503) 555-0187"
data='#_930329.OPT'
abc='ABC   930326012345501249855060500050005000501924980850320500005000050000001600001632001584001592'

work=$(mktemp -d "${TMPDIR:-/tmp}/velt-faults.XXXXXX")
holder_pid=""
load_pid=""
cleanup() {
  [ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null
  [ -n "$load_pid" ] && kill -9 "$load_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The state of a folder: every entry's name, type, mode, size, modification time and sum.
folder_state() {
  (cd "$1" && find . -mindepth 1 -printf '%p %y %m %s %T@\n' | sort &&
    find . -mindepth 1 -type f -readable -exec sha256sum {} + | sort -k 2)
}

# section NAME FILE: the lines of one picture ("wait N" or "final") of a viewer_session output.
section() {
  awk -v name="$1" '$0 == name { on = 1; next } /^(wait [0-9]+|final|exit -?[0-9]+)$/ { on = 0 } on' "$2"
}

# expect_open_failure OUTPUT STATUS: the first prompt stands below the open's error lines, the
# two look-ups showed nothing, and "!" gave the farewell, the close's report and exit 0.
expect_open_failure() {
  local output=$1 status=$2
  section "wait 2" "$output" | tail -n 5 >"$work/prompt.txt"
  printf '%s\n' "" " Error opening DataFile Status = $status" \
    " Please call $phone for assistance." "" \
    " PLEASE ENTER TICKER SYMBOL, (OR ! TO QUIT):" >"$work/prompt.want"
  diff -u "$work/prompt.want" "$work/prompt.txt" || fail "open error lines for status $status"
  for wait in "wait 3" "wait 4"; do
    if section "$wait" "$output" | grep -q -e 'STOCK TICKER SYMBOL' -e 'NOT FOUND'; then
      fail "a look-up on a file that did not open showed something ($wait)"
    fi
  done
  section final "$output" | tail -n 4 >"$work/final.txt"
  printf '%s\n' "" "  Error in CLOSE operation. Status = 3" "  Call $phone for assistance." "" \
    >"$work/final.want"
  diff -u "$work/final.want" "$work/final.txt" || fail "close error lines after the farewell"
  section final "$output" | grep -q 'Thank you for using Veltrocaster' || fail "no farewell"
  grep -qx 'exit 0' "$output" || fail "exit code: $(grep '^exit' "$output")"
}

make_issue() {  # make_issue FOLDER: a one-record data file made by the data tool
  printf '%s\n' "$abc" >"$work/one.txt"
  "$tool" load "$work/one.txt" "$1/$data" >/dev/null
}

# --- A file the user may not read: status 2 (I/O error), as an unprivileged user.
unreadable=$work/unreadable
mkdir "$unreadable"
make_issue "$unreadable"
chmod 000 "$unreadable/$data"
chmod 755 "$work" "$unreadable"
# The program is copied where the other user can reach it, whatever the build folder's modes.
mkdir "$work/bin"
cp "$session" "$work/bin/viewer_session"
chmod 755 "$work/bin" "$work/bin/viewer_session"
run_as_user=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || fail "running as root, and no setpriv to run as nobody"
  run_as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi
before=$(folder_state "$unreadable")
(cd "$unreadable" && "${run_as_user[@]}" "$work/bin/viewer_session" ABC IBM '!') \
  >"$work/unreadable.out" 2>&1 || fail "viewer_session as an unprivileged user: $(cat "$work/unreadable.out")"
expect_open_failure "$work/unreadable.out" 2
[ "$(folder_state "$unreadable")" = "$before" ] || fail "the unreadable file's folder changed"
chmod 644 "$unreadable/$data"

# --- A file held by a writer in another process: status 85 (locked), then free again.
locked=$work/locked
mkdir "$locked"
make_issue "$locked"
# The writer's input and output are FIFOs: its answer is read as it comes, a minute at most.
mkfifo "$work/holder.in" "$work/holder.out"
(cd "$locked" && exec sqlite3 "$data" <"$work/holder.in" >"$work/holder.out" 2>&1) &
holder_pid=$!
exec 3>"$work/holder.in" 4<"$work/holder.out"
printf '%s\n' "BEGIN EXCLUSIVE;" "SELECT 'holding';" >&3
answer=""
read -r -t 60 answer <&4 || fail "the writer did not answer: '$answer'"
[ "$answer" = holding ] || fail "the writer did not take the file: $answer"
before=$(folder_state "$locked")
(cd "$locked" && "$session" ABC IBM '!') >"$work/locked.out" 2>&1
expect_open_failure "$work/locked.out" 85
printf '%s\n' "ROLLBACK;" ".quit" >&3
exec 3>&-
rest=$(cat <&4)
exec 4<&-
wait "$holder_pid" || fail "the writer failed: $rest"
holder_pid=""
rm -f "$work/holder.in" "$work/holder.out"
[ "$(folder_state "$locked")" = "$before" ] || fail "the locked file's folder changed"
(cd "$locked" && "$session" ABC '!') >"$work/unlocked.out" 2>&1
section "wait 3" "$work/unlocked.out" | grep -q 'STOCK TICKER SYMBOL: ABC' ||
  fail "the file did not open once the writer had gone"

# --- The data tool's load is atomic. The previous issue is one record; the new one is large.
atomic=$work/atomic
mkdir "$atomic"
make_issue "$atomic"
cp "$atomic/$data" "$work/previous.opt"
"$tool" dump "$atomic/$data" >"$work/previous.txt"
"$tool" sample "$work/big.txt" --tickers 20000 --weeks 4 >/dev/null
sort "$work/big.txt" >"$work/big.sorted"

# The data file is either the previous issue byte for byte or the whole new one.
kept=0
expect_previous_or_new() {
  if cmp -s "$atomic/$data" "$work/previous.opt"; then
    kept=$((kept + 1))
    return 0
  fi
  "$tool" dump "$atomic/$data" >"$work/dumped.txt" || fail "after $1 the data file is damaged"
  cmp -s "$work/dumped.txt" "$work/big.sorted" || fail "after $1 the data file is neither issue"
  cp "$work/previous.opt" "$atomic/$data"  # the previous issue again, for the next case
}

# One whole load, timed: the kills below fall at random moments within such a load.
start=${EPOCHREALTIME/./}
"$tool" load "$work/big.txt" "$atomic/$data" >/dev/null
load_us=$((${EPOCHREALTIME/./} - start))
"$tool" dump "$atomic/$data" | cmp - "$work/big.sorted" || fail "a whole load does not dump back"
cp "$work/previous.opt" "$atomic/$data"

# Killed while it writes, half of the text read and the rest held back (its input is a FIFO
# kept open): the temporary file is there and the rename cannot have come, so the data file
# must be the previous issue byte for byte.
mkfifo "$work/feed"
"$tool" load "$work/feed" "$atomic/$data" >/dev/null 2>&1 &
load_pid=$!
exec 5>"$work/feed"
lines=$(wc -l <"$work/big.txt")
head -n $((lines / 2)) "$work/big.txt" >&5
deadline=$((SECONDS + 60))
until compgen -G "$atomic/$data.tmp-*" >/dev/null; do
  ((SECONDS < deadline)) || fail "no temporary file while the load reads its text"
  sleep 0.01
done
kill -9 "$load_pid" || fail "the load ended before its kill"
wait "$load_pid" 2>/dev/null || true
load_pid=""
exec 5>&-
rm -f "$work/feed"
cmp -s "$atomic/$data" "$work/previous.opt" || fail "a load killed halfway changed the data file"
(cd "$atomic" && "$session" ABC '!') >"$work/after-kill.out" 2>&1
section "wait 3" "$work/after-kill.out" | grep -q 'STOCK TICKER SYMBOL: ABC' ||
  fail "the previous issue did not open after a load killed halfway"
rm -f "$atomic/$data".tmp-*

# Killed at random moments of a whole load (before its rename, or after): the data file is
# never damaged. Where each kill falls depends on the machine; the count is only reported.
for ((round = 1; round <= 8; round++)); do
  "$tool" load "$work/big.txt" "$atomic/$data" >/dev/null 2>&1 &
  load_pid=$!
  # Wait until it is writing its temporary file, then let it run a random while longer.
  while kill -0 "$load_pid" 2>/dev/null && ! compgen -G "$atomic/$data.tmp-*" >/dev/null; do
    sleep 0.01
  done
  delay_us=$(((RANDOM * 32768 + RANDOM) % (load_us / 2 + 1)))
  sleep "$(printf '%d.%06d' $((delay_us / 1000000)) $((delay_us % 1000000)))"
  kill -9 "$load_pid" 2>/dev/null || true
  wait "$load_pid" 2>/dev/null || true
  load_pid=""
  expect_previous_or_new "a kill in round $round"
  (cd "$atomic" && "$session" ABC '!') >"$work/after-kill.out" 2>&1
  section "wait 2" "$work/after-kill.out" | grep -q Error && fail "the viewer could not open the file after a kill"
  # A kill leaves its temporary behind (nothing runs at SIGKILL); it never names the data file.
  rm -f "$atomic/$data".tmp-*
done

# Out of file space (RLIMIT_FSIZE) at several sizes: the load fails cleanly, the previous issue
# stays byte for byte, and nothing is left beside it. SIGXFSZ is ignored, so writes fail with
# EFBIG and the tool cleans up.
for limit in 0 1 4096 65536 1048576; do
  before=$(folder_state "$atomic")
  # Its messages go through a pipe: the limit holds for every regular file it writes.
  set +e
  (trap '' XFSZ && exec prlimit --fsize="$limit" "$tool" load "$work/big.txt" "$atomic/$data") \
    2>&1 >/dev/null | cat >"$work/full.err"
  status=${PIPESTATUS[0]}
  set -e
  [ "$status" -eq 1 ] || fail "a load limited to $limit bytes exited $status: $(cat "$work/full.err")"
  grep -q "$data" "$work/full.err" || fail "the failed load did not name the data file"
  [ "$(folder_state "$atomic")" = "$before" ] ||
    fail "a load limited to $limit bytes changed the folder: $(ls -la "$atomic")"
done
cmp "$atomic/$data" "$work/previous.opt" || fail "the previous issue changed"
"$tool" dump "$atomic/$data" | cmp - "$work/previous.txt" || fail "the previous issue no longer dumps"
echo "data file faults: ok ($kept of 8 loads killed before their rename)"
