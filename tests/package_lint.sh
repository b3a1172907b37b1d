#!/usr/bin/env bash
# The Debian package through Debian's own checker: `lintian -EvI --pedantic` must report no
# error and no warning, and none of the hardening or unneeded-section notes either; what it
# does report (pedantic and info notes) is shown. Skipped (77) where lintian, dpkg-deb or
# cpack is not installed: nothing else needs lintian.
set -euo pipefail
SOURCE_DIR=${VELT_SOURCE_DIR:?}
for tool in lintian dpkg-deb cpack; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed; the package not linted"; exit 77; }
done
# shellcheck source=tests/package_lib.sh
source "$SOURCE_DIR/tests/package_lib.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/velt-lintian.XXXXXX")
trap 'rm -rf "$work"' EXIT
build_package "$SOURCE_DIR" "$work"

status=0
lintian -EvI --pedantic --fail-on error,warning "$deb" >"$work/lintian" 2>&1 || status=$?
cat "$work/lintian"
[ "$status" -eq 0 ] || fail "lintian reports errors or warnings (status $status)"
if grep -E '^[EWIPX]: .*(hardening-|binary-has-unneeded-section)' "$work/lintian"; then
  fail "lintian finds the programs built without hardening or with unneeded sections"
fi
echo "PASS: lintian reports no error and no warning on $(basename "$deb")"
