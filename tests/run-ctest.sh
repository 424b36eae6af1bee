#!/usr/bin/env bash
# Runs ctest in <build dir> with a Wine prefix of its own. Wine's background
# services must not inherit ctest's pipes, so the prefix is booted and the
# server started detached before the first test.
set -uo pipefail
build=$(cd "$1" && pwd); shift
here=$(cd "$(dirname "$0")" && pwd)
wine_dir=/usr/lib/wine
export PATH="$wine_dir:$PATH"
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# One boot serves both bitnesses (under emulation it takes minutes); every run
# starts from a fresh copy of it, so nothing a killed test left behind carries over.
template="$build/wineprefix-template"
"$here/run-x86.sh" boot "$template" || exit 1
"$here/run-x86.sh" copy "$template" "$WINEPREFIX" || exit 1
wineserver -p </dev/null >/dev/null 2>&1 &
# Starts Wine's services away from ctest's pipes.
wine64 wineboot -i </dev/null >/dev/null 2>&1

cd "$build"
mkdir -p Testing
export MOVAS_SECOND_STARTS="$build/Testing/second-starts"
: >"$MOVAS_SECOND_STARTS"
# The x64 cases take turns on their prefix; each x86 executable has its own.
# The second starts are told just before ctest's summary, which ends the output.
ctest --output-on-failure --no-tests=error -j"$(nproc)" "$@" 2>&1 |
  SELECTION="$*" awk '
    BEGIN { starts = ENVIRON["MOVAS_SECOND_STARTS"] }
    function tell(  name, names, n) {
      while ((getline name < starts) > 0) names = names (n++ ? ", " : "") name
      close(starts)
      if (n) print n " test" (n > 1 ? "s" : "") " needed a second start (Wine did not start them): " names
      else print "No test needed a second start."
      told = 1
    }
    /^No tests were found/ { none = 1 }
    /^[0-9]+% tests passed/ && !told { tell() }
    { print; fflush() }
    END {
      if (none) print "run-ctest: no test matches \"" ENVIRON["SELECTION"] "\"; a run without tests does not pass" > "/dev/stderr"
      else if (!told) tell()
    }'
status=${PIPESTATUS[0]}
wineserver -k </dev/null >/dev/null 2>&1
exit "$status"
