#!/usr/bin/env bash
# Installs what the build needs and the machine lacks, as root with apt-get (sudo when not root).
# Where that is not possible it stops with the one command to run.
#
#   tools/setup.sh engine   cmake and a C++ compiler
#   tools/setup.sh tests    the same, and GoogleTest
set -euo pipefail

what=${1:-engine}
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)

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
[ "$what" = tests ] && ! has_gtest && need+=(libgtest-dev)
[ ${#need[@]} -eq 0 ] && exit 0

command_line="apt-get install -y --no-install-recommends ${need[*]}"
stop() {
  printf 'setup: missing %s; install it with:\n  sudo %s\n' "${need[*]}" "$command_line" >&2
  exit 1
}
command -v apt-get >/dev/null || stop
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  as_root=(sudo)
else
  stop
fi

printf 'setup: installing %s\n' "${need[*]}"
"${as_root[@]}" apt-get update -qq || stop
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" || stop
