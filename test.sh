#!/usr/bin/env bash
# Builds both DLLs and runs the test suite under Wine in a virtual X server:
# the x64 tests, then the x86 executables under 32-bit Wine.
# Extra arguments go to ctest (for example -L unit, -L x86, or -R Caption).
set -euo pipefail
cd "$(dirname "$0")"

need=()
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
[ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null || need+=(wine64)
command -v xvfb-run >/dev/null || need+=(xvfb)
command -v xauth >/dev/null || need+=(xauth)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${need[@]}"
fi

# 32-bit Wine, and qemu-i386 where the kernel runs no 32-bit programs.
x86_missing=""
x86_setup_err=$(mktemp)
./tests/setup-wine32.sh 2>"$x86_setup_err" || x86_missing=$(cat "$x86_setup_err")
rm -f "$x86_setup_err"

./build.sh
x86=(-DMOVAS_X86_BIN=)
if [ -z "$x86_missing" ]; then
  cmake --preset x86 -DMOVAS_TESTS=ON >/dev/null
  cmake --build --preset x86
  x86=(-DMOVAS_X86_BIN="$PWD/build/x86/bin")
fi
cmake --preset x64 -DMOVAS_TESTS=ON -DMOVAS_X86_DLL="$PWD/build/x86/bin/PellvarisMovas.dll" "${x86[@]}" >/dev/null
cmake --build --preset x64
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" ./tests/run-ctest.sh build/x64 "$@" || status=$?
if [ -n "$x86_missing" ]; then
  echo "$x86_missing" >&2
  echo "The x86 tests did not run: the 32-bit DLL is untested. Install what is named above and run again." >&2
  exit 1
fi
exit $status
