#!/usr/bin/env bash
# Configures a build directory, unless its last configuration here completed.
#
#   tools/configure.sh [--again] dir [cmake arguments...]
#
# --again configures a complete directory too (to find what was installed since). A directory
# whose configuration did not complete (a compiler missing, an interrupted run) keeps a cache that
# makes every later configuration fail the same way, so it is configured from nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

again=false
if [ "${1:-}" = --again ]; then
  again=true
  shift
fi
dir=${1:?usage: $0 [--again] dir [cmake arguments...]}
shift
# Written only once cmake has succeeded, and taken away before it runs.
stamp=$dir/.configured

if [ -f "$stamp" ] && [ -f "$dir/CMakeCache.txt" ]; then
  $again || exit 0
else
  rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
fi
rm -f "$stamp"
cmake -S . -B "$dir" "$@"
touch "$stamp"
