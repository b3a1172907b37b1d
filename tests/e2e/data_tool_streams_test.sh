#!/usr/bin/env bash
# End-to-end tests of the built data tool's standard streams and progress line: "-" both ways
# through real pipes (sample | load, dump | load, export-csv | import-csv give the same
# records), a progress line on a terminal (a tmux pane) while a load reads a FIFO that is
# held open, blanked out before the summary, and none when standard error is a file or with
# --quiet. FORECAST_DATA_PROGRESS_DELAY_MS=0 shows progress at once, so nothing waits on time.
source "$(dirname "${BASH_SOURCE[0]}")/tmux_lib.sh" || exit 1

BUILD_DIR=${VELT_BUILD_DIR:?VELT_BUILD_DIR must name the build folder}
TOOL="$BUILD_DIR/forecast-data"
W="$TMUX_WORK"
[ -x "$TOOL" ] || tmux_fail "no data tool at $TOOL"
set -o pipefail

# --- "-" both ways, through pipes.
"$TOOL" sample "$W/issue.txt" --tickers 500 >/dev/null
RECORDS=$(wc -l <"$W/issue.txt")
"$TOOL" sample - --tickers 500 --quiet | "$TOOL" load - "$W/a.OPT" >"$W/out.txt" ||
  tmux_fail "sample - | load - failed"
tmux_expect_equal "load - summary" "forecast-data load: $RECORDS records written to $W/a.OPT" \
  "$(cat "$W/out.txt")"
cmp <("$TOOL" dump "$W/a.OPT") "$W/issue.txt" || tmux_fail "the piped load differs from the sample"
"$TOOL" dump "$W/a.OPT" - | "$TOOL" load - "$W/b.OPT" --quiet >"$W/out.txt" ||
  tmux_fail "dump | load - failed"
[ ! -s "$W/out.txt" ] || tmux_fail "load --quiet wrote: $(cat "$W/out.txt")"
"$TOOL" export-csv "$W/a.OPT" | "$TOOL" import-csv - "$W/c.OPT" --quiet ||
  tmux_fail "export-csv | import-csv - failed"
for copy in b c; do
  cmp <("$TOOL" dump "$W/$copy.OPT") "$W/issue.txt" || tmux_fail "$copy.OPT differs"
done

# --- No progress where standard error is not a terminal, however long the load.
FORECAST_DATA_PROGRESS_DELAY_MS=0 "$TOOL" load "$W/issue.txt" "$W/d.OPT" >"$W/out.txt" 2>"$W/err.txt" ||
  tmux_fail "load to d.OPT failed"
[ ! -s "$W/err.txt" ] || tmux_fail "progress written to a file: $(od -c "$W/err.txt" | head -3)"

# --- A progress line on a terminal, while the load waits on a FIFO held open.
mkfifo "$W/feed"
head -n 1000 "$W/issue.txt" >"$W/first.txt"
tail -n +1001 "$W/issue.txt" >"$W/rest.txt"
# The pane's program stays on after the tool ends: tmux 3.3 may drop what a program that has
# just ended wrote after a carriage return.
tmux_run_script "FORECAST_DATA_PROGRESS_DELAY_MS=0 $(printf '%q' "$TOOL") load $(printf '%q' "$W/feed") $(printf '%q' "$W/e.OPT")
echo \"ended with \$?\"
sleep 600"
exec 3>"$W/feed"
cat "$W/first.txt" >&3
tmux_wait_for_text "records so far"
tmux_picture | grep -Eq '^forecast-data load: [0-9,]+ records so far(, [0-9,]+ a second)?' ||
  { tmux_picture >&2; tmux_fail "the progress line is not what it should be"; }
cat "$W/rest.txt" >&3
exec 3>&-
tmux_wait_for_text "ended with "
tmux_has_text "ended with 0" || { tmux_picture >&2; tmux_fail "the load failed"; }
tmux_has_text "forecast-data load: $RECORDS records written to $W/e.OPT" ||
  { tmux_picture >&2; tmux_fail "no summary"; }
! tmux_has_text "so far" || { tmux_picture >&2; tmux_fail "the progress line was left standing"; }
tmux_end_session

# --- --quiet on a terminal: nothing at all, not even the summary.
"$TOOL" export-csv "$W/a.OPT" "$W/issue.csv"
tmux_run_script "FORECAST_DATA_PROGRESS_DELAY_MS=0 $(printf '%q' "$TOOL") import-csv --quiet $(printf '%q' "$W/issue.csv") $(printf '%q' "$W/f.OPT")
echo \"ended with \$?\"
sleep 600"
tmux_wait_for_text "ended with "
tmux_expect_equal "the pane after import-csv --quiet" "ended with 0" "$(tmux_picture | grep -v '^ *$')"
tmux_end_session
cmp <("$TOOL" dump "$W/f.OPT") "$W/issue.txt" || tmux_fail "f.OPT differs"
echo "PASS: data tool streams and progress"
