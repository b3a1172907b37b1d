#!/usr/bin/env bash
# End-to-end tests of signals and outside programs in tmux. Every signal whose default action
# ends a process ends the viewer at the prompt with 128 + N, the terminal's modes back and
# the last picture in view. While an outside program runs ("Btrieve" after the notices,
# "Butil -stop" after "!"), an end signal or a hang-up ends the viewer and the whole run, a
# program that stops itself is ended and the viewer goes on, and the break belongs to the
# program: typed or sent, it never ends the viewer, and after the run it is the break again.
source "$(dirname "${BASH_SOURCE[0]}")/viewer_lib.sh" || exit 1

EQUILIBRIUM="The forecasts are equilibrium prices"
FAREWELL="Thank you for using Veltrocaster(tm)."

# expect_last_picture NAME PICTURE CODE: the pane shows PICTURE, whose cursor stands at the
# end of its last row, with "exit CODE" written there and the rows scrolled up by one.
expect_last_picture() {
  {
    tail -n +2 "$2" | head -n -1
    printf '%s exit %s\n\n' "$(tail -n 1 "$2")" "$3"
  } >"$W/$1.want"
  tmux_capture "$W/$1.got"
  tmux_compare "$W/$1.want" "$W/$1.got"
}

# Neither running nor stopped: gone, or a zombie its new parent has not reaped yet.
process_ended() {
  local state
  state=$(sed -n 's/^.*) \(.\).*$/\1/p' "/proc/$1/stat" 2>/dev/null) || return 0
  [ -z "$state" ] || [ "$state" = Z ] || [ "$state" = X ]
}
# expect_ended WHAT PIDFILE: the process named in PIDFILE ends.
expect_ended() {
  local pid
  pid=$(cat "$2")
  [ -n "$pid" ] || tmux_fail "$1: no process id in $2"
  tmux_wait_until "$1 (process $pid) to end" process_ended "$pid"
}

# A program body that writes its own id and that of a process it starts in the background
# to W/NAME.child and W/NAME.grandchild (the last written: wait for it), then runs REST.
with_ids() {  # with_ids NAME REST
  printf '%s\n' "echo \$\$ >'$W/$1.child'" "sleep 1000 &" "echo \$! >'$W/$1.grandchild'" "$2"
}

# The reference picture: the first prompt.
new_issue reference
run_viewer reference
pass_opening_notices
tmux_capture "$W/first_prompt.txt"
ask "!"
expect_clean_end reference 0

# --- Every signal whose default action ends a process, at the prompt: 128 + N, the modes
# restored, the cursor shown, the normal screen with the last picture on it.
end_signals=()
for name in HUP QUIT TERM USR1 USR2 ALRM VTALRM PROF IO PWR XCPU SYS TRAP STKFLT; do
  end_signals+=("$(kill -l "$name")")
done
for ((number = $(kill -l RTMIN); number <= $(kill -l RTMAX); number++)); do
  end_signals+=("$number")
done
for number in "${end_signals[@]}"; do
  name="prompt_sig$number"
  new_issue "$name"
  run_viewer "$name"
  pass_opening_notices
  kill -n "$number" "$(cat "$W/$name.pid")"
  expect_clean_end "$name" $((128 + number))
  expect_last_picture "$name" "$W/first_prompt.txt" $((128 + number))
done

# --- An end signal while "Btrieve" runs: the viewer ends with 128 + N, the terminal given
# back with the last notice in view, and the program and what it started are ended, also
# when it ignores SIGTERM (SIGKILL after the grace).
for row in "TERM sleeps" "HUP sleeps" "QUIT sleeps" "USR1 sleeps" "RTMIN sleeps" \
  "TERM ignores" "HUP ignores"; do
  read -r signal kind <<<"$row"
  name="run_${signal}_$kind"
  number=$(kill -l "$signal")
  new_issue "$name"
  case "$kind" in
    sleeps) script "$name" "$(with_ids "$name" "exec sleep 1000")" ;;
    ignores) script "$name" "trap '' TERM
$(with_ids "$name" "while :; do sleep 1; done")" ;;
  esac
  run_viewer "$name"
  pass_first_pause
  tmux_send_text " "
  tmux_wait_for_file "$W/$name.grandchild"
  kill -n "$number" "$(cat "$W/$name.pid")"
  expect_clean_end "$name" $((128 + number))
  tmux_has_text "$EQUILIBRIUM" || tmux_fail "$name: the last notice is not in view"
  expect_ended "$name: the program" "$W/$name.child"
  expect_ended "$name: what the program started" "$W/$name.grandchild"
done

# The terminal hangs up (the pane is closed) while "Btrieve" holds its foreground, under a
# shell that ignores SIGHUP and so passes nothing on: the viewer ends as on SIGHUP, 129.
name=run_hangup
new_issue "$name"
script "$name" "$(with_ids "$name" "exec sleep 1000")"
tmux_run_script "cd '$W/$name' || exit 99
trap '' HUP
$(printf %q "$VIEWER") 2>'$W/$name.err' &
wait \$!
echo \$? >'$W/$name.status'"
pass_first_pause
tmux_send_text " "
tmux_wait_for_file "$W/$name.grandchild"
tmux_cmd kill-pane -t "$TMUX_TARGET"
tmux_wait_for_file "$W/$name.status"
tmux_expect_equal "$name: exit status" 129 "$(cat "$W/$name.status")"
expect_ended "$name: the program" "$W/$name.child"
expect_ended "$name: what the program started" "$W/$name.grandchild"

# --- A program that stops itself is ended and the viewer goes on: "Btrieve" to the prompt
# (what it wrote above it), "Butil -stop" to the farewell and exit 0.
name=stops_btrieve
new_issue "$name"
script "$name" "echo \$\$ >'$W/$name.child'; echo 'Btrieve stops'; kill -STOP \$\$"
run_viewer "$name"
pass_opening_notices
tmux_has_text "Btrieve stops" || tmux_fail "$name: the program's output is not shown"
expect_ended "$name: the program" "$W/$name.child"
ask "!"
expect_clean_end "$name" 0
name=stops_butil
new_issue "$name"
script "$name" "echo \$\$ >'$W/$name.child'; kill -STOP \$\$" Butil
run_viewer "$name"
pass_opening_notices
ask "!"
expect_clean_end "$name" 0
tmux_has_text "$FAREWELL" || tmux_fail "$name: no farewell"
expect_ended "$name: the program" "$W/$name.child"

# --- The break during a run belongs to the program. Ctrl-C typed or SIGINT sent to the
# viewer while "Btrieve" runs ends it (or it does what it wants with the break), and the
# viewer goes on to the prompt; a Ctrl-C typed there is the break again: "^C" and 255.
for row in "typed sleeps" "sent sleeps" "typed traps"; do
  read -r how kind <<<"$row"
  name="break_${how}_$kind"
  new_issue "$name"
  case "$kind" in
    sleeps) script "$name" "echo \$\$ >'$W/$name.child'; exec sleep 1000" ;;
    traps) script "$name" "trap 'echo Btrieve took the break; exit 0' INT
echo \$\$ >'$W/$name.child'
while :; do sleep 1; done" ;;
  esac
  run_viewer "$name"
  pass_first_pause
  tmux_send_text " "
  tmux_wait_for_file "$W/$name.child"
  case "$how" in
    typed) tmux_send_keys C-c ;;
    sent) kill -s INT "$(cat "$W/$name.pid")" ;;
  esac
  wait_for_prompt
  expect_ended "$name: the program" "$W/$name.child"
  if [ "$kind" = traps ]; then
    tmux_has_text "Btrieve took the break" || tmux_fail "$name: the program's output is not shown"
  fi
  tmux_has_text "^C" && tmux_fail "$name: the viewer took the break"
  tmux_send_keys C-c
  expect_clean_end "$name" 255
  tmux_has_text "^C" || tmux_fail "$name: no ^C after the run"
done
# Ctrl-C while "Butil -stop" runs after "!": the Stop is done, the farewell is in view, 0.
for how in typed sent; do
  name="break_${how}_butil"
  new_issue "$name"
  script "$name" "echo \$\$ >'$W/$name.child'; exec sleep 1000" Butil
  run_viewer "$name"
  pass_opening_notices
  ask "!"
  tmux_wait_for_file "$W/$name.child"
  case "$how" in
    typed) tmux_send_keys C-c ;;
    sent) kill -s INT "$(cat "$W/$name.pid")" ;;
  esac
  expect_clean_end "$name" 0
  tmux_has_text "$FAREWELL" || tmux_fail "$name: no farewell"
  tmux_has_text "^C" && tmux_fail "$name: the viewer took the break"
  expect_ended "$name: the program" "$W/$name.child"
done

echo "PASS: viewer signals end to end"
