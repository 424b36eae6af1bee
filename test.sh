#!/usr/bin/env bash
# Builds both DLLs and runs the test suite under Wine in a virtual X server.
# Extra arguments go to ctest (for example -L unit, or -R Caption).
set -euo pipefail
cd "$(dirname "$0")"

need=()
[ -d /usr/src/googletest ] || need+=(googletest)
[ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null || need+=(wine64)
command -v xvfb-run >/dev/null || need+=(xvfb)
command -v xauth >/dev/null || need+=(xauth)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${need[@]}"
fi

./build.sh
cmake --preset x64 -DMOVAS_X86_DLL="$PWD/build/x86/bin/PellvarisMovas.dll" >/dev/null
cmake --build --preset x64
exec xvfb-run -a -s "-screen 0 1280x1024x24" ./tests/run-ctest.sh build/x64 "$@"
