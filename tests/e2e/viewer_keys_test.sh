#!/usr/bin/env bash
# End-to-end tests of keys as the PC keyboard gives them, in tmux: Alt with a key (Esc and the
# key in one burst) ends a pause as one key and is ignored at the prompt, Ctrl-J is a control
# key the line editor ignores (not Enter), and under TERM=linux the console's own F1 to F5
# strings (from terminfo) are the function keys, with no stray letter left at the prompt.
# Under the Linux console's, xterm's and screen's types, Esc and a control byte or a whole key
# string in one burst (Shift-Tab as Esc Tab, Alt with a key as Esc and its string) is one
# extended key, which ends a pause and which the prompt ignores; an Esc whose next key comes
# later is still the Esc key.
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
  tmux_send_text "z"
  tmux_wait_for_text "7A"
  tmux_send_hex 1b
  tmux_wait_until "Esc alone" eval 'tmux_picture | grep -qx 1B'
  tmux_send_hex 09
  tmux_wait_for_text "09"
  rows=$(tmux_picture | grep -E '^[0-9A-F]{2}( [0-9A-F]{2})?$' | tr '\n' ,)
  tmux_expect_equal "TERM=$term: Esc pairs in one burst, then Esc and a later Tab" \
    "00 0F,00 98,00 0F,00 98,00 68,00 1C,7A,1B,09," "$rows"
  tmux_send_text "q"
  tmux_wait_for_exit
  tmux_expect_equal "key echo under TERM=$term" 0 "$(tmux_dead_status)"
done

echo "PASS: keys as the PC keyboard gives them"
