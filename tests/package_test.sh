#!/usr/bin/env bash
# The Debian package and the install, built from the sources in a folder of their own with
# the tests off. The package holds exactly the two programs, their manual pages, the bash
# completion, the copyright file and the changelog, under /usr; and it passes what Debian's
# checker looks at that can be seen without it (package_lint.sh runs the checker itself):
# manual pages and changelog gzipped with -9n, a copyright file that says what --version
# says, a changelog of this version, a long description, a maintainer's real-looking address,
# programs stripped of their tool notes and built hardened (relro, bindnow, PIE, stack
# protector, fortified calls). It declares the package of every library the programs need
# (the viewer links SQLite and curses in where their static archives exist) and apt-get would
# install it.
# make install into a DESTDIR puts the same files in place and make uninstall removes them.
# Skipped (77) without dpkg-deb or cpack, or without file or readelf, saying which.
set -euo pipefail
SOURCE_DIR=${VELT_SOURCE_DIR:?}
command -v dpkg-deb >/dev/null && command -v cpack >/dev/null ||
  { echo "SKIP: no dpkg-deb or cpack"; exit 77; }
# The tools that read the programs: without one, say which, rather than blame the package.
for tool in file:file readelf:binutils; do
  command -v "${tool%%:*}" >/dev/null ||
    { echo "SKIP: no ${tool%%:*} command to read the programs (apt-get install ${tool#*:})"; exit 77; }
done
# shellcheck source=tests/package_lib.sh
source "$SOURCE_DIR/tests/package_lib.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/velt-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
build_package "$SOURCE_DIR" "$work"
doc=./usr/share/doc/veltrocaster

# The files it must hold, and no other (folders aside).
expected=(./usr/bin/forecast-data ./usr/bin/veltrocaster
  ./usr/share/man/man1/forecast-data.1.gz ./usr/share/man/man1/veltrocaster.1.gz
  ./usr/share/bash-completion/completions/forecast-data "$doc/copyright" "$doc/changelog.gz")
want=$(printf '%s\n' "${expected[@]}" | sort)
got=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort)
[ "$got" = "$want" ] || fail "the package's files differ:"$'\n'"$(diff <(echo "$want") <(echo "$got"))"
mkdir "$work/unpacked"
dpkg-deb -x "$deb" "$work/unpacked"
root=$work/unpacked

# The programs: executable, stripped, without the compilers' .comment and .note sections, and
# hardened: read-only relocations (GNU_RELRO) bound at start (BIND_NOW), position-independent,
# calling the stack protector's check and fortified C library calls.
for program in forecast-data veltrocaster; do
  binary=$root/usr/bin/$program
  [ -x "$binary" ] || fail "$program is not executable"
  file "$binary" | grep -q ', stripped' || fail "$program is not stripped"
  sections=$(readelf -SW "$binary")
  if grep -qE '\] \.(comment|note) ' <<<"$sections"; then fail "$program keeps .comment or .note"; fi
  readelf -lW "$binary" | grep -q GNU_RELRO || fail "$program: no relro"
  dynamic=$(readelf -dW "$binary")
  grep -qE 'FLAGS.*BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || fail "$program: not bound now"
  grep -qE 'FLAGS_1.*PIE' <<<"$dynamic" || fail "$program: not position-independent"
  symbols=$(readelf --dyn-syms -W "$binary")
  grep -q ' __stack_chk_fail' <<<"$symbols" || fail "$program: no stack protector"
  grep -qE ' __[a-z_]+_chk(@|$)' <<<"$symbols" || fail "$program: no fortified calls"
done

# Manual pages and changelog: exactly the bytes of `gzip -9n` (no name, no time) of the source.
for page in forecast-data.1 veltrocaster.1; do
  cmp -s "$root/usr/share/man/man1/$page.gz" <(gzip -9nc "$SOURCE_DIR/man/$page") ||
    fail "$page.gz is not the page gzipped with -9n"
done
cmp -s "$root/$doc/changelog.gz" <(gzip -9nc "$SOURCE_DIR/package/changelog") ||
  fail "changelog.gz is not package/changelog gzipped with -9n"

# The changelog: Debian's form, its newest entry this package's version.
version=$(dpkg-deb -f "$deb" Version)
changelog=$(gzip -dc "$root/$doc/changelog.gz")
head -1 <<<"$changelog" | grep -qE "^veltrocaster \\($version\\) [a-z]+; urgency=[a-z]+$" ||
  fail "the changelog's first entry is not of version $version: $(head -1 <<<"$changelog")"
grep -qE '^ -- [^<]+ <[^@ ]+@[^> ]+>  [A-Z][a-z]{2}, [0-9]{2} [A-Z][a-z]{2} [0-9]{4} ' <<<"$changelog" ||
  fail "the changelog's entry has no trailer line"
if command -v dpkg-parsechangelog >/dev/null; then
  echo "$changelog" >"$work/changelog"
  [ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] ||
    fail "dpkg-parsechangelog does not read version $version"
fi

# The copyright file: machine-readable, one Files paragraph, the holder and licence statement
# that forecast-data --version prints.
copyright=$root/$doc/copyright
[ "$(stat -c %a "$copyright")" = 644 ] || fail "copyright file mode $(stat -c %a "$copyright")"
head -1 "$copyright" | grep -q '^Format: .*copyright-format/1.0/$' || fail "copyright: no Format line"
mapfile -t version_lines < <("$root/usr/bin/forecast-data" --version)
[ "${#version_lines[@]}" -eq 3 ] || fail "--version is not three lines: ${version_lines[*]}"
[ "${version_lines[0]}" = "forecast-data $version" ] || fail "--version: ${version_lines[0]}"
holder=${version_lines[1]#Copyright (C) }
[ "$holder" != "${version_lines[1]}" ] || fail "--version has no copyright line: ${version_lines[1]}"
grep -qxF "Copyright: $holder" "$copyright" || fail "copyright file lacks 'Copyright: $holder'"
grep -qxF "Files: *" "$copyright" || fail "copyright file: no 'Files: *' paragraph"
grep -qE '^License: [A-Za-z0-9.+-]+$' "$copyright" || fail "copyright file: no License field"
grep -qxF " ${version_lines[2]}" "$copyright" ||
  fail "copyright file lacks the licence statement '${version_lines[2]}'"

# The control fields: a synopsis and a long description in Debian's form, the maintainer, the
# completion recommended, the libraries it needs.
[ "$(dpkg-deb -f "$deb" Package)" = veltrocaster ] || fail "the package's name"
description=$(dpkg-deb -f "$deb" Description)
[ "$(wc -l <<<"$description")" -ge 3 ] || fail "no long description: $description"
[ "$(head -1 <<<"$description" | wc -L)" -le 80 ] || fail "the synopsis is longer than 80"
tail -n +2 <<<"$description" | grep -vE '^ .{1,79}$' &&
  fail "long description lines not one space then 1 to 79 characters"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[[ $maintainer =~ ^[^\<]+\ \<[^@\ ]+@([a-z0-9-]+\.)+[a-z]+\>$ ]] || fail "Maintainer: $maintainer"
[[ $maintainer != *@localhost* && $maintainer != *localdomain* ]] || fail "Maintainer: $maintainer"
[ "$(dpkg-deb -f "$deb" Recommends)" = bash-completion ] || fail "Recommends: not bash-completion"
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

# make install: the same files under the prefix (the programs stripped); make uninstall
# removes every one of them and each folder the install made that it leaves empty, and says so:
# the folders that were there before stay, and so does a made one that holds another file.
install_root=$work/root
# The make of the tests' run must not pass its variables (CMAKE_FLAGS, jobs) on to this one.
unset MAKEFLAGS MFLAGS MAKELEVEL
install_and_uninstall() {  # [FILE]: a file put into a made folder between the two
  make -s -C "$SOURCE_DIR" install BUILD_DIR="$build" PREFIX=/opt/velt DESTDIR="$install_root" \
    >"$work/log" 2>&1 || { cat "$work/log" >&2; fail "make install"; }
  got=$(cd "$install_root/opt/velt" && find . -type f | sort)
  [ "$got" = "$(echo "$want" | sed 's|^\./usr/|./|')" ] || fail "the install's files differ: $got"
  file "$install_root/opt/velt/bin/forecast-data" | grep -q ', stripped' || fail "install did not strip"
  [ $# -eq 0 ] || : >"$install_root$1"
  make -s -C "$SOURCE_DIR" uninstall BUILD_DIR="$build" DESTDIR="$install_root" >"$work/log" 2>&1 ||
    { cat "$work/log" >&2; fail "make uninstall"; }
  [ "$(grep -c '^removed .*[^/]$' "$work/log")" -eq "${#expected[@]}" ] ||
    fail "make uninstall said: $(cat "$work/log")"
}
# Into an empty root: every folder is the install's, and none is left.
install_and_uninstall
left=$(cd "$install_root" && find . -mindepth 1)
[ -z "$left" ] || fail "make uninstall left: $left"
for folder in /opt /opt/velt /opt/velt/bin /opt/velt/share/man/man1 /opt/velt/share/doc/veltrocaster \
  /opt/velt/share/bash-completion/completions; do
  grep -qxF "removed $install_root$folder/" "$work/log" || fail "make uninstall did not say $folder"
done
# Beside folders that were there before, which stay, and a file put into a made folder, which
# keeps that one.
mkdir -p "$install_root/opt/velt/bin" "$install_root/opt/velt/share/man"
install_and_uninstall /opt/velt/share/doc/keep
for folder in /opt/velt/bin /opt/velt/share/man /opt/velt/share/doc; do
  [ -d "$install_root$folder" ] || fail "make uninstall removed $folder"
done
for folder in /opt/velt/share/man/man1 /opt/velt/share/doc/veltrocaster /opt/velt/share/bash-completion; do
  [ ! -e "$install_root$folder" ] || fail "make uninstall left $folder, which install made"
done
[ -f "$install_root/opt/velt/share/doc/keep" ] || fail "make uninstall removed another's file"
make -s -C "$SOURCE_DIR" uninstall BUILD_DIR="$build" DESTDIR="$install_root" >"$work/log" 2>&1 &&
  fail "a second make uninstall found something to remove"
grep -q 'nothing installed' "$work/log" || fail "a second make uninstall said: $(cat "$work/log")"
echo "PASS: the package and make install/uninstall: files, folders, man pages, changelog, copyright, hardening"
