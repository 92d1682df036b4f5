#!/usr/bin/env bash
# The two deliverable builds: 32-bit ARM Linux and 32-bit x86 Windows, from the one source.
#
#   tools/cross.sh build   installs the cross compilers when missing, then builds
#                          build-arm/vomtarn and build-win32/vomtarn.exe
#   tools/cross.sh test    installs qemu-user and wine too when missing, builds, then runs both
#                          builds under emulation and compares them with the native build
#
# The native build is the reference; it lives in $NATIVE_BUILD (default: build, as for make).
set -euo pipefail
cd "$(dirname "$0")/.."

ARM_BUILD=build-arm
WIN_BUILD=build-win32
NATIVE_BUILD=${NATIVE_BUILD:-build}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 4)}
[ "$JOBS" -gt 8 ] && JOBS=8

say() { printf '%s\n' "$*"; }
fail() {
  printf 'cross: FAIL: %s\n' "$*" >&2
  exit 1
}

configure() {
  local dir=$1 toolchain=$2
  bash tools/configure.sh "$dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DVOMTARN_TESTS=OFF >/dev/null
}

check_arm_binary() {
  local bin=$ARM_BUILD/vomtarn header
  header=$(arm-linux-gnueabihf-readelf -h "$bin")
  grep -q 'Class:[[:space:]]*ELF32' <<<"$header" || fail "$bin is not ELF 32-bit"
  grep -q 'Machine:[[:space:]]*ARM' <<<"$header" || fail "$bin is not ARM"
  grep -q 'Version5 EABI' <<<"$header" || fail "$bin is not EABI5"
  grep -q 'hard-float' <<<"$header" || fail "$bin is not hard float"
  arm-linux-gnueabihf-readelf -l "$bin" | grep -q INTERP && fail "$bin is not statically linked"
  arm-linux-gnueabihf-readelf -d "$bin" | grep -q NEEDED && fail "$bin needs shared libraries"
  return 0
}

check_win_binary() {
  local bin=$WIN_BUILD/vomtarn.exe headers dll reserve
  headers=$(i686-w64-mingw32-objdump -p "$bin")
  grep -q 'file format pei-i386' <<<"$headers" || fail "$bin is not PE32 i386"
  grep -q 'Magic[[:space:]]*010b' <<<"$headers" || fail "$bin is not PE32"
  grep -q 'Subsystem[[:space:]]*00000003' <<<"$headers" || fail "$bin is not a console program"
  # Statically linked: only DLLs that come with Windows itself.
  while read -r dll; do
    case ${dll,,} in
      kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | ntdll.dll) ;;
      *) fail "$bin needs $dll" ;;
    esac
  done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
  # The linker's default is 2 MB; the build asks for more.
  reserve=$(sed -n 's/^SizeOfStackReserve[[:space:]]*//p' <<<"$headers")
  [ $((16#$reserve)) -gt $((2 << 20)) ] || fail "$bin reserves only 0x$reserve bytes of stack"
  return 0
}

build_cross() {
  bash tools/setup.sh cross
  configure "$ARM_BUILD" cmake/toolchain-arm.cmake
  cmake --build "$ARM_BUILD" --target vomtarn -j "$JOBS"
  check_arm_binary

  configure "$WIN_BUILD" cmake/toolchain-win32.cmake
  cmake --build "$WIN_BUILD" --target vomtarn -j "$JOBS"
  check_win_binary
  i686-w64-mingw32-g++ -std=c++17 -O2 -Wall -Wextra -Werror -static \
    -o "$WIN_BUILD/relay.exe" tests/cross/relay.cpp
  say "cross: built $ARM_BUILD/vomtarn and $WIN_BUILD/vomtarn.exe"
}

build_native() {
  bash tools/configure.sh "$NATIVE_BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$NATIVE_BUILD" --target vomtarn -j "$JOBS"
}

# ---------------------------------------------------------------------------------------------
# Runners. Each takes the program's arguments; standard input is the caller's. The UCI
# dialogue of the Windows build goes through the relay instead, so that the engine reads a
# Windows pipe and its pipe test is the one that decides.

run_native() { "$NATIVE_BUILD/vomtarn" "$@"; }
run_arm() { qemu-arm "$ARM_BUILD/vomtarn" "$@"; }
run_win() { wine "$WIN_BUILD/vomtarn.exe" "$@"; }

start_wine() {
  WINE_HOME=$(mktemp -d)
  export WINEPREFIX=$WINE_HOME/prefix WINEARCH=win32 WINEDEBUG=-all
  # No browser and no .NET runtime in the prefix: nothing here needs them, and they would
  # be offered for download.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  wine wineboot --init >/dev/null 2>&1 || true
}

stop_wine() {
  if [ -n "${WINE_HOME:-}" ]; then
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WINE_HOME"
  fi
}

# ---------------------------------------------------------------------------------------------
# What is compared: each output is made comparable first. Windows writes CR LF; the CR goes.

strip_cr() { tr -d '\r'; }
# Search times vary from run to run and between builds; all else must be equal.
strip_times() { sed -E 's/ time [0-9]+//; /^time = /d'; }

capture() { # name runner args... ; stdout to $WORK/name.out, stderr to $WORK/name.err
  local name=$1 status=0
  shift
  "$@" </dev/null >"$WORK/$name.raw" 2>"$WORK/$name.err" || status=$?
  strip_cr <"$WORK/$name.raw" >"$WORK/$name.out"
  [ $status -eq 0 ] || fail "$name: exit status $status"
  [ -s "$WORK/$name.out" ] || fail "$name: printed nothing (is the emulator complete?)"
}

check_perft() { # build runner
  local build=$1 runner=$2 fens
  capture "perft-$build" "$runner" perft
  local out=$WORK/perft-$build.out
  grep -q 'Incorrect perft' "$WORK/perft-$build.err" && fail "perft-$build: Incorrect perft"
  fens=$(grep -cv -e $'\t' -e '^speed: ' "$out" || true)
  [ "$fens" -eq 26 ] || fail "perft-$build: $fens positions instead of 26"
  grep -Eq '^speed: [0-9]+ leaf/sec$' "$out" || fail "perft-$build: no speed line"
  diff <(grep -v '^speed: ' "$WORK/perft-native.out") <(grep -v '^speed: ' "$out") >"$WORK/perft-$build.diff" ||
    fail "perft-$build differs from the native build:"$'\n'"$(head -20 "$WORK/perft-$build.diff")"
  say "cross: $build perft: 26 rows as native, $(grep '^speed: ' "$out")"
}

bench_available() {
  run_native bench </dev/null >"$WORK/bench-native.out" 2>/dev/null || return 1
  grep -q '^signature = ' "$WORK/bench-native.out"
}

check_bench() { # build runner
  local build=$1 runner=$2
  capture "bench-$build" "$runner" bench
  local out=$WORK/bench-$build.out ours theirs
  theirs=$(grep '^signature = ' "$WORK/bench-native.out")
  ours=$(grep '^signature = ' "$out" || true)
  [ -n "$ours" ] || fail "bench-$build: no signature line"
  [ "$ours" = "$theirs" ] || fail "bench-$build: '$ours', native '$theirs'"
  diff <(strip_times <"$WORK/bench-native.out") <(strip_times <"$out") >"$WORK/bench-$build.diff" ||
    fail "bench-$build: same signature, other search lines:"$'\n'"$(head -20 "$WORK/bench-$build.diff")"
  say "cross: $build bench: $ours, $(grep '^time = ' "$out")"
}

# ---------------------------------------------------------------------------------------------
# A UCI dialogue, driven line by line: each command is sent once the reply before it is in, so
# the timed search really gets its "stop" while it runs. The transcript holds what was sent
# ("> " lines) and every reply line, without CR.

REPLY_SECONDS=${REPLY_SECONDS:-120}

uci_send() {
  printf '%s\n' "$1" >&"$UCI_TO"
  printf '> %s\n' "$1" >>"$UCI_LOG"
}

uci_expect() { # glob [seconds]: reads replies up to the first one that matches
  local pattern=$1 seconds=${2:-$REPLY_SECONDS} line deadline=$((SECONDS + ${2:-$REPLY_SECONDS}))
  while [ $SECONDS -lt $deadline ]; do
    if IFS= read -r -t $((deadline - SECONDS)) line <&"$UCI_FROM"; then
      line=${line%$'\r'}
      printf '%s\n' "$line" >>"$UCI_LOG"
      # shellcheck disable=SC2053
      [[ $line == $pattern ]] && return 0
    elif [ $? -le 128 ]; then
      printf '!! output ended, waiting for "%s"\n' "$pattern" >>"$UCI_LOG"
      return 1
    fi
  done
  printf '!! nothing like "%s" within %ss\n' "$pattern" "$seconds" >>"$UCI_LOG"
  return 1
}

uci_finish() { # waits for the engine to end on its own; its status is the session's
  local deadline=$((SECONDS + REPLY_SECONDS)) status=0
  exec {UCI_TO}>&-
  while kill -0 "$UCI_PID" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
  if kill -0 "$UCI_PID" 2>/dev/null; then
    printf '!! still running after "quit"\n' >>"$UCI_LOG"
    kill "$UCI_PID" 2>/dev/null || true
    wait "$UCI_PID" 2>/dev/null || true
    return 1
  fi
  wait "$UCI_PID" || status=$?
  # Whatever came after the last awaited reply belongs to the transcript too.
  strip_cr <&"$UCI_FROM" >>"$UCI_LOG" || true
  exec {UCI_FROM}<&-
  [ $status -eq 0 ] || printf '!! exit status %s\n' "$status" >>"$UCI_LOG"
  return $status
}

# The searched positions: a quiet opening position to a fixed depth, and for the timed search
# one whose best move (taking the loose queen) is found at every depth, so that how far the
# search gets before "stop" does not change the move.
UCI_DEPTH=${UCI_DEPTH:-8}
TIMED_FEN="rnb1kbnr/pppp1ppp/8/4p1q1/3P4/2N5/PPP1PPPP/R1BQKBNR w KQkq - 0 1"
TIMED_MOVE=c1g5

uci_dialogue() {
  uci_send "uci" && uci_expect "uciok" &&
  uci_send "isready" && uci_expect "readyok" &&
  uci_send "ucinewgame" &&
  uci_send "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5" &&
  uci_send "go depth $UCI_DEPTH" && uci_expect "bestmove *" &&
  uci_send "eval" && uci_expect "eval = *" &&
  uci_send "position fen $TIMED_FEN" &&
  uci_send "go movetime 600000" && uci_expect "info *pv*" &&
  sleep 1 &&
  uci_send "isready" && uci_send "stop" && STOP_SENT=$SECONDS && uci_expect "bestmove *" 60 &&
  STOP_SECONDS=$((SECONDS - STOP_SENT)) &&
  uci_send "isready" && uci_expect "readyok" &&
  uci_send "position startpos moves d2d4 d7d5 c2c4" &&
  uci_send "eval" && uci_expect "eval = *" &&
  input_dialogue &&
  uci_send "quit"
}

# Input as a careless or hostile client sends it: every build must read it alike.
FLOOD_LINES=${FLOOD_LINES:-20000}
input_dialogue() {
  uci_send "position fen $TIMED_FEN" &&
  uci_send "go infinite" && uci_expect "info *pv*" &&
  uci_send "isready now" && uci_expect "readyok" &&
  uci_send " isready" && uci_expect "readyok" &&
  # A flood of lines that are no command, then "stop": the move comes at once.
  { printf 'xyzzy\n%.0s' $(seq "$FLOOD_LINES") >&"$UCI_TO"; printf '> xyzzy (%s lines)\n' "$FLOOD_LINES" >>"$UCI_LOG"; } &&
  uci_send "stop" && FLOOD_STOP_SENT=$SECONDS && uci_expect "bestmove *" 60 &&
  FLOOD_STOP_SECONDS=$((SECONDS - FLOOD_STOP_SENT)) &&
  # A line past the length limit is dropped with a notice; the dialogue goes on.
  { head -c 1100000 /dev/zero | tr '\0' x >&"$UCI_TO"; printf '\n' >&"$UCI_TO"; printf '> x (1100000 bytes)\n' >>"$UCI_LOG"; } &&
  uci_expect "info string input line longer than *" &&
  uci_send "isready" && uci_expect "readyok" &&
  # A number past its range saturates and the rest of the line is still read.
  uci_send "go movetime 300 nodes 99999999999999999999999" && uci_expect "bestmove *"
}

# Deep searches, for the stack: checks extend the mating lines far below the nominal depth.
DEEP_DEPTH=${DEEP_DEPTH:-30}
DEEP_FENS=(
  "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1"
  "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1"
  "8/8/8/8/8/3k4/8/3KQ3 w - - 0 1"
)

deep_dialogue() {
  local fen
  uci_send "uci" && uci_expect "uciok" || return 1
  for fen in "${DEEP_FENS[@]}"; do
    uci_send "position fen $fen" && uci_send "go depth $DEEP_DEPTH" && uci_expect "bestmove *" ||
      return 1
  done
  uci_send "quit"
}

run_uci_session() { # name dialogue command...
  local name=$1 dialogue=$2 ok=0
  shift 2
  UCI_LOG=$WORK/$name.log
  STOP_SECONDS=
  FLOOD_STOP_SECONDS=
  : >"$UCI_LOG"
  coproc UCI_ENGINE { exec "$@" 2>&1; }
  UCI_PID=$UCI_ENGINE_PID
  # Own copies of the ends: bash closes the coproc's when it reaps it, replies unread.
  exec {UCI_TO}>&"${UCI_ENGINE[1]}" {UCI_FROM}<&"${UCI_ENGINE[0]}"
  eval "exec ${UCI_ENGINE[1]}>&- ${UCI_ENGINE[0]}<&-"
  "$dialogue" || ok=1
  uci_finish || ok=1
  [ $ok -eq 0 ] || fail "$name:"$'\n'"$(tail -20 "$UCI_LOG")"
}

# The timed search's own lines depend on the speed of the build; its move does not.
normal_uci() {
  strip_times | sed -E '/^> go (movetime|infinite)/,/^bestmove/{/^info (score|depth)/d}'
}

uci_available() {
  printf 'uci\nquit\n' | timeout 20 "$NATIVE_BUILD/vomtarn" 2>/dev/null | grep -q '^uciok$'
}

same_as_native() { # name normaliser
  diff <("$2" <"$WORK/$1-native.log") <("$2" <"$WORK/$1-$BUILD_NAME.log") >"$WORK/$1-$BUILD_NAME.diff" ||
    fail "$1-$BUILD_NAME differs from the native build:"$'\n'"$(head -30 "$WORK/$1-$BUILD_NAME.diff")"
}

check_uci() { # build command...
  BUILD_NAME=$1
  shift
  run_uci_session "uci-$BUILD_NAME" uci_dialogue "$@"
  [ "${STOP_SECONDS:-99}" -le 10 ] || fail "uci-$BUILD_NAME: bestmove came ${STOP_SECONDS}s after stop"
  [ "${FLOOD_STOP_SECONDS:-99}" -le 10 ] ||
    fail "uci-$BUILD_NAME: bestmove came ${FLOOD_STOP_SECONDS}s after stop behind $FLOOD_LINES lines"
  same_as_native uci normal_uci
  say "cross: $BUILD_NAME uci: replies as native (bestmove ${STOP_SECONDS}s after stop)"

  run_uci_session "deep-$BUILD_NAME" deep_dialogue "$@"
  same_as_native deep strip_times
  say "cross: $BUILD_NAME depth $DEEP_DEPTH on ${#DEEP_FENS[@]} positions: as native"
}

# ---------------------------------------------------------------------------------------------

test_cross() {
  bash tools/setup.sh cross-test
  build_native
  build_cross

  WORK=$(mktemp -d)
  trap 'stop_wine; rm -rf "$WORK"' EXIT
  start_wine

  capture perft-native run_native perft
  check_perft arm run_arm
  check_perft win32 run_win

  if bench_available; then
    check_bench arm run_arm
    check_bench win32 run_win
  else
    say "cross: SKIP bench: the native build prints no signature yet"
  fi

  if uci_available; then
    run_uci_session uci-native uci_dialogue "$NATIVE_BUILD/vomtarn"
    run_uci_session deep-native deep_dialogue "$NATIVE_BUILD/vomtarn"
    grep -q "^bestmove $TIMED_MOVE" <(sed -n '/^> go movetime/,/^bestmove/p' "$WORK/uci-native.log") ||
      fail "uci-native: the timed search did not play $TIMED_MOVE"
    check_uci arm qemu-arm "$ARM_BUILD/vomtarn"
    check_uci win32 env -C "$WIN_BUILD" wine relay.exe vomtarn.exe
  else
    say "cross: SKIP uci: the native build does not answer uci with uciok yet"
  fi

  say "cross: speed (native, arm under qemu, win32 under wine)"
  local b bench
  for b in native arm win32; do
    bench=$(sed -n 's/^time = \(.*\)/\1 s/p' "$WORK/bench-$b.out" 2>/dev/null || true)
    printf '  %-7s perft %-28s bench %s\n' "$b" \
      "$(sed -n 's/^speed: //p' "$WORK/perft-$b.out")" "${bench:--}"
  done
  say "cross: all checks passed"
}

case ${1:-} in
  build) build_cross ;;
  test) test_cross ;;
  *)
    echo "usage: $0 build|test" >&2
    exit 2
    ;;
esac
