#!/usr/bin/env bash
# Installs the cross compilers when missing and builds both DLLs into dist/x64 and dist/x86.
set -euo pipefail
cd "$(dirname "$0")"

need=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(mingw-w64)
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${need[@]}"
fi

for arch in x64 x86; do
  cmake --preset "$arch" >/dev/null
  cmake --build --preset "$arch" --target PellvarisMovas
  mkdir -p "dist/$arch"
  cp "build/$arch/bin/PellvarisMovas.dll" "dist/$arch/"
done
echo "built dist/x64/PellvarisMovas.dll and dist/x86/PellvarisMovas.dll"
