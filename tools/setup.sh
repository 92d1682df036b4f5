#!/usr/bin/env bash
# Installs what the build needs and the machine lacks, as root with apt-get (sudo when not root).
# Where that is not possible it stops with the one command to run.
#
#   tools/setup.sh engine       cmake and a C++ compiler
#   tools/setup.sh tests        the same, and GoogleTest
#   tools/setup.sh cross        the same as engine, and the ARM and Windows cross compilers
#   tools/setup.sh cross-test   the same as cross, and qemu-user and wine to run what they build
set -euo pipefail

what=${1:-engine}
case $what in
  engine | tests | cross | cross-test) ;;
  *)
    echo "usage: $0 engine|tests|cross|cross-test" >&2
    exit 2
    ;;
esac

has_gtest() {
  if command -v dpkg >/dev/null; then
    dpkg -s libgtest-dev >/dev/null 2>&1 && return 0
  fi
  local dir
  for dir in /usr/include /usr/local/include; do
    [ -f "$dir/gtest/gtest.h" ] && return 0
  done
  return 1
}

# Without its 32-bit part wine runs a 32-bit program silently: it prints nothing, exits 0.
has_wine32() { command -v dpkg >/dev/null && dpkg -s wine32:i386 >/dev/null 2>&1; }

missing() {
  need=()
  command -v cmake >/dev/null || need+=(cmake)
  command -v g++ >/dev/null || need+=(g++)
  if [ "$what" = tests ]; then
    has_gtest || need+=(libgtest-dev)
  fi
  if [ "$what" = cross ] || [ "$what" = cross-test ]; then
    command -v arm-linux-gnueabihf-g++ >/dev/null || need+=(g++-arm-linux-gnueabihf)
    command -v i686-w64-mingw32-g++ >/dev/null || need+=(g++-mingw-w64-i686)
  fi
  if [ "$what" = cross-test ]; then
    command -v qemu-arm >/dev/null || need+=(qemu-user)
    command -v wine >/dev/null || need+=(wine)
    has_wine32 || need+=(wine32:i386)
  fi
  [ ${#need[@]} -gt 0 ]
}

missing || exit 0

foreign=false
[[ " ${need[*]} " == *":i386 "* ]] && foreign=true
commands=()
if $foreign; then
  commands+=("dpkg --add-architecture i386" "apt-get update")
fi
commands+=("apt-get install -y --no-install-recommends ${need[*]}")
stop() {
  printf 'setup: missing %s; install it with:\n' "${need[*]}" >&2
  printf '  sudo %s\n' "${commands[@]}" >&2
  exit 1
}
command -v apt-get >/dev/null || stop
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  stop
fi

printf 'setup: installing %s\n' "${need[*]}"
if $foreign && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${as_root[@]}" dpkg --add-architecture i386 || stop
fi
"${as_root[@]}" apt-get update -qq || stop
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" || stop
# An install that reported success but left something out would fail later, further from here.
! missing || stop
