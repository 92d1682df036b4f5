#!/usr/bin/env bash
# End to end through a client written elsewhere: Debian's polyglot, a UCI adapter, drives the
# engine in its epd-test mode over a few test positions. Every command it sends must be
# answered, the engine must end with status 0, and every move it plays must be legal.
#
#   tools/polyglot_session.sh [engine]     (default: build/vomtarn)
#
# POSITIONS (default 6) positions are taken from the top of EPD.
set -euo pipefail
cd "$(dirname "$0")/.."

ENGINE=$(realpath "${1:-build/vomtarn}")
EPD=$(realpath "${EPD:-../shared/data/win_at_chess_test.epd}")
POSITIONS=${POSITIONS:-6}

fail() {
  printf 'polyglot session: FAIL: %s\n' "$*" >&2
  exit 1
}

[ -x "$ENGINE" ] || fail "no engine at $ENGINE"
[ -f "$EPD" ] || fail "no positions at $EPD"

find_polyglot() { command -v polyglot || { [ -x /usr/games/polyglot ] && echo /usr/games/polyglot; } || true; }
POLYGLOT=$(find_polyglot)
if [ -z "$POLYGLOT" ]; then
  # Its package recommends chess engines of its own; only ours is ever run here.
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends polyglot >/dev/null
  POLYGLOT=$(find_polyglot)
  [ -n "$POLYGLOT" ] || fail "polyglot could not be installed"
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
head -n "$POSITIONS" "$EPD" >"$WORK/positions.epd"

# polyglot looks for a settings file under HOME; it finds none in the work directory.
# Short searches: stopped by polyglot once the solution holds for three depths, else after 1 s.
status=0
# polyglot waits for ever on a move it cannot read, so the whole session has a time limit.
(cd "$WORK" && HOME=$WORK timeout $((30 + 5 * POSITIONS)) "$POLYGLOT" -noini -ec "$ENGINE" -log true -lf session.log \
  epd-test -epd positions.epd -min-depth 4 -max-depth 40 -min-time 0.2 -max-time 1 -depth-delta 3 \
  >result.txt 2>&1) || status=$?
LOG=$WORK/session.log
[ $status -eq 0 ] || fail "polyglot ended with status $status:"$'\n'"$(tail -20 "$WORK/result.txt")"$'\n'"$(tail -20 "$WORK/session.log" 2>/dev/null)"
[ -f "$LOG" ] || fail "polyglot wrote no log"

count() { grep -c -- "$1" "$LOG" || true; }
sent_go=$(count 'Adapter->Engine: go ')
moves=$(count 'Engine->Adapter: bestmove ')
sent_ready=$(count 'Adapter->Engine: isready$')
ready=$(count 'Engine->Adapter: readyok$')

grep -q 'Engine->Adapter: uciok$' "$LOG" || fail "no uciok:"$'\n'"$(head -20 "$LOG")"
[ "$sent_go" -eq "$POSITIONS" ] || fail "$sent_go searches for $POSITIONS positions"
[ "$moves" -eq "$sent_go" ] || fail "$moves bestmoves for $sent_go searches"
[ "$ready" -eq "$sent_ready" ] || fail "$ready readyoks for $sent_ready isreadys"
grep -q 'Child exited with status 0' "$LOG" || fail "the engine did not end with status 0:"$'\n'"$(tail -10 "$LOG")"
grep -qi 'illegal' "$WORK/result.txt" "$LOG" && fail "polyglot saw an illegal move:"$'\n'"$(grep -i illegal "$WORK/result.txt" "$LOG")"

# Each move played in the position it was asked for: the engine's own move reader refuses any
# text that is not a legal move of that position.
sed -n -e 's/^.*Adapter->Engine: \(position fen .*\)$/\1/p' -e 's/^.*Engine->Adapter: bestmove \([^ ]*\).*$/\1/p' "$LOG" |
  paste -d ' ' - - | sed 's/ \([^ ]*\)$/ moves \1/' >"$WORK/replay.txt"
[ "$(wc -l <"$WORK/replay.txt")" -eq "$POSITIONS" ] || fail "positions and moves do not pair up"
{ sed 's/$/\neval/' "$WORK/replay.txt"; echo quit; } | timeout 60 "$ENGINE" >"$WORK/replay.out"
grep -q '^info string' "$WORK/replay.out" &&
  fail "an illegal move:"$'\n'"$(paste -d '\n' "$WORK/replay.txt" <(grep '^info string' "$WORK/replay.out"))"
[ "$(grep -c '^eval = ' "$WORK/replay.out")" -eq "$POSITIONS" ] || fail "the replay did not answer every eval"

printf 'polyglot session: %s positions, every command answered, every move legal; %s\n' \
  "$POSITIONS" "$(grep -o 'score=[0-9]*/[0-9]*' "$WORK/result.txt" | tail -1)"
