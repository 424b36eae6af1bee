#!/usr/bin/env bash
# Makes this machine able to run the 32-bit test executables: 32-bit Wine,
# and, where the kernel cannot run 32-bit programs itself, qemu-i386 through
# binfmt_misc. Every system-wide change prints one line. Prints nothing else
# on success; on failure names what is missing on stderr and exits 1.
set -uo pipefail

wine32=/usr/lib/wine/wine
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then sudo="sudo -n"; else sudo=none; fi
fi
missing() { echo "32-bit tests cannot run: $*" >&2; exit 1; }
as_root() {
  [ "$sudo" = none ] && return 1
  $sudo "$@"
}
# Quiet on success; on failure apt's own last words go into the message.
apt_log=$(mktemp)
trap 'rm -f "$apt_log"' EXIT
apt_install() {
  as_root apt-get update >"$apt_log" 2>&1 &&
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y --no-install-recommends "$@" >"$apt_log" 2>&1
}
# The 32-bit loader's own words on failure land in $said.
runs() { said=$("$wine32" --version 2>&1 >/dev/null); }
apt_said() { [ -s "$apt_log" ] && printf '; apt said:\n%s' "$(grep -E '^(E|W|Err):' "$apt_log" || tail -n 5 "$apt_log")"; }

if [ ! -x "$wine32" ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386 || missing "the i386 architecture is not enabled in dpkg (needs root)"
    echo "setup: added the i386 architecture to dpkg"
  fi
  apt_install wine32:i386 || missing "wine32:i386 is not installed (needs root and the package archive)$(apt_said)"
  echo "setup: installed wine32:i386"
fi

runs && exit 0
# Only a kernel that refuses 32-bit programs gets qemu; any other failure is
# the loader's own and is told as it is.
case $said in
  *"Exec format error"*) ;;
  *) missing "$wine32 does not run: ${said:-no message}" ;;
esac

# The kernel refuses 32-bit programs: run them under qemu's user-mode emulator.
qemu=/usr/bin/qemu-i386-static
if [ ! -x "$qemu" ]; then
  apt_install qemu-user-static || missing "qemu-user-static is not installed (needs root)$(apt_said)"
  echo "setup: installed qemu-user-static"
fi
binfmt=/proc/sys/fs/binfmt_misc
if [ ! -e "$binfmt/register" ]; then
  as_root mount -t binfmt_misc binfmt_misc "$binfmt" || missing "binfmt_misc is not mounted (needs root)"
  echo "setup: mounted binfmt_misc"
fi
if [ -e "$binfmt/qemu-i386" ]; then
  # Registered before but switched off.
  echo 1 | as_root tee "$binfmt/qemu-i386" >/dev/null || missing "qemu-i386 could not be enabled in binfmt_misc (needs root)"
  echo "setup: enabled qemu-i386 in binfmt_misc"
else
  # i386 ELF executables and shared objects; F keeps the emulator open for every namespace.
  line=':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:'
  line+='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'"$qemu"':F'
  printf '%s' "$line" | as_root tee "$binfmt/register" >/dev/null ||
    missing "qemu-i386 could not be registered with binfmt_misc (needs root)"
  echo "setup: registered $qemu for 32-bit programs with binfmt_misc"
fi
runs || missing "$wine32 does not start even under qemu-i386: ${said:-no message}"
