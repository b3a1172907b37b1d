#!/usr/bin/env bash
# End-to-end test of the viewer in a tmux pane: a data file loaded with the data tool from
# tests/e2e/viewer_issue.txt, the opening notices and their pauses, a report, a not-found
# screen, "!" with the farewell screen (still in view after the end) and exit code 0; Ctrl-C
# at the prompt with "^C" and exit code 255; and the run without a terminal (102).
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/tmux_lib.sh"

SOURCE_DIR=${VELT_SOURCE_DIR:-$(cd "$HERE/../.." && pwd)}
BUILD_DIR=${VELT_BUILD_DIR:-$SOURCE_DIR/build}
VIEWER="$BUILD_DIR/veltrocaster"
DATA_TOOL="$BUILD_DIR/forecast-data"
[ -x "$VIEWER" ] || tmux_fail "no viewer at $VIEWER"
[ -x "$DATA_TOOL" ] || tmux_fail "no data tool at $DATA_TOOL"

ISSUE="$TMUX_WORK/issue"
mkdir -p "$ISSUE"
cd "$ISSUE" || tmux_fail "no folder $ISSUE"
"$DATA_TOOL" load "$HERE/viewer_issue.txt" '#_930329.OPT' || tmux_fail "the data tool did not load the issue"
[ -s '#_930329.OPT' ] || tmux_fail "no data file '#_930329.OPT'"

# The picture's row N (1-based).
row() { tmux_picture | sed -n "${1}p"; }

# Lines from the first to the last that is not empty, without the "exit N" of run_in_pane.
content() {
  sed -E 's/exit [0-9]+$//' |
    awk '{ line[NR] = $0 } NF { if (!first) first = NR; last = NR }
         END { for (i = first; first && i <= last; i++) print line[i] }'
}

# run_in_pane: the viewer in a new pane, under a shell that writes "exit N" where the viewer
# left the cursor (with no line end: nothing scrolls) once it has ended. What a program
# writes just before it ends may reach the pane after tmux has seen it end, so the end of the
# pane's program is no sign that its last picture is in view; the shell's text, written
# after it, is.
run_in_pane() {
  tmux_run_script "$(printf %q "$VIEWER")
printf 'exit %s' \$?
exec sleep 1000"
}
ended() { tmux_picture | grep -qE 'exit [0-9]+$'; }

# The viewer's exit status, once it has ended.
exit_status() {
  tmux_wait_until "the viewer to end" ended
  tmux_picture | grep -oE 'exit [0-9]+$' | cut -d ' ' -f 2
}

# Passes the two opening pauses and waits for the first prompt.
pass_opening_notices() {
  tmux_wait_for_text "DISCLAIMER:"
  tmux_wait_for_text "PRESS ANY KEY TO CONTINUE"
  tmux_expect_equal "screen 1, row 24" \
    " ********************** PRESS ANY KEY TO CONTINUE **********************." "$(row 24)"
  tmux_send_text " "
  tmux_wait_for_text "SPECIAL FREE OFFER"
  tmux_expect_equal "screen 2, row 1" \
    " ****** SPECIAL FREE OFFER: YOU CAN RECEIVE VELTROCASTER FREE BY ******" "$(row 1)"
  tmux_send_keys F1  # an extended key ends a pause too
  tmux_wait_for_text "PLEASE ENTER TICKER SYMBOL, (OR ! TO QUIT):"
  tmux_expect_equal "first prompt, row 4" \
    " ********* IMPORTANT CAVEAT !!: ********** (PLEASE READ THIS!) *********" "$(row 4)"
}

# --- One run: a report, a not-found screen, then "!".
run_in_pane
pass_opening_notices

tmux_send_text "abc"
tmux_send_keys Enter
# The picture may reach the pane in pieces, top row first, and the cursor is placed last: the
# report is drawn whole once the prompt stands alone on the last row and the cursor after it.
report_drawn() {
  tmux_has_text "STOCK TICKER SYMBOL: ABC      DATE OF FORECAST (YYMMDD): 930326" &&
    [ "$(row 25)" = " PLEASE ENTER TICKER SYMBOL, (OR ! TO QUIT):" ] &&
    [ "$(tmux_cursor)" = "45 24" ]
}
tmux_wait_until "the report's picture" report_drawn
tmux_expect_equal "report, title row" \
  " Veltrocaster(tm) FORECASTS WITH DIRECTION, PERCENT, MAGNITUDE, TARGET & TIME" "$(row 1)"
tmux_expect_equal "report, trading row" \
  " LAST:  50.000   HIGH:  51.000   LOW:  49.500  PREV.CLOSE:  49.750" "$(row 13)"
tmux_expect_equal "report, forecast row" \
  "      10     5.0    55.0       -12    -5.0    45.0       35    17.5    67.5" "$(row 23)"

tmux_send_text "nosuch"
tmux_send_keys Enter
tmux_wait_for_text " SYMBOL: NOSUCH is NOT FOUND in this OPTIONABLE STOCKS data base."
tmux_expect_equal "not-found screen, row 4" \
  " SYMBOL: NOSUCH is NOT FOUND in this OPTIONABLE STOCKS data base." "$(row 4)"

tmux_send_text "!"
tmux_send_keys Enter
tmux_expect_equal "exit code after !" 0 "$(exit_status)"
# The farewell screen stays in view after the program has ended.
tmux_picture | content >"$TMUX_WORK/farewell.txt"
content <"$SOURCE_DIR/tests/golden/farewell.txt" >"$TMUX_WORK/farewell.golden"
tmux_compare "$TMUX_WORK/farewell.golden" "$TMUX_WORK/farewell.txt"
tmux_end_session

# --- Ctrl-C at the prompt: "^C" and exit code 255.
run_in_pane
pass_opening_notices
tmux_send_keys C-c
tmux_expect_equal "exit code after Ctrl-C" 255 "$(exit_status)"
tmux_wait_for_text "(OR ! TO QUIT): ^C"
tmux_end_session

# --- No terminal to open: the runtime error on standard error and exit code 102.
setsid -w "$VIEWER" </dev/null >"$TMUX_WORK/no-tty.out" 2>"$TMUX_WORK/no-tty.err"
status=$?
tmux_expect_equal "exit code without a terminal" 102 "$status"
tmux_expect_equal "standard error without a terminal" "Runtime error 102 at terminal open." \
  "$(cat "$TMUX_WORK/no-tty.err")"
[ -s "$TMUX_WORK/no-tty.out" ] && tmux_fail "the viewer wrote to standard output"

echo "PASS: viewer end to end"
