#!/bin/sh
# Two runs without --seed draw different seeds (and log them); two runs of the game scene in free
# build with the same seed log it and end in the same state. $1 is the game, $2 an empty script.
prefs=$(mktemp)
trap 'rm -f "$prefs"' EXIT
run() {
  printf '{"GAME-MODE": "FREEBUILD"}\n' > "$prefs"
  "$1" --headless --scene 1 --frames 30 --script "$2" --prefs "$prefs" $3 2>&1 | grep -E '^seed |final state hash'
}
a=$(run "$1" "$2" "") b=$(run "$1" "$2" "")
c=$(run "$1" "$2" "--seed 42") d=$(run "$1" "$2" "--seed 42")
echo "$a" | grep -q '^seed [0-9]' || { echo "no seed logged: $a"; exit 1; }
[ "$(echo "$a" | head -1)" != "$(echo "$b" | head -1)" ] || { echo "two runs drew the same seed: $a"; exit 1; }
echo "$c" | grep -q '^seed 42$' || { echo "--seed 42 not logged: $c"; exit 1; }
echo "$c" | grep -q 'final state hash' || { echo "no end state: $c"; exit 1; }
[ "$c" = "$d" ] || { echo "same seed, different runs: $c / $d"; exit 1; }
echo seeds-ok
