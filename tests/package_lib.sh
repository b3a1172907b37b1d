#!/usr/bin/env bash
# For the package tests (package_test.sh, package_lint.sh): builds the Debian package from the
# sources in a folder of its own, Release with the tests off, as `make package` does. Sourced;
# sets build (the build folder) and deb (the one package made).
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# build_package SOURCE_DIR WORK_DIR
build_package() {
  local source_dir=$1 work=$2
  build=$work/build
  # As make package builds it: the viewer on the shared SQLite and curses.
  cmake --log-level=WARNING -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DVELT_STATIC_VIEWER=OFF \
    >"$work/log" 2>&1 || { cat "$work/log" >&2; fail "configure"; }
  cmake --build "$build" -j "$(nproc)" --target veltrocaster forecast-data >"$work/log" 2>&1 ||
    { tail -40 "$work/log" >&2; fail "build"; }
  (cd "$build" && cpack -G DEB -B "$work/package") >"$work/log" 2>&1 ||
    { cat "$work/log" >&2; fail "cpack"; }
  local debs=("$work"/package/*.deb)
  [ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "not one package: ${debs[*]}"
  # shellcheck disable=SC2034 # read by the test that sources this file
  deb=${debs[0]}
}
