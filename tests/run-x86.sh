#!/usr/bin/env bash
# Wine prefixes for the tests, and 32-bit test executables under 32-bit Wine.
#   run-x86.sh boot <template prefix>
#       boots a Wine prefix, both bitnesses where 32-bit Wine is installed;
#       the x64 prefix and every x86 run start from a copy of it.
#   run-x86.sh run <template prefix> <display> <bin dir> <exe> [args...]
#       runs one executable in its own copy of the prefix, with its own
#       wineserver and its own X display, so that executables can run side
#       by side without sharing a registry or a keyboard focus.
# The wineserver is the native 64-bit one: under emulation only the 32-bit
# processes themselves are emulated.
set -uo pipefail
wine_dir=/usr/lib/wine
export PATH="$wine_dir:$PATH" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
server="$wine_dir/wineserver64"
[ -x "$server" ] || server=wineserver

stop_server() { "$server" -k </dev/null >/dev/null 2>&1; "$server" -w </dev/null >/dev/null 2>&1; }

case "${1:-}" in
  boot)
    export WINEPREFIX="$2"
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    "$server" -p </dev/null >/dev/null 2>&1 &
    "$wine_dir/wine64" wineboot -i </dev/null >/dev/null 2>&1
    # No window manager here: unmanaged windows close at once.
    "$wine_dir/wine64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
    # A crash ends the process at once with its exception code, instead of
    # waiting for a debugger that nobody reads (both registry views).
    for view in "" "\\Wow6432Node"; do
      "$wine_dir/wine64" reg add "HKLM\\Software$view\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug" \
        /v Debugger /d "" /f </dev/null >/dev/null 2>&1
    done
    stop_server
    # Written last, so a half-booted prefix is never taken for a booted one.
    [ -f "$WINEPREFIX/user.reg" ] && touch "$WINEPREFIX/.booted"
    [ -f "$WINEPREFIX/.booted" ] || { echo "the Wine prefix $WINEPREFIX did not boot" >&2; exit 1; }
    echo "booted the Wine prefix $WINEPREFIX"
    ;;
  run)
    template=$2 display=$3 bin=$4 exe=$5
    shift 5
    [ -f "$template/.booted" ] || { echo "no booted Wine prefix at $template" >&2; exit 1; }
    WINEPREFIX=$(mktemp -d "$(dirname "$template")/wineprefix-${exe%.exe}.XXXXXX")
    export WINEPREFIX
    trap 'stop_server; rm -rf "$WINEPREFIX"' EXIT
    # Linked, not copied (the prefix is over a gigabyte); the registry files,
    # the only ones Wine rewrites, are copies of their own.
    cp -al "$template/." "$WINEPREFIX/"
    for reg in "$template"/*.reg; do cp --remove-destination "$reg" "$WINEPREFIX/"; done
    "$server" -p </dev/null >/dev/null 2>&1 &
    # Wine's services start natively and away from ctest's pipes.
    "$wine_dir/wine64" wineboot -i </dev/null >/dev/null 2>&1
    cd "$bin" || exit 1
    # Wine's own processes leave the display before it closes.
    xvfb-run -n "$display" -s "-screen 0 1280x1024x24" \
      bash -c 'server=$1; shift; "$@"; status=$?; "$server" -k; "$server" -w; exit $status' \
      - "$server" "$wine_dir/wine" "$exe" "$@" </dev/null
    ;;
  *)
    echo "usage: run-x86.sh boot <prefix> | run <prefix> <display> <bin dir> <exe> [args...]" >&2
    exit 2
    ;;
esac
