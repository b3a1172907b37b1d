# Shared helpers for the end-to-end tests of the built viewer in tmux, on top of tmux_lib.sh:
# a folder per case holding the issue's data file, the viewer run between two
# "stty -g" of the pane's terminal, the check of a clean end (status, modes, cursor, normal
# screen, folder untouched), the way through the notices to the prompt, the wait for a prompt's
# whole picture, and outside programs.
source "$(dirname "${BASH_SOURCE[0]}")/tmux_lib.sh" || exit 1

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BUILD_DIR=${VELT_BUILD_DIR:?VELT_BUILD_DIR must name the build folder}
VIEWER="$BUILD_DIR/veltrocaster"
DATA_TOOL="$BUILD_DIR/forecast-data"
W="$TMUX_WORK"
[ -x "$VIEWER" ] || tmux_fail "no viewer at $VIEWER"

PROMPT=" PLEASE ENTER TICKER SYMBOL, (OR ! TO QUIT):"
REPORT_ROW="STOCK TICKER SYMBOL: ABC      DATE OF FORECAST (YYMMDD): 930326"

# new_issue NAME: a folder W/NAME holding the issue's data file, made by the data tool.
new_issue() {
  mkdir -p "$W/$1"
  "$DATA_TOOL" load "$HERE/viewer_issue.txt" "$W/$1/#_930329.OPT" >/dev/null ||
    tmux_fail "the data tool did not load the issue"
}

# The state of a folder: names, types, modes, sizes, modification times, and file sums.
folder_state() {
  (cd "$1" && find . -mindepth 1 -printf '%p %y %m %s %T@\n' | sort &&
    find . -mindepth 1 -type f -exec sha256sum {} + | sort -k 2)
}

# run_viewer NAME [NAME=VALUE | -u NAME]...: runs the viewer in W/NAME between two "stty -g" of
# the pane's terminal; its process id goes to W/NAME.pid, its standard error to W/NAME.err.
# When it ends, "exit N" is written where it left the cursor, and the pane stays open.
# PRELUDE, when set, is bash run in the pane's script just before the viewer starts; VIEWER_IO,
# redirections of the viewer's own standard streams (its input is /dev/null unless given).
run_viewer() {
  local name="$1"
  shift
  local assignments=""
  (($#)) && assignments=$(printf ' %q' "$@")
  folder_state "$W/$name" >"$W/$name.state"
  tmux_run_script "cd '$W/$name' || exit 99
stty -g >'$W/$name.before'
${PRELUDE:-}
env$assignments $(printf %q "$VIEWER") 2>'$W/$name.err' ${VIEWER_IO:-} &
echo \$! >'$W/$name.pid'
wait \$!
echo \"exit \$?\"
stty -g >'$W/$name.after'
exec sleep 1000"
  [ -n "${PRELUDE:-}" ] || tmux_wait_for_file "$W/$name.pid"
}

# expect_clean_end NAME CODE: the run ended with CODE, the terminal's modes are those of
# before, the cursor is shown, the normal screen is back, and the folder is as it was.
expect_clean_end() {
  local name="$1" code="$2"
  tmux_wait_for_text "exit $code"
  tmux_wait_for_file "$W/$name.after"
  if ! cmp -s "$W/$name.before" "$W/$name.after"; then
    echo "before: $(cat "$W/$name.before")" >&2
    echo "after:  $(cat "$W/$name.after")" >&2
    tmux_fail "$name: terminal modes not restored"
  fi
  tmux_expect_equal "$name: cursor shown" 1 "$(tmux_format '#{cursor_flag}')"
  tmux_expect_equal "$name: alternate screen" 0 "$(tmux_format '#{alternate_on}')"
  folder_state "$W/$name" | cmp -s - "$W/$name.state" || tmux_fail "$name: the folder changed"
}

# at_prompt [TEXT]: a picture that ends on the prompt is in view whole (with TEXT in it, when
# given): the prompt alone on the last row and the cursor after it. A picture may reach the
# pane in pieces, top row first, and the cursor is placed last, so a text seen is not yet a
# picture drawn.
at_prompt() {
  if [ -n "${1:-}" ]; then tmux_has_text "$1" || return 1; fi
  [ "$(tmux_picture | sed -n "${TMUX_ROWS}p")" = "$PROMPT" ] &&
    [ "$(tmux_cursor)" = "$((${#PROMPT} + 1)) $((TMUX_ROWS - 1))" ]
}
# wait_for_prompt [TEXT]: waits until at_prompt holds.
wait_for_prompt() { tmux_wait_until "the prompt's picture${1:+ with \"$1\"}" at_prompt "$@"; }

pass_first_pause() {
  tmux_wait_for_text "PRESS ANY KEY TO CONTINUE"
  tmux_send_text " "
  tmux_wait_for_text "SPECIAL FREE OFFER"
}
pass_opening_notices() {
  pass_first_pause
  tmux_send_text " "
  wait_for_prompt
}
ask() {
  tmux_send_text "$1"
  tmux_send_keys Enter
}
# The visible pane with its rows' trailing blanks kept, each row 80 characters or fewer.
full_rows() { tmux_cmd capture-pane -p -N -t "$TMUX_TARGET"; }
script() {  # script NAME BODY [PROGRAM]: an executable script PROGRAM (Btrieve) in W/NAME
  local program="${3:-Btrieve}"
  printf '#!/bin/sh\n%s\n' "$2" >"$W/$1/$program"
  chmod 755 "$W/$1/$program"
}
