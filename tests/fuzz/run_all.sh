#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time on a copy of its seed corpus.
# A crash, a sanitizer report, a leak or a hang (a run over its time limit) fails.
set -euo pipefail
build_dir=$(cd "${1:?build folder}" && pwd)
seconds=${2:-30}
source_dir=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for target in "$build_dir"/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target"); name=${name#fuzz_}
  mkdir -p "$work/$name"
  if [ -d "$source_dir/corpus/$name" ]; then cp -r "$source_dir/corpus/$name/." "$work/$name/"; fi
  echo "fuzz $name for ${seconds}s"
  if ! (cd "$work" && "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=0 "$work/$name" >"$work/$name.log" 2>&1); then
    echo "fuzz $name FAILED"; tail -n 60 "$work/$name.log"; status=1
  else
    grep -E '^#[0-9]+.*DONE' "$work/$name.log" | tail -n 1 || true
  fi
done
exit $status
