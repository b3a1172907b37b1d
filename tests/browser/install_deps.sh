#!/usr/bin/env bash
# What the browser tests need, each installed only when missing and each install said before
# it starts: Node.js, npm and chromium from Debian (apt-get, as root), then the npm packages of
# the lock file beside this script (npm ci). Never fails the build: where a piece cannot be
# had, one line says so and why, and the browser tests skip.
# usage: install_deps.sh (from make browser-deps)
set -u
here=$(cd "$(dirname "$0")" && pwd)
skip() {
  echo "$*: the browser tests will be skipped"
  exit 0
}

missing=()
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
command -v chromium >/dev/null 2>&1 || command -v chromium-browser >/dev/null 2>&1 ||
  missing+=(chromium)
if ((${#missing[@]})); then
  [ "$(id -u)" -eq 0 ] || skip "${missing[*]} not installed, and only root may install them" \
    "(sudo apt-get install ${missing[*]})"
  command -v apt-get >/dev/null 2>&1 || skip "${missing[*]} not installed and no apt-get"
  echo "Installing ${missing[*]} from Debian for the browser tests" \
    "(with what they need, a few hundred packages: a minute or more) ..."
  log=$(mktemp "${TMPDIR:-/tmp}/velt-browser-deps.XXXXXX")
  install() {
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" \
      </dev/null >>"$log" 2>&1
  }
  # A fresh system has no package lists yet: on failure, update them and try once more.
  if ! install && ! { apt-get update -q </dev/null >>"$log" 2>&1 && install; }; then
    tail -5 "$log"
    rm -f "$log"
    skip "apt-get could not install ${missing[*]}"
  fi
  echo "Installed $(grep -c '^Setting up ' "$log") packages."
  rm -f "$log"
fi

# playwright-core's own floor for Node.js, as the lock file's version of it declares.
major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null)
[ -n "$major" ] || skip "node does not run"
floor=$(node -p 'require(process.argv[1]).packages["node_modules/playwright-core"].engines.node
  .match(/[0-9]+/)[0]' "$here/package-lock.json")
[ -z "$floor" ] || [ "$major" -ge "$floor" ] ||
  skip "Node.js $(node --version) is older than the $floor that playwright-core needs"

if [ ! "$here/node_modules/.package-lock.json" -nt "$here/package-lock.json" ]; then
  echo "Installing the npm packages of tests/browser/package-lock.json (npm ci) ..."
  npm ci --prefix "$here" --no-audit --no-fund --loglevel=error </dev/null >/dev/null ||
    skip "npm ci in tests/browser failed"
fi
