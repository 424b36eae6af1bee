#!/usr/bin/env bash
# Runs ctest in <build dir> with a Wine prefix of its own. Wine's background
# services must not inherit ctest's pipes, so the server is started detached
# and the prefix booted before the first test.
set -uo pipefail
build=$(cd "$1" && pwd); shift
wine_dir=/usr/lib/wine
export PATH="$wine_dir:$PATH"
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

wineserver -p </dev/null >/dev/null 2>&1 &
wine64 wineboot -i </dev/null >/dev/null 2>&1
# No window manager here: unmanaged windows close at once.
wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1

cd "$build"
# A test whose Wine process fails to start (seen about once in a thousand
# starts) gets one more run; a test that really fails fails twice.
ctest --output-on-failure --repeat until-pass:2 "$@"
status=$?
wineserver -k </dev/null >/dev/null 2>&1
exit $status
