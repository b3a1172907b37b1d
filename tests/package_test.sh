#!/usr/bin/env bash
# The Debian package and the stripped install, built from the sources in a folder of their own
# with the tests off: the package holds exactly the two programs (stripped), their manual
# pages and, when the sources have one, the bash completion file, all under /usr; it declares
# the package of every library the programs need; and apt-get would install it here.
# `cmake --install --strip` into a DESTDIR puts the same files under the prefix. Skipped (77)
# without dpkg-deb or cpack.
set -euo pipefail
SOURCE_DIR=${VELT_SOURCE_DIR:?}
command -v dpkg-deb >/dev/null && command -v cpack >/dev/null ||
  { echo "SKIP: no dpkg-deb or cpack"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/velt-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

build=$work/build
cmake --log-level=WARNING -S "$SOURCE_DIR" -B "$build" -DCMAKE_BUILD_TYPE=Release >"$work/log" 2>&1 ||
  { cat "$work/log" >&2; fail "configure"; }
cmake --build "$build" -j "$(nproc)" --target veltrocaster forecast-data >"$work/log" 2>&1 ||
  { tail -40 "$work/log" >&2; fail "build"; }
(cd "$build" && cpack -G DEB -B "$work/package") >"$work/log" 2>&1 || { cat "$work/log" >&2; fail "cpack"; }
debs=("$work"/package/*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "not one package: ${debs[*]}"
deb=${debs[0]}

# The files it must hold, and no other (folders aside).
expected=(./usr/bin/forecast-data ./usr/bin/veltrocaster
  ./usr/share/man/man1/forecast-data.1 ./usr/share/man/man1/veltrocaster.1)
if find "$SOURCE_DIR" -path "$SOURCE_DIR/build*" -prune -o -type f -name '*completion*' -print |
  grep -q .; then
  expected+=(./usr/share/bash-completion/completions/forecast-data)
fi
want=$(printf '%s\n' "${expected[@]}" | sort)
got=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort)
[ "$got" = "$want" ] || fail "the package's files differ:"$'\n'"$(diff <(echo "$want") <(echo "$got"))"

mkdir "$work/unpacked"
dpkg-deb -x "$deb" "$work/unpacked"
for program in forecast-data veltrocaster; do
  file "$work/unpacked/usr/bin/$program" | grep -q ', stripped' || fail "$program is not stripped"
  [ -x "$work/unpacked/usr/bin/$program" ] || fail "$program is not executable"
done
[ "$(dpkg-deb -f "$deb" Package)" = veltrocaster ] || fail "the package's name"
# Depends names the package of every shared library either program needs (the viewer links
# SQLite and curses in where their static archives exist; the data tool does not).
depends=$(dpkg-deb -f "$deb" Depends)
[[ "$depends" == *libc6* ]] || fail "Depends lacks libc6: $depends"
command -v readelf >/dev/null || fail "no readelf to read the programs' libraries"
for program in forecast-data veltrocaster; do
  for library in $(readelf -d "$work/unpacked/usr/bin/$program" |
    sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    case "$library" in
      libc.so.* | libm.so.* | ld-linux*) package=libc6 ;;
      libsqlite3.so.*) package=libsqlite3-0 ;;
      libncursesw.so.6) package=libncursesw6 ;;
      libtinfo.so.6) package=libtinfo6 ;;
      libstdc++.so.6) package=libstdc++6 ;;
      libgcc_s.so.1) package=libgcc-s1 ;;
      *) fail "$program needs $library, of no package this test knows" ;;
    esac
    [[ "$depends" == *"$package"* ]] || fail "$program needs $library, Depends lacks $package: $depends"
  done
done
if command -v apt-get >/dev/null; then
  apt-get install --simulate "$deb" >"$work/log" 2>&1 || { cat "$work/log" >&2; fail "apt-get install"; }
  grep -q '^Inst veltrocaster' "$work/log" || { cat "$work/log" >&2; fail "apt-get would not install"; }
fi

# The install that make install runs: the same files under the prefix, the programs stripped.
DESTDIR="$work/root" cmake --install "$build" --prefix /opt/velt --strip >"$work/log" 2>&1 ||
  { cat "$work/log" >&2; fail "cmake --install"; }
got=$(cd "$work/root/opt/velt" && find . -type f | sort)
[ "$got" = "$(echo "$want" | sed 's|^\./usr/|./|')" ] || fail "the install's files differ: $got"
file "$work/root/opt/velt/bin/forecast-data" | grep -q ', stripped' || fail "install did not strip"
echo "PASS: the package and the install hold the programs, manual pages and completion"
