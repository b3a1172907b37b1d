#!/usr/bin/env bash
# End-to-end fault tests of the built viewer in tmux: every end of the run gives the terminal
# back in its modes of before with the cursor shown; outside programs named "Btrieve" that are
# broken, noisy or read their input leave the run going and the screen intact; a bad or
# missing terminal type, redirected standard streams and the C locale; a resize during a
# report; and a paste of 10,000 characters at the prompt. The data file is never changed.
source "$(dirname "${BASH_SOURCE[0]}")/viewer_lib.sh" || exit 1

# --- The reference pictures: the first prompt and the report, in the default setting.
new_issue reference
run_viewer reference
pass_opening_notices
tmux_capture "$W/first_prompt.txt"
ask abc
wait_for_prompt "$REPORT_ROW"
tmux_capture "$W/report.txt"
ask "!"
expect_clean_end reference 0

# --- Every end of the run: modes restored and the cursor shown (signals: viewer_signals_test).
# "!" alone, and a text holding "!" (looked up first, then only the stop).
for text in "!" " !"; do
  name="quit${#text}"
  new_issue "$name"
  run_viewer "$name"
  pass_opening_notices
  ask "$text"
  expect_clean_end "$name" 0
done
# Ctrl-C at each pause and at the prompt: "^C" and 255.
for where in 1 2 prompt; do
  name="break$where"
  new_issue "$name"
  run_viewer "$name"
  case "$where" in
    1) tmux_wait_for_text "PRESS ANY KEY TO CONTINUE" ;;
    2) pass_first_pause ;;
    prompt) pass_opening_notices ;;
  esac
  tmux_send_keys C-c
  expect_clean_end "$name" 255
  tmux_has_text "^C" || tmux_fail "$name: no ^C"
done
# A runtime error: the viewer runs in a background process group with SIGTTIN ignored, so
# its next read of the terminal fails (EIO) as if the keyboard had gone: runtime error 100.
new_issue runtime
PRELUDE="set -m; trap '' TTIN" run_viewer runtime
tmux_wait_for_text "PRESS ANY KEY TO CONTINUE"
tmux_send_text " "
expect_clean_end runtime 100
tmux_has_text "Runtime error 100 at " || tmux_fail "no runtime error line on the terminal"

# --- Outside programs named "Btrieve" in the folder: the run goes on, the first prompt is at
# the foot of the screen under any output of the program, and the report is drawn intact.

# The first prompt's picture with the lines read from standard input written above the
# prompt (as the viewer writes a program's output at the cursor, scrolling the screen).
picture_with_output() {
  local output lines
  output=$(cat)
  lines=$(printf '%s\n' "$output" | wc -l)
  tail -n +$((lines + 1)) "$W/first_prompt.txt" | head -n -2
  printf '%s\n' "$output"
  tail -n 2 "$W/first_prompt.txt"
}

btrieve_case() {  # btrieve_case NAME EXPECTED_PROMPT_PICTURE
  local name="$1" expected="$2"
  run_viewer "$name"
  pass_opening_notices
  tmux_capture "$W/$name.prompt"
  tmux_compare "$expected" "$W/$name.prompt"
  ask abc
  wait_for_prompt "$REPORT_ROW"
  tmux_capture "$W/$name.report"
  tmux_compare "$W/report.txt" "$W/$name.report"
  ask "!"
  expect_clean_end "$name" 0
}
new_issue btrieve_folder
mkdir "$W/btrieve_folder/Btrieve"
btrieve_case btrieve_folder "$W/first_prompt.txt"
new_issue btrieve_not_executable
printf '#!/bin/sh\necho should not run\n' >"$W/btrieve_not_executable/Btrieve"
chmod 644 "$W/btrieve_not_executable/Btrieve"
btrieve_case btrieve_not_executable "$W/first_prompt.txt"
new_issue btrieve_fails
script btrieve_fails 'echo "Btrieve: no room to load" >&2; exit 7'
echo "Btrieve: no room to load" | picture_with_output >"$W/btrieve_fails.want"
btrieve_case btrieve_fails "$W/btrieve_fails.want"
new_issue btrieve_noisy
script btrieve_noisy 'i=0; while [ $i -lt 20000 ]; do echo "line $i of a long output"; i=$((i + 1)); done'
for ((i = 19977; i < 20000; i++)); do echo "line $i of a long output"; done |
  picture_with_output >"$W/btrieve_noisy.want"
btrieve_case btrieve_noisy "$W/btrieve_noisy.want"
new_issue btrieve_reads
script btrieve_reads 'if read -r line; then echo "read [$line]"; else echo "input ended"; fi'
echo "input ended" | picture_with_output >"$W/btrieve_reads.want"
btrieve_case btrieve_reads "$W/btrieve_reads.want"
# One whose output holds terminal controls: they are shown as the glyphs of their codes (the
# escape as an arrow) and drive nothing; the bell only beeps.
new_issue btrieve_escapes
script btrieve_escapes 'printf "\\033[2J\\033]2;taken\\007\\033[31mred\\n"'
printf '\xe2\x86\x90[2J\xe2\x86\x90]2;taken\xe2\x86\x90[31mred\n' | picture_with_output >"$W/btrieve_escapes.want"
default_title=$(tmux_format "#{pane_title}")  # that of a pane no program has named
btrieve_case btrieve_escapes "$W/btrieve_escapes.want"
tmux_expect_equal "btrieve_escapes: the pane's title" "$default_title" "$(tmux_format '#{pane_title}')"
# One that writes to the terminal itself: the whole picture is drawn again after it.
new_issue btrieve_tty
script btrieve_tty 'echo "written past the viewer" >/dev/tty'
btrieve_case btrieve_tty "$W/first_prompt.txt"

# --- Terminal types that cannot serve (none, unknown, dumb, and one that cannot place its
# cursor although it has strings to set the terminal up, which curses buffers): runtime error
# 102 on standard error, not one byte written to the terminal, the folder untouched.
mkdir -p "$W/terminfo"
printf '%s\n' 'velt-nocup|a terminal that cannot place its cursor,' \
  '	am, cols#80, lines#25, bel=^G, cr=\r, cud1=\n, ind=\n,' \
  '	smcup=\E[?1049h, rmcup=\E[?1049l, sgr0=\E[m, csr=\E[%i%p1%d;%p2%dr, rmkx=\E[?1l,' \
  >"$W/nocup.src"
tic -o "$W/terminfo" "$W/nocup.src" || tmux_fail "tic could not compile a terminal description"
for case in unset unknown dumb nocup; do
  new_issue "term_$case"
  case "$case" in
    unset) settings=(-u TERM) ;;
    unknown) settings=(TERM=velt-no-such-terminal) ;;
    dumb) settings=(TERM=dumb) ;;
    nocup) settings=("TERMINFO=$W/terminfo" TERM=velt-nocup) ;;
  esac
  PRELUDE="echo ready; read -r" run_viewer "term_$case" "${settings[@]}"
  tmux_wait_for_text "ready"
  tmux_record_start "$W/term_$case.raw"
  tmux_send_keys Enter
  expect_clean_end "term_$case" 102
  tmux_record_stop "$W/term_$case.raw"
  grep -qxF "Runtime error 102 at terminal open." "$W/term_$case.err" ||
    tmux_fail "TERM $case: no runtime error 102 line: $(cat "$W/term_$case.err")"
  if LC_ALL=C grep -q $'\x1b' "$W/term_$case.raw"; then
    tmux_fail "TERM $case: escape codes written: $(od -c "$W/term_$case.raw" | head)"
  fi
done

# --- Standard output to a file and standard input from a pipe: the screen is the terminal,
# the file stays empty, and the piped bytes (which would quit at once) are never keys.
new_issue streams
VIEWER_IO=">'$W/streams.out' < <(printf '  !\\r!\\r'; exec sleep 1000)" run_viewer streams
pass_opening_notices
ask abc
wait_for_prompt "$REPORT_ROW"
tmux_capture "$W/streams.report"
tmux_compare "$W/report.txt" "$W/streams.report"
ask "!"
expect_clean_end streams 0
[ ! -s "$W/streams.out" ] || tmux_fail "standard output was written: $(head -c 200 "$W/streams.out")"

# --- The C locale: the same pictures.
new_issue clocale
run_viewer clocale LC_ALL=C LANG=C LC_CTYPE=C
pass_opening_notices
tmux_capture "$W/clocale.prompt"
tmux_compare "$W/first_prompt.txt" "$W/clocale.prompt"
ask abc
wait_for_prompt "$REPORT_ROW"
tmux_capture "$W/clocale.report"
tmux_compare "$W/report.txt" "$W/clocale.report"
ask "!"
expect_clean_end clocale 0

# --- A resize to 40 x 10 during a report, and back: the report's picture again.
new_issue resize
run_viewer resize
pass_opening_notices
ask abc
wait_for_prompt "$REPORT_ROW"
tmux_cmd resize-window -t "$TMUX_TARGET" -x 40 -y 10
tmux_wait_until "the small window's notice" bash -c \
  "tmux -L '$TMUX_SOCKET' capture-pane -p -t '$TMUX_TARGET' | grep -q 'Please make'"
tmux_cmd resize-window -t "$TMUX_TARGET" -x 80 -y 25
tmux_wait_until "the notice to go" bash -c \
  "! tmux -L '$TMUX_SOCKET' capture-pane -p -t '$TMUX_TARGET' | grep -q 'Please make'"
wait_for_prompt "$REPORT_ROW"
tmux_capture "$W/resize.report"
tmux_compare "$W/report.txt" "$W/resize.report"
ask "!"
expect_clean_end resize 0

# --- A paste of 10,000 characters at the prompt keeps the first 126, and Enter looks them up.
new_issue paste
run_viewer paste
pass_opening_notices
pasted=$(for ((i = 0; i < 1000; i++)); do printf '%s' "ZYXWVUTSRQ"; done)
first=$(printf 'ZYXWVUTSRQ%.0s' {1..13} | head -c 126)
tmux_cmd set-buffer -b velt-paste -- "$pasted"
tmux_cmd paste-buffer -p -d -b velt-paste -t "$TMUX_TARGET"
# The prompt (45 characters) and 126 typed fill the last three rows: 80, 80 and 11.
expected_echo="$PROMPT $first"
tmux_wait_until "the pasted line to be echoed" bash -c \
  "[ \"\$(tmux -L '$TMUX_SOCKET' capture-pane -p -N -t '$TMUX_TARGET' | tail -n 3 | tr -d '\n' | sed 's/ *\$//')\" = '$expected_echo' ]"
tmux_send_keys Enter
tmux_wait_for_text " 6,000 stock data base and try again."
shown=$(full_rows | sed -n '4,6p' | tr -d '\n' | sed 's/ *$//')
tmux_expect_equal "the not-found line of the paste" \
  " SYMBOL: $first is NOT FOUND in this OPTIONABLE STOCKS data base." "$shown"
ask "!"
expect_clean_end paste 0

echo "PASS: viewer faults end to end"
