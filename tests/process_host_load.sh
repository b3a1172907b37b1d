#!/usr/bin/env bash
# The process host's tests under load: COPIES copies of the platform tests' process-host cases,
# each repeated REPEAT times, all at once, each in a folder of its own. A run that misses the
# end or the stop of its program waits for good; each copy is bounded by BOUND seconds, and
# the copies that did not end by then are named and the test fails.
# Usage: process_host_load.sh [COPIES [REPEAT [BOUND [FILTER]]]]; VELT_BUILD_DIR names the build folder.
set -u
build_dir=${VELT_BUILD_DIR:?VELT_BUILD_DIR must name the build folder}
copies=${1:-8}
repeat=${2:-10}
bound=${3:-120}
filter=${4:-'*ProcessHost*'}
tests="$build_dir/platform_tests"
[[ -x $tests ]] || {
  echo "FAIL: no $tests"
  exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/velt-host-load.XXXXXX")
trap 'rm -rf "$work"' EXIT

pids=()
for ((i = 1; i <= copies; i++)); do
  mkdir "$work/$i"
  (cd "$work/$i" && TMPDIR="$work/$i" exec timeout -k 5 "$bound" "$tests" \
    --gtest_filter="$filter" --gtest_repeat="$repeat" >out.txt 2>&1) &
  pids+=($!)
done

failures=0
for ((i = 1; i <= copies; i++)); do
  wait "${pids[i - 1]}"
  status=$?
  ((status == 0)) && continue
  failures=$((failures + 1))
  if ((status == 124 || status == 137)); then
    echo "FAIL: copy $i did not end within ${bound} s; the test it was in:"
    grep '^\[ RUN' "$work/$i/out.txt" | tail -n 1
  else
    echo "FAIL: copy $i ended with $status:"
    tail -n 20 "$work/$i/out.txt"
  fi
done
((failures == 0)) && echo "all $copies copies of $repeat repeats ended and passed"
((failures == 0))
