#!/usr/bin/env bash
# End-to-end test of the viewer over a long session on a large issue, in a tmux pane: 20,000
# look-ups of random tickers of a 1,000,000-record issue keep the viewer's peak resident set
# (mapped file pages included) within 12 MB, and its anonymous memory (heap and stacks) does
# not grow from the first 10,000 to the next. Then the same issue cut short under a running
# viewer: look-ups answer or show nothing, and "!" still ends the run with exit code 0.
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

# anonymous_kib PID: the process's anonymous memory (heap and stacks, swapped out or not) in
# KiB: what a leak grows. Its private memory would count too the pages of the libraries it
# maps, private or shared from one moment to the next as other programs start and end.
anonymous_kib() {
  awk '/^(Anonymous|Swap):/ { sum += $2 } END { print sum }' "/proc/$1/smaps_rollup"
}

# viewer_ended CODE: the viewer has ended with CODE and its last picture is in view (run_viewer's
# shell writes "exit N" after it), whatever it was.
viewer_ended() {
  tmux_wait_for_text "exit "
  tmux_has_text "exit $1" || tmux_fail "the viewer did not end with $1: $(tmux_picture | grep 'exit ')"
}

# --- 20,000 look-ups: bounded peak, no growth.
run_viewer issue
pass_opening_notices
pid=$(cat "$W/issue.pid")
[ -r "/proc/$pid/smaps_rollup" ] || tmux_fail "no memory figures of the viewer (pid $pid)"
half=""
for ((n = 1; n <= BATCHES; n++)); do
  keys=$(batch "$n")
  last=${keys: -7:6}
  tmux_send_text "$keys"
  # Each batch ends on a report of its last ticker; the look-ups are answered in order.
  tmux_wait_for_text "STOCK TICKER SYMBOL: $last "
  ((n == BATCHES / 2)) && half=$(anonymous_kib "$pid")
done
peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
anonymous=$(anonymous_kib "$pid")
echo "peak ${peak} KiB, anonymous ${half} KiB after $((BATCHES / 2 * LOOKUPS_PER_BATCH))" \
  "look-ups, ${anonymous} KiB after $((BATCHES * LOOKUPS_PER_BATCH))"
if [ "${VELT_SANITIZED:-0}" = 1 ]; then
  echo "memory figures not checked: a sanitizer's shadow memory is counted in them"
else
  ((peak <= PEAK_LIMIT_KIB)) || tmux_fail "peak resident set ${peak} KiB, more than ${PEAK_LIMIT_KIB}"
  ((anonymous - half <= GROWTH_LIMIT_KIB)) ||
    tmux_fail "anonymous memory grew from ${half} KiB to ${anonymous} KiB"
fi
tmux_send_text $'!\r'
viewer_ended 0
tmux_end_session

# --- The file cut short under the viewer, after one look-up: the viewer goes on and ends on "!".
for fraction in 2 10 0; do
  cp '#_930329.OPT' "case.opt"
  run_viewer issue
  pass_opening_notices
  tmux_send_text $'B12345\r'
  tmux_wait_for_text "STOCK TICKER SYMBOL: B12345 "
  size=$(stat -c %s '#_930329.OPT')
  if ((fraction == 0)); then truncate -s 0 '#_930329.OPT'; else truncate -s $((size / fraction)) '#_930329.OPT'; fi
  tmux_send_text "$(batch 99)"
  tmux_send_text $'!\r'
  viewer_ended 0
  tmux_has_text "Thank you" || tmux_fail "no farewell with the file cut to 1/$fraction"
  tmux_end_session
  mv "case.opt" '#_930329.OPT'
done

echo "PASS: long session and a file cut short"
