#!/usr/bin/env bash
# End-to-end tests of the terminal display, driving build/test-programs/key_echo in tmux:
# typed keys and their codes, glyphs, Ctrl-C, terminal modes and the last picture after the
# end, the C locale, a bad or missing terminal, termination signals and a too-small window.
source "$(dirname "${BASH_SOURCE[0]}")/tmux_lib.sh"

BUILD_DIR=${VELT_BUILD_DIR:?VELT_BUILD_DIR must name the build folder}
SOURCE_DIR=${VELT_SOURCE_DIR:?VELT_SOURCE_DIR must name the source folder}
KEY_ECHO="$BUILD_DIR/test-programs/key_echo"
GOLDEN="$SOURCE_DIR/tests/e2e/golden"
W="$TMUX_WORK"
[ -x "$KEY_ECHO" ] || tmux_fail "$KEY_ECHO is not built"

TITLE="Key echo ── press keys, q ends"

# run_wrapped NAME [NAME=VALUE]...: runs key_echo with the given variables in a pane, between
# two "stty -g" of the pane's terminal; its process id goes to $W/NAME.pid, its standard error
# to $W/NAME.err. When it ends, "exit N" is written where it left the cursor, and the pane
# stays open so that its picture can be looked at.
run_wrapped() {
  local name="$1"
  shift
  local assignments=""
  (($#)) && assignments=$(printf ' %q' "$@")
  tmux_run_script "ulimit -c 0
stty -g >'$W/$name.before'
env$assignments $(printf %q "$KEY_ECHO") 2>'$W/$name.err' &
echo \$! >'$W/$name.pid'
wait \$!
echo \"exit \$?\"
stty -g >'$W/$name.after'
exec sleep 1000"
  tmux_wait_for_file "$W/$name.pid"
}

expect_modes_restored() {
  tmux_wait_for_file "$W/$1.after"
  if ! cmp -s "$W/$1.before" "$W/$1.after"; then
    echo "before: $(cat "$W/$1.before")" >&2
    echo "after:  $(cat "$W/$1.after")" >&2
    tmux_fail "$1: terminal modes not restored"
  fi
}

expect_normal_screen() {
  tmux_expect_equal "$1: alternate screen" 0 "$(tmux_format '#{alternate_on}')"
}

# --- Keys: UTF-8, cursor and function keys, Backspace and the control keys, then Ctrl-C.
# The last picture must stay in view with "exit 255" on the row right after it.
run_wrapped keys
tmux_wait_for_text "$TITLE"
tmux_send_hex c3 a4  # a umlaut
tmux_wait_for_text "84"
tmux_send_keys Up F1 BSpace
tmux_wait_for_text "08"
tmux_send_keys Down Left Right Home End PPage NPage IC DC F10 F11 F12
tmux_wait_for_text "00 86"
tmux_send_keys Tab Enter C-j C-a C-d C-f C-s C-z Escape
tmux_wait_for_text "1B"
tmux_send_hex e2 94 80 e2 82 ac 21  # a box line, a euro sign (no code page 437 form), "!"
tmux_wait_for_text "21"
# One echoed key costs a few bytes of output, not a redraw.
tmux_record_start "$W/keys.raw"
tmux_send_text "z"
tmux_wait_for_text "7A"
tmux_record_stop "$W/keys.raw"
bytes=$(wc -c <"$W/keys.raw")
((bytes > 0 && bytes <= 40)) || tmux_fail "one echoed key took $bytes bytes of output"
tmux_send_keys C-c
tmux_wait_for_text "exit 255"
tmux_capture "$W/keys.txt"
tmux_compare "$GOLDEN/terminal_keys.txt" "$W/keys.txt"
tmux_expect_equal "cursor after the end" "0 $(($(grep -n '^exit 255$' "$W/keys.txt" | cut -d: -f1)))" \
  "$(tmux_cursor)"
expect_modes_restored keys
expect_normal_screen keys

# --- The glyphs at the edges of printable ASCII, 7Fh among them (a house, not a DEL byte),
# each in its own cell: the mark after them stays in its column.
tmux_run "$KEY_ECHO"
tmux_wait_for_text "$TITLE"
tmux_send_text "g"
tmux_wait_for_text ":G"
glyph_row=$(tmux_picture | grep -F "G:")
tmux_expect_equal "glyphs 1Fh, 20h, 7Eh, 7Fh and 80h" "G:▼ ~⌂Ç:G" "$glyph_row"
tmux_send_text "q"
tmux_wait_for_exit

# --- "q" ends with exit code 0, seen as the pane's own status.
tmux_run "$KEY_ECHO"
tmux_wait_for_text "$TITLE"
tmux_send_text "q"
tmux_wait_for_exit
tmux_expect_equal "exit status after q" 0 "$(tmux_dead_status)"

# --- Ctrl-C as the pane's own status: 255.
tmux_run "$KEY_ECHO"
tmux_wait_for_text "$TITLE"
tmux_send_keys C-c
tmux_wait_for_exit
tmux_expect_equal "exit status after Ctrl-C" 255 "$(tmux_dead_status)"

# --- The C locale (as in CI): the display switches to C.UTF-8 and draws the same glyphs.
run_wrapped clocale LC_ALL=C LANG=C LC_CTYPE=C
tmux_wait_for_text "$TITLE"
tmux_send_hex c3 a4
tmux_wait_for_text "84"
tmux_send_text "q"
tmux_wait_for_text "exit 0"
tmux_capture "$W/clocale.txt"
tmux_compare "$GOLDEN/terminal_c_locale.txt" "$W/clocale.txt"
expect_modes_restored clocale

# --- A terminal type that terminfo does not know, and no TERM at all: runtime error 102 on
# standard error, and not one byte written to the terminal.
for case in unknown unset; do
  if [ "$case" = unknown ]; then
    run_env="TERM=velt-no-such-terminal"
  else
    run_env="-u TERM"
  fi
  tmux_run_script "echo ready; read -r
env $run_env $(printf %q "$KEY_ECHO") 2>'$W/$case.err'
echo \"exit \$?\"
exec sleep 1000"
  tmux_wait_for_text "ready"
  tmux_record_start "$W/$case.raw"
  tmux_send_keys Enter
  tmux_wait_for_text "exit 102"
  tmux_record_stop "$W/$case.raw"
  grep -qxF "Runtime error 102 at terminal open." "$W/$case.err" ||
    tmux_fail "TERM $case: no runtime error 102 line on standard error: $(cat "$W/$case.err")"
  if LC_ALL=C grep -q $'\x1b' "$W/$case.raw"; then
    tmux_fail "TERM $case: escape codes written: $(od -c "$W/$case.raw" | head)"
  fi
  expect_normal_screen "TERM $case"
done

# --- No terminal at all (no controlling terminal): the same error.
status=0
setsid -w "$KEY_ECHO" </dev/null >"$W/notty.out" 2>"$W/notty.err" || status=$?
tmux_expect_equal "exit status without a terminal" 102 "$status"
grep -qxF "Runtime error 102 at terminal open." "$W/notty.err" ||
  tmux_fail "no terminal: no runtime error 102 line: $(cat "$W/notty.err")"
[ ! -s "$W/notty.out" ] || tmux_fail "no terminal: standard output written"

# --- Termination signals end the program through the exit hooks: modes restored, the last
# picture in view, exit code 128 + the signal. SIGINT is the break.
for signal in TERM HUP QUIT INT; do
  run_wrapped "sig$signal"
  tmux_wait_for_text "$TITLE"
  tmux_send_text "a"
  tmux_wait_for_text "61"
  kill -s "$signal" "$(cat "$W/sig$signal.pid")"
  case "$signal" in
    TERM) expected=143 ;;
    HUP) expected=129 ;;
    QUIT) expected=131 ;;
    INT) expected=255 ;;
  esac
  tmux_wait_for_text "exit $expected"
  expect_modes_restored "sig$signal"
  expect_normal_screen "sig$signal"
  tmux_has_text "$TITLE" || tmux_fail "SIG$signal: the last picture is gone"
  if [ "$signal" = INT ]; then
    tmux_has_text "^C" || tmux_fail "SIGINT: no ^C"
  fi
done

# --- Fatal signals, sent from outside or raised by the program itself ("k" aborts, "s" raises
# SIGSEGV): the handler gives the terminal back (modes, normal screen, cursor shown) and the
# signal ends the program as it would have, exit code 128 + the signal.
for signal in BUS SEGV FPE ILL ABRT key-k key-s; do
  run_wrapped "fatal$signal"
  tmux_wait_for_text "$TITLE"
  tmux_send_text "a"
  tmux_wait_for_text "61"
  case "$signal" in
    key-k) tmux_send_text "k" && expected=$((128 + $(kill -l ABRT))) ;;
    key-s) tmux_send_text "s" && expected=$((128 + $(kill -l SEGV))) ;;
    *)
      kill -s "$signal" "$(cat "$W/fatal$signal.pid")"
      expected=$((128 + $(kill -l "$signal")))
      ;;
  esac
  tmux_wait_for_text "exit $expected"
  expect_modes_restored "fatal$signal"
  expect_normal_screen "fatal$signal"
  tmux_expect_equal "fatal$signal: cursor shown" 1 "$(tmux_format '#{cursor_flag}')"
done

# --- Handing the terminal over to a child program: the child gets the modes of before (the
# line is echoed as typed), sees the last picture, and after it the whole picture comes back.
run_wrapped handover "KEY_ECHO_CHILD=stty -g </dev/tty >'$W/child.modes'; echo child-ran; read -r line </dev/tty"
tmux_wait_for_text "$TITLE"
tmux_send_text "h"
tmux_wait_for_text "child-ran"
tmux_has_text "$TITLE" || tmux_fail "hand-over: the last picture is not in view for the child"
tmux_send_text "typed"
tmux_wait_for_text "typed"  # echoed by the terminal itself: cooked mode
tmux_send_keys Enter
tmux_wait_until "the picture to come back" bash -c "! tmux -L '$TMUX_SOCKET' capture-pane -p -t '$TMUX_TARGET' | grep -q child-ran"
cmp -s "$W/handover.before" "$W/child.modes" || tmux_fail "hand-over: the child got other modes"
tmux_send_text "q"
tmux_wait_for_text "exit 0"
tmux_capture "$W/handover.txt"
tmux_compare "$GOLDEN/terminal_handover.txt" "$W/handover.txt"
expect_modes_restored handover

# --- An end signal while a child program runs, after the child changed the terminal's modes
# (no echo, no line editing): the program ends with 128 + 15 once the child is done, and
# its close puts back the modes of before it started, whatever the child left.
run_wrapped handover_end "KEY_ECHO_CHILD=stty -echo -icanon </dev/tty; kill -TERM \$PPID; echo child-ran"
tmux_wait_for_text "$TITLE"
tmux_send_text "h"
tmux_wait_for_text "exit 143"
expect_modes_restored handover_end

# --- A window smaller than 80 x 25 shows what fits and a notice; back at full size the whole
# picture is drawn again.
run_wrapped resize
tmux_wait_for_text "$TITLE"
tmux_send_text "a"
tmux_wait_for_text "61"
tmux_cmd resize-window -t "$TMUX_TARGET" -x 60 -y 20
tmux_wait_for_text "Please make the terminal at least 80 columns"
tmux_has_text "Key echo ── press keys" || tmux_fail "small window: the grid's first row is gone"
tmux_send_text "b"
tmux_wait_for_text "62"
tmux_cmd resize-window -t "$TMUX_TARGET" -x 80 -y 25
tmux_wait_until "the notice to go" bash -c "! tmux -L '$TMUX_SOCKET' capture-pane -p -t '$TMUX_TARGET' | grep -q 'Please make'"
tmux_send_text "q"
tmux_wait_for_text "exit 0"
tmux_capture "$W/resize.txt"
tmux_compare "$GOLDEN/terminal_resize.txt" "$W/resize.txt"
expect_modes_restored resize

echo "terminal tests passed"
