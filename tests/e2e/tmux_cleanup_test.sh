#!/usr/bin/env bash
# The end-to-end helpers leave nothing behind: a script that sources tmux_lib.sh and ends,
# whether its server still runs, its last session was killed (the server then ends by itself)
# or it never started one, leaves no tmux server, no socket file and no work folder.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/velt-tmux-cleanup.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

# case name | what the script does after sourcing the helpers
cases=(
  "running|tmux_run sleep 300"
  "ended|tmux_run sleep 300; tmux_end_session"
  "two sessions|tmux_run sleep 300; tmux_run sleep 300"
  "none|:"
)
for entry in "${cases[@]}"; do
  name=${entry%%|*}
  body=${entry#*|}
  # The script prints its socket's name and work folder, and whether a server answers on it,
  # then ends.
  out=$(bash -c "source '$here/tmux_lib.sh' || exit 1
    $body
    echo \"\$TMUX_SOCKET\"
    echo \"\$TMUX_WORK\"
    tmux -L \"\$TMUX_SOCKET\" list-sessions >/dev/null 2>&1 && echo up || echo down" 2>&1)
  { read -r socket; read -r folder; read -r state; } <<<"$out"
  if [ -z "$socket" ] || [ -z "$folder" ]; then
    echo "FAIL $name: the script said: $out"
    failures=$((failures + 1))
    continue
  fi
  socket_path=${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket
  case "$name:$state" in
    running:up | "two sessions:up" | ended:down | none:down) ;;
    *)
      echo "FAIL $name: the server was $state before the end"
      failures=$((failures + 1))
      ;;
  esac
  if tmux -L "$socket" list-sessions >/dev/null 2>&1; then
    echo "FAIL $name: the server $socket still runs"
    tmux -L "$socket" kill-server
    failures=$((failures + 1))
  fi
  if [ -e "$socket_path" ]; then
    echo "FAIL $name: the socket file $socket_path is left"
    rm -f -- "$socket_path"
    failures=$((failures + 1))
  fi
  if [ -e "$folder" ]; then
    echo "FAIL $name: the work folder $folder is left"
    failures=$((failures + 1))
  fi
done
((failures == 0)) && echo "ok   tmux helpers leave no server, socket or folder"
exit $((failures > 0))
