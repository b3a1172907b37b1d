# Shared helpers for the end-to-end tests that drive a program in a detached tmux server.
# Source it from a *_test.sh script: it starts a private server (its own socket and config, a
# fixed window size), runs commands in a pane, sends keys, waits for text with a deadline,
# captures and compares pictures, records the pane's output, reads exit statuses, and removes
# the server and its socket file on exit.
# Names of data files such as "#_930329.OPT" must stay quoted: a # starts a shell comment.

set -u

# Seconds a wait may take before the test fails: only a safety net, so generous enough for a
# machine with every core busy.
TMUX_DEADLINE=${TMUX_DEADLINE:-60}
# Window size of every session.
TMUX_COLUMNS=${TMUX_COLUMNS:-80}
TMUX_ROWS=${TMUX_ROWS:-25}

TMUX_WORK=$(mktemp -d "${TMPDIR:-/tmp}/velt-e2e.XXXXXX")
TMUX_SOCKET="velt-e2e-$$-${RANDOM}"
TMUX_TARGET=""
TMUX_SESSIONS=0

# The server's socket file, once a session has started it: tmux leaves the file behind when
# its server ends, so the cleanup removes it (this test's own, by its path).
TMUX_SOCKET_PATH=""

tmux_cleanup() {
  tmux -L "$TMUX_SOCKET" kill-server >/dev/null 2>&1
  if [ -n "$TMUX_SOCKET_PATH" ] && [ -S "$TMUX_SOCKET_PATH" ]; then rm -f -- "$TMUX_SOCKET_PATH"; fi
  rm -rf "$TMUX_WORK"
}
trap tmux_cleanup EXIT

tmux_fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The terminal type inside the panes: tmux-256color when terminfo knows it, else screen.
if infocmp tmux-256color >/dev/null 2>&1; then
  TMUX_PANE_TERM=tmux-256color
else
  TMUX_PANE_TERM=screen
fi

cat >"$TMUX_WORK/tmux.conf" <<EOF
set -g remain-on-exit on
set -g escape-time 0
set -g default-terminal $TMUX_PANE_TERM
set -g status off
set -g history-limit 100
set -g default-size ${TMUX_COLUMNS}x${TMUX_ROWS}
EOF

tmux_cmd() {
  tmux -L "$TMUX_SOCKET" -f "$TMUX_WORK/tmux.conf" "$@"
}

# tmux_run [NAME=VALUE | -u NAME]... [--] COMMAND [ARG]...
# Starts COMMAND in a new session (a fresh pane of TMUX_COLUMNS x TMUX_ROWS) in the current
# directory, with the given variables set or removed, and makes it the target of the other
# helpers. The command line is written to a script file, so no argument is ever re-parsed by
# tmux or a shell (quotes, #, $ and spaces pass unchanged).
tmux_run() {
  local -a env_args=()
  while (($#)); do
    case "$1" in
      --) shift; break ;;
      -u) env_args+=(-u "$2"); shift 2 ;;
      *=*) env_args+=("$1"); shift ;;
      *) break ;;
    esac
  done
  ((TMUX_SESSIONS += 1))
  local name="s${TMUX_SESSIONS}"
  local script="$TMUX_WORK/run-${name}.sh"
  {
    printf 'cd %q || exit 99\n' "$PWD"
    printf 'exec env'
    printf ' %q' "${env_args[@]}" "$@"
    printf '\n'
  } >"$script"
  tmux_cmd new-session -d -s "$name" -x "$TMUX_COLUMNS" -y "$TMUX_ROWS" "bash $(printf %q "$script")" ||
    tmux_fail "tmux could not start a session"
  [ -n "$TMUX_SOCKET_PATH" ] || TMUX_SOCKET_PATH=$(tmux_cmd display-message -p '#{socket_path}')
  TMUX_TARGET="$name"
}

# tmux_run_script TEXT: runs TEXT (bash) in a new pane, as tmux_run does with a command.
tmux_run_script() {
  ((TMUX_SESSIONS += 1))
  local script="$TMUX_WORK/script-${TMUX_SESSIONS}.sh"
  printf '%s\n' "$1" >"$script"
  tmux_run bash "$script"
}

# Keys by tmux name (Up, F1, BSpace, C-c, Enter ...), as tmux send-keys takes them.
tmux_send_keys() { tmux_cmd send-keys -t "$TMUX_TARGET" "$@"; }
# A text sent as it stands, byte for byte.
tmux_send_text() { tmux_cmd send-keys -t "$TMUX_TARGET" -l -- "$1"; }
# Bytes given in hexadecimal: tmux_send_hex c3 a4
tmux_send_hex() { tmux_cmd send-keys -t "$TMUX_TARGET" -H "$@"; }

# The visible pane as plain text, one line per row, trailing blanks removed.
tmux_picture() { tmux_cmd capture-pane -p -t "$TMUX_TARGET"; }
# tmux_capture FILE: the visible pane into FILE.
tmux_capture() { tmux_picture >"$1"; }

# tmux_record_start FILE: from now on what the pane's program writes goes to FILE as well.
tmux_record_start() {
  rm -f "$1.done"
  tmux_cmd pipe-pane -o -t "$TMUX_TARGET" "cat >'$1'; : >'$1.done'"
}
# tmux_record_stop FILE: ends the recording and waits until all of it is in FILE (the copying
# program has ended).
tmux_record_stop() {
  tmux_cmd pipe-pane -t "$TMUX_TARGET"
  tmux_wait_until "the recording $1 to be written" test -e "$1.done"
}

# tmux_format FORMAT: a tmux format of the target pane, e.g. '#{cursor_y}'.
tmux_format() { tmux_cmd display-message -p -t "$TMUX_TARGET" "$1"; }
tmux_cursor() { tmux_format '#{cursor_x} #{cursor_y}'; }
# Dead, and its exit status or signal known. tmux 3.3 sometimes closes a pane without reaping
# its program; any other child of the server ending makes it reap, so one is started then.
tmux_pane_dead() {
  local state
  state=$(tmux_format '#{pane_dead}:#{pane_dead_status}#{pane_dead_signal}')
  [[ "$state" == 1:?* ]] && return 0
  [[ "$state" == 1:* ]] && tmux_cmd run-shell true
  return 1
}
tmux_dead_status() { tmux_format '#{pane_dead_status}'; }
tmux_dead_signal() { tmux_format '#{pane_dead_signal}'; }

# tmux_wait_until DESCRIPTION COMMAND [ARG]...: polls COMMAND until it succeeds; fails the test
# with DESCRIPTION and the pane's picture when TMUX_DEADLINE seconds pass first.
tmux_wait_until() {
  local what="$1"
  shift
  local end=$((SECONDS + TMUX_DEADLINE))
  until "$@"; do
    if ((SECONDS >= end)); then
      echo "--- pane at the deadline:" >&2
      tmux_picture >&2
      tmux_fail "waited ${TMUX_DEADLINE}s for $what"
    fi
    sleep 0.05
  done
}

tmux_has_text() { tmux_picture | grep -qF -- "$1"; }

# tmux_wait_for_text TEXT: waits until TEXT is somewhere in the visible pane.
tmux_wait_for_text() { tmux_wait_until "text \"$1\"" tmux_has_text "$1"; }
# tmux_wait_for_exit: waits until the pane's program has ended.
tmux_wait_for_exit() { tmux_wait_until "the program to end" tmux_pane_dead; }
# tmux_wait_for_file FILE: waits until FILE exists and is not empty.
tmux_wait_for_file() { tmux_wait_until "file $1" test -s "$1"; }

# tmux_compare GOLDEN ACTUAL: fails with diff -u when the files differ.
tmux_compare() {
  if ! diff -u "$1" "$2" >&2; then
    tmux_fail "picture differs from $1"
  fi
}

# tmux_expect_equal WHAT EXPECTED ACTUAL
tmux_expect_equal() {
  if [ "$2" != "$3" ]; then
    tmux_fail "$1: expected '$2', got '$3'"
  fi
}

tmux_end_session() {
  tmux_cmd kill-session -t "$TMUX_TARGET" >/dev/null 2>&1
}
