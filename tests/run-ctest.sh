#!/usr/bin/env bash
# Runs ctest in <build dir> with a Wine prefix of its own. Wine's background
# services must not inherit ctest's pipes, so the prefix is booted and the
# server started detached before the first test.
set -uo pipefail
build=$(cd "$1" && pwd); shift
wine_dir=/usr/lib/wine
export PATH="$wine_dir:$PATH"
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# One boot serves both bitnesses: under emulation it takes minutes.
template="$build/wineprefix-template"
if [ ! -f "$template/.booted" ]; then
  "$(dirname "$0")/run-x86.sh" boot "$template" || exit 1
fi
if [ ! -f "$WINEPREFIX/.booted" ]; then
  rm -rf "$WINEPREFIX"
  cp -a "$template" "$WINEPREFIX"
fi
wineserver -p </dev/null >/dev/null 2>&1 &
# Starts Wine's services away from ctest's pipes.
wine64 wineboot -i </dev/null >/dev/null 2>&1

cd "$build"
# A test whose Wine process fails to start (seen about once in a thousand
# starts) gets one more run; a test that really fails fails twice.
# The x64 cases take turns on their prefix; each x86 executable has its own.
ctest --output-on-failure --repeat until-pass:2 -j"$(nproc)" "$@"
status=$?
wineserver -k </dev/null >/dev/null 2>&1
exit $status
