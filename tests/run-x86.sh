#!/usr/bin/env bash
# Wine prefixes for the tests, and 32-bit test executables under 32-bit Wine.
#   run-x86.sh boot <template prefix>
#       boots a Wine prefix, both bitnesses where 32-bit Wine is installed,
#       unless it was already booted by this Wine; the x64 prefix and every
#       x86 run start from a copy of it.
#   run-x86.sh copy <template prefix> <prefix>
#       makes <prefix> a fresh copy of the template, whatever it held before.
#   run-x86.sh run <template prefix> <display> <bin dir> <exe> [args...]
#       ($MOVAS_X86_EMULATED_LEAVE_OUT: the cases to leave out under emulation, ':' between)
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

# What a booted prefix depends on: the Wine that booted it, and whether that
# Wine had its 32-bit half (which the boot sets up too).
wine_build() {
  echo "wine64: $("$wine_dir/wine64" --version 2>&1)"
  echo "wine32: $("$wine_dir/wine" --version 2>/dev/null || echo absent)"
}

# 32-bit programs run under qemu-i386 when binfmt_misc hands i386 executables
# to it: a registered handler comes before the kernel's own loader.
emulated() {
  local misc=/proc/sys/fs/binfmt_misc entry
  [ "$(cat "$misc/status" 2>/dev/null)" = enabled ] || return 1
  for entry in "$misc"/*; do
    case ${entry##*/} in register | status) continue ;; esac
    [ "$(head -n1 "$entry" 2>/dev/null)" = enabled ] || continue
    grep -q '^interpreter .*/qemu-i386' "$entry" && grep -q '^magic 7f454c4601' "$entry" && return 0
  done
  return 1
}

# Linked, not copied (the prefix is over a gigabyte); the registry files, the
# only ones Wine rewrites, are copies of their own.
copy_prefix() {
  local template=$1 prefix=$2 reg
  rm -rf "$prefix"
  mkdir -p "$prefix"
  cp -al "$template/." "$prefix/" || return 1
  for reg in "$template"/*.reg; do cp --remove-destination "$reg" "$prefix/" || return 1; done
}

case "${1:-}" in
  boot)
    export WINEPREFIX="$2"
    build=$(wine_build)
    if [ -f "$WINEPREFIX/.booted" ] && [ "$(cat "$WINEPREFIX/.booted")" = "$build" ]; then exit 0; fi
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
    [ -f "$WINEPREFIX/user.reg" ] && echo "$build" >"$WINEPREFIX/.booted"
    [ -f "$WINEPREFIX/.booted" ] || { echo "the Wine prefix $WINEPREFIX did not boot" >&2; exit 1; }
    echo "booted the Wine prefix $WINEPREFIX ($(echo $build))"
    ;;
  copy)
    [ -f "$2/.booted" ] || { echo "no booted Wine prefix at $2" >&2; exit 1; }
    copy_prefix "$2" "$3" || { echo "the Wine prefix $2 could not be copied to $3" >&2; exit 1; }
    ;;
  run)
    template=$2 display=$3 bin=$4 exe=$5
    shift 5
    [ -f "$template/.booted" ] || { echo "no booted Wine prefix at $template" >&2; exit 1; }
    WINEPREFIX=$(mktemp -d "$(dirname "$template")/wineprefix-${exe%.exe}.XXXXXX")
    export WINEPREFIX
    trap 'stop_server; rm -rf "$WINEPREFIX"' EXIT
    copy_prefix "$template" "$WINEPREFIX" || exit 1
    # Tests that run threads side by side ask: the emulator cannot carry that.
    # The cases that need them are left out there, through GoogleTest's filter
    # variable (a flag on the command line would still win).
    unset MOVAS_X86_EMULATED
    if emulated; then
      export MOVAS_X86_EMULATED=1
      [ -n "${MOVAS_X86_EMULATED_LEAVE_OUT:-}" ] && export GTEST_FILTER="-$MOVAS_X86_EMULATED_LEAVE_OUT"
    fi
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
    echo "usage: run-x86.sh boot <prefix> | copy <template> <prefix> | run <prefix> <display> <bin dir> <exe> [args...]" >&2
    exit 2
    ;;
esac
