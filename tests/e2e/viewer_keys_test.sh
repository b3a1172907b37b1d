#!/usr/bin/env bash
# End-to-end tests of keys as the PC keyboard gives them, in tmux: Alt with a key (Esc and the
# key in one burst) ends a pause as one key and is ignored at the prompt, Ctrl-J is a control
# key the line editor ignores (not Enter), and under TERM=linux the console's own F1 to F5
# strings (from terminfo) are the function keys, with no stray letter left at the prompt.
# Under the Linux console's, xterm's and screen's types, Esc and a control byte or a whole key
# string in one burst (Shift-Tab as Esc Tab, Alt with a key as Esc and its string) is one
# extended key, which ends a pause and which the prompt ignores; an Esc whose next key comes
# later is still the Esc key. Esc Esc and Esc Enter in one burst keep Esc's meaning (the line
# cleared, then the second key); a burst that ends in Esc at a pause is discarded there whole;
# and Esc with a Ctrl key, Alt-Shift-Tab, the keypad's centre, a lone Esc O or Esc [ and NUL
# each end a pause.
source "$(dirname "${BASH_SOURCE[0]}")/viewer_lib.sh"
KEY_ECHO="$BUILD_DIR/test-programs/key_echo"
[ -x "$KEY_ECHO" ] || tmux_fail "$KEY_ECHO is not built"

# --- Alt-x at the first pause is one key; Alt-c at the prompt is ignored; Ctrl-J too.
new_issue alt_keys
run_viewer alt_keys
tmux_wait_for_text "PRESS ANY KEY TO CONTINUE"
tmux_send_keys M-x
tmux_wait_for_text "SPECIAL FREE OFFER"
tmux_send_text " "
tmux_wait_for_text "$PROMPT"
tmux_send_text "ab"
tmux_send_keys M-c
tmux_send_text "d"
tmux_send_keys Enter
tmux_wait_for_text " SYMBOL: ABD is NOT FOUND"
tmux_send_text "q"
tmux_send_keys C-j
tmux_send_text "x"
tmux_send_keys Enter
tmux_wait_for_text " SYMBOL: QX is NOT FOUND"
tmux_has_text " SYMBOL: Q is NOT FOUND" && tmux_fail "Ctrl-J was taken as Enter"
ask "!"
expect_clean_end alt_keys 0

# --- TERM=linux: F1 to F5 as the Linux console sends them, each one key, nothing left over.
tmux_run_script "stty -g >/dev/null; exec env TERM=linux $(printf %q "$KEY_ECHO")"
tmux_wait_for_text "press keys, q ends"
for letter in 41 42 43 44 45; do tmux_send_hex 1b 5b 5b "$letter"; done
tmux_send_text "z"
tmux_wait_for_text "7A"
rows=$(tmux_picture | grep -E '^[0-9A-F]{2}( [0-9A-F]{2})?$' | tr '\n' ,)
tmux_expect_equal "F1 to F5 under TERM=linux, then z" "00 3B,00 3C,00 3D,00 3E,00 3F,7A," "$rows"
tmux_send_text "q"
tmux_wait_for_exit
tmux_expect_equal "key echo under TERM=linux" 0 "$(tmux_dead_status)"

# --- Esc in a burst at the prompt. "abc" Esc Esc: the line cleared (twice); the letter after
# it is one beyond ASCII, which no Esc held for its delay can take as an Alt key.
new_issue esc_burst
run_viewer esc_burst
pass_opening_notices
tmux_send_hex 61 62 63 1b 1b
wait_for_prompt
tmux_send_hex c3 a4
tmux_send_keys Enter
tmux_wait_for_text " is NOT FOUND"
tmux_has_text " SYMBOL: Ä is NOT FOUND" ||
  tmux_fail "abc Esc Esc at the prompt: $(tmux_picture | grep 'NOT FOUND')"
# "abc" Esc Enter: the line cleared, then the empty line sent, which scrolls the picture by a
# row and asks again.
wait_for_prompt
answer_row() { tmux_picture | grep -n "SYMBOL: Ä is NOT FOUND" | cut -d: -f1; }
before=$(answer_row)
[ -n "$before" ] || tmux_fail "no answer row in view at the prompt"
tmux_send_hex 61 62 63 1b 0d
scrolled_at_prompt() { [ "$(answer_row)" = "$((before - 1))" ] && at_prompt; }
tmux_wait_until "the empty line to be sent" scrolled_at_prompt
ask "d"
tmux_wait_for_text " SYMBOL: D is NOT FOUND"
ask "!"
expect_clean_end esc_burst 0

# --- A burst that ends in Esc at the first pause ends that pause only: the Esc held for its
# delay (1 ms here, so it is decided long before the next key comes) is discarded with it,
# and the "z" after it ends the second pause instead of reaching the prompt.
new_issue esc_pause
run_viewer esc_pause ESCDELAY=1
tmux_wait_for_text "PRESS ANY KEY TO CONTINUE"
tmux_send_hex 20 1b
tmux_wait_for_text "SPECIAL FREE OFFER"
tmux_send_text "z"
wait_for_prompt
ask "qx"
tmux_wait_for_text " is NOT FOUND"
tmux_has_text " SYMBOL: QX is NOT FOUND" ||
  tmux_fail "a burst ending in Esc at a pause: $(tmux_picture | grep 'NOT FOUND')"
ask "!"
expect_clean_end esc_pause 0

# --- Keys that gave nothing before end a pause, two to a run; at the prompt the whole ones
# are ignored between "q" and "z". A lone Esc O or Esc [ is known only after the delay, so
# the first is seen to end its pause before the next is sent.
pause_pairs=("1b 01|00" "1b 5b 45|1b 1b 5b 5a" "1b 4f|1b 5b")
for index in "${!pause_pairs[@]}"; do
  name="pause_keys_$index"
  new_issue "$name"
  run_viewer "$name"
  tmux_wait_for_text "PRESS ANY KEY TO CONTINUE"
  # shellcheck disable=SC2086 # the hex bytes are words
  tmux_send_hex ${pause_pairs[index]%|*}
  tmux_wait_for_text "SPECIAL FREE OFFER"
  # shellcheck disable=SC2086
  tmux_send_hex ${pause_pairs[index]#*|}
  wait_for_prompt
  if ((index < 2)); then
    tmux_send_text "q"
    tmux_send_hex 1b 01
    tmux_send_hex 00
    tmux_send_hex 1b 5b 45
    tmux_send_hex 1b 1b 5b 5a
    tmux_send_text "z"
    tmux_send_keys Enter
    tmux_wait_for_text " is NOT FOUND"
    tmux_has_text " SYMBOL: QZ is NOT FOUND" ||
      tmux_fail "keys ignored at the prompt: $(tmux_picture | grep 'NOT FOUND')"
  fi
  ask "!"
  expect_clean_end "$name" 0
done

# The bytes of a terminfo key string of terminal type $1, as hexadecimal for tmux_send_hex.
key_hex() { tput -T "$1" "$2" | od -An -tx1; }

for term in linux xterm-256color screen; do
  # --- The viewer: Shift-Tab (Esc Tab) ends the first pause, Alt-Up (Esc Esc [ A) the second;
  # at the prompt both are ignored between "q1" and "z".
  name="esc_pairs_${term//-/_}"
  new_issue "$name"
  run_viewer "$name" "TERM=$term"
  tmux_wait_for_text "PRESS ANY KEY TO CONTINUE"
  tmux_send_hex 1b 09
  tmux_wait_for_text "SPECIAL FREE OFFER"
  tmux_send_hex 1b 1b 5b 41
  tmux_wait_for_text "$PROMPT"
  tmux_send_text "q1"
  tmux_send_hex 1b 09
  tmux_send_hex 1b 1b 5b 41
  tmux_send_text "z"
  tmux_send_keys Enter
  tmux_wait_for_text " is NOT FOUND"
  tmux_has_text " SYMBOL: Q1Z is NOT FOUND" ||
    tmux_fail "TERM=$term: Esc Tab and Esc Esc [ A at the prompt: $(tmux_picture | grep 'NOT FOUND')"
  ask "!"
  expect_clean_end "$name" 0

  # --- The key echo: each pair one extended key, in the built-in forms and in the terminal's
  # own (its Shift-Tab, and Esc before its Up); then Esc alone and, once it is read, Tab.
  tmux_run_script "stty -g >/dev/null; exec env TERM=$term $(printf %q "$KEY_ECHO")"
  tmux_wait_for_text "press keys, q ends"
  tmux_send_hex 1b 09
  tmux_send_hex 1b 1b 5b 41
  tmux_send_hex $(key_hex "$term" kcbt)
  tmux_send_hex 1b $(key_hex "$term" kcuu1)
  tmux_send_hex 1b $(key_hex "$term" kf1)
  tmux_send_hex 1b 0d
  tmux_send_hex 1b 01
  tmux_send_hex 00
  tmux_send_hex 1b 5b 45
  tmux_send_hex 1b 1b 5b 5a
  tmux_send_text "z"
  tmux_wait_for_text "7A"
  expected="00 0F,00 98,00 0F,00 98,00 68,1B,0D,00 1E,00 03,00 4C,00 A5,7A,"
  kb2=$(key_hex "$term" kb2)
  if [ -n "$kb2" ]; then
    # shellcheck disable=SC2086
    tmux_send_hex $kb2
    tmux_send_text "y"
    tmux_wait_for_text "79"
    expected+="00 4C,79,"
  fi
  tmux_send_hex 1b 4f
  tmux_wait_for_text "00 18"
  tmux_send_hex 1b 5b
  tmux_wait_for_text "00 1A"
  expected+="00 18,00 1A,"
  tmux_send_hex 1b
  tmux_wait_until "Esc alone" eval '[ "$(tmux_picture | grep -cx 1B)" = 2 ]'  # Esc Enter's too
  tmux_send_hex 09
  tmux_wait_for_text "09"
  rows=$(tmux_picture | grep -E '^[0-9A-F]{2}( [0-9A-F]{2})?$' | tr '\n' ,)
  tmux_expect_equal "TERM=$term: Esc pairs in one burst, then Esc and a later Tab" \
    "${expected}1B,09," "$rows"
  tmux_send_text "q"
  tmux_wait_for_exit
  tmux_expect_equal "key echo under TERM=$term" 0 "$(tmux_dead_status)"
done

echo "PASS: keys as the PC keyboard gives them"
