#!/usr/bin/env bash
# End-to-end test of the viewer over a long session on a large issue, in a tmux pane: 20,000
# look-ups of random tickers of a 1,000,000-record issue keep the viewer's peak resident set
# (mapped file pages included) within 12 MB, and its private written memory does not grow from the
# first 10,000 to the next. Then the same issue cut short under a running viewer: look-ups
# answer or show nothing, and "!" still ends the run with exit code 0.
source "$(dirname "${BASH_SOURCE[0]}")/viewer_lib.sh"
[ -x "$DATA_TOOL" ] || tmux_fail "no data tool at $DATA_TOOL"

TICKERS=250000  # four weekly records each
LOOKUPS_PER_BATCH=500
BATCHES=40
PEAK_LIMIT_KIB=$((12 * 1024))
GROWTH_LIMIT_KIB=256

ISSUE="$W/issue"
mkdir -p "$ISSUE"
cd "$ISSUE" || tmux_fail "no folder $ISSUE"
# Tickers A00000 .. C49999, each with four dates; the rest of each record is the worked example's.
awk -v tickers=$TICKERS 'BEGIN {
  rest = "012345501249855060500050005000501924980850320500005000050000001600001632001584001592"
  for (i = 0; i < tickers; i++) {
    ticker = sprintf("%c%05d", 65 + int(i / 100000), i % 100000)
    for (week = 1; week <= 4; week++) printf "%s93%02d26%s\n", ticker, week, rest
  }
}' >issue.txt
"$DATA_TOOL" load issue.txt '#_930329.OPT' >/dev/null || tmux_fail "the data tool did not load the issue"
rm -f issue.txt

# batch N: the typed lines of batch N (random tickers of the issue, each with Enter).
batch() {
  awk -v seed="$1" -v count=$LOOKUPS_PER_BATCH -v tickers=$TICKERS 'BEGIN {
    srand(seed)
    for (i = 0; i < count; i++) {
      n = int(rand() * tickers)
      printf "%c%05d\r", 65 + int(n / 100000), n % 100000
    }
  }'
}

# private_kib PID: the memory the process has written and holds alone (its heap, stack and
# written data: Private_Dirty), in KiB. Clean pages are left out: a library page counts as
# private or shared by whether another process happens to map it at the moment, so they come
# and go with whatever else the machine runs.
private_kib() {
  awk '/^Private_Dirty:/ { sum += $2 } END { print sum }' "/proc/$1/smaps_rollup"
}

# --- 20,000 look-ups: bounded peak, no growth.
tmux_run "$VIEWER"
pass_opening_notices
pid=$(tmux_format '#{pane_pid}')
[ -r "/proc/$pid/smaps_rollup" ] || tmux_fail "no memory figures of the viewer (pid $pid)"
half=""
for ((n = 1; n <= BATCHES; n++)); do
  keys=$(batch "$n")
  last=${keys: -7:6}
  tmux_send_text "$keys"
  # Each batch ends on a report of its last ticker; the look-ups are answered in order.
  tmux_wait_for_text "STOCK TICKER SYMBOL: $last "
  ((n == BATCHES / 2)) && half=$(private_kib "$pid")
done
peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
private=$(private_kib "$pid")
echo "peak ${peak} KiB, private ${half} KiB after $((BATCHES / 2 * LOOKUPS_PER_BATCH))" \
  "look-ups, ${private} KiB after $((BATCHES * LOOKUPS_PER_BATCH))"
if [ "${VELT_SANITIZED:-0}" = 1 ]; then
  echo "memory figures not checked: a sanitizer's shadow memory is counted in them"
else
  ((peak <= PEAK_LIMIT_KIB)) || tmux_fail "peak resident set ${peak} KiB, more than ${PEAK_LIMIT_KIB}"
  ((private - half <= GROWTH_LIMIT_KIB)) ||
    tmux_fail "private memory grew from ${half} KiB to ${private} KiB"
fi
tmux_send_text $'!\r'
tmux_wait_for_exit
tmux_expect_equal "exit code after the long session" 0 "$(tmux_dead_status)"
tmux_end_session

# --- The file cut short under the viewer, after one look-up: the viewer goes on and ends on "!".
for fraction in 2 10 0; do
  cp '#_930329.OPT' "case.opt"
  tmux_run "$VIEWER"
  pass_opening_notices
  tmux_send_text $'B12345\r'
  tmux_wait_for_text "STOCK TICKER SYMBOL: B12345 "
  size=$(stat -c %s '#_930329.OPT')
  if ((fraction == 0)); then truncate -s 0 '#_930329.OPT'; else truncate -s $((size / fraction)) '#_930329.OPT'; fi
  tmux_send_text "$(batch 99)"
  tmux_send_text $'!\r'
  tmux_wait_for_exit
  tmux_expect_equal "exit code with the file cut to 1/$fraction" 0 "$(tmux_dead_status)"
  [ -z "$(tmux_dead_signal)" ] || tmux_fail "the viewer ended by signal $(tmux_dead_signal)"
  tmux_wait_for_text "Thank you"
  tmux_end_session
  mv "case.opt" '#_930329.OPT'
done

echo "PASS: long session and a file cut short"
