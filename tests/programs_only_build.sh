#!/usr/bin/env bash
# The two programs build from the sources without GoogleTest, Google Benchmark or LMDB: CMake is
# configured with the tests off and GoogleTest made unfindable, in a folder of its own, and only
# the viewer and the data tool are built. Nothing of the tests may be built or needed.
set -eu
SOURCE_DIR=${VELT_SOURCE_DIR:?}
work=$(mktemp -d "${TMPDIR:-/tmp}/velt-programs.XXXXXX")
trap 'rm -rf "$work"' EXIT
cmake --log-level=WARNING -S "$SOURCE_DIR" -B "$work" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; echo "FAIL: configure without GoogleTest" >&2; exit 1; }
cmake --build "$work" -j "$(nproc)" >"$work/build.log" 2>&1 ||
  { tail -40 "$work/build.log" >&2; echo "FAIL: the default build without GoogleTest" >&2; exit 1; }
for program in veltrocaster forecast-data; do
  [ -x "$work/$program" ] || { echo "FAIL: no $program" >&2; exit 1; }
done
"$work/forecast-data" --version >/dev/null || { echo "FAIL: forecast-data --version" >&2; exit 1; }
if ls "$work" | grep -q '_tests$'; then
  echo "FAIL: test programs were built without being asked for: $(ls "$work" | grep '_tests$')" >&2
  exit 1
fi
grep -q 'ctest\|add_test' "$work/CTestTestfile.cmake" 2>/dev/null &&
  { echo "FAIL: tests registered with the tests off" >&2; exit 1; }
echo "PASS: the programs build alone"
