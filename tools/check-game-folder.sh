#!/usr/bin/env bash
# Checks that a build makes the game folder whole again however it was left.
# On a tree already built (tools/build.sh): the folder is moved away, the
# "game" target must make it again, file for file; then a data file, a folder
# of pictures, savegame/ and both programs are removed, and the default target
# must put them back. Only the folder's data is made again (nothing compiles).
# The folder as it was, with any quests saved in its savegame/, is put back at
# the end.
#   bash tools/check-game-folder.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
game=$build/game
# Several jobs at once: a step that counts on another one's folder fails
# only when they run side by side.
jobs=$(nproc)
[ "$jobs" -ge 4 ] || jobs=4

fail() { echo "check-game-folder: $*" >&2; exit 1; }
[ -f "$build/CMakeCache.txt" ] && [ -d "$game" ] || fail "no built game folder in $build (run tools/build.sh first)"

# Every file and folder of a game folder, but for the quests in savegame/.
listing() { (cd "$1" && find . -mindepth 1 ! -path './savegame/*' | LC_ALL=C sort); }

keep=$(mktemp -d "$build/game-check.XXXXXX")
mv "$game" "$keep/game"
restore() {
  rm -rf "$game"
  mv "$keep/game" "$game"
  rm -rf "$keep"
}
trap restore EXIT
before=$(listing "$keep/game")

# Builds a target with its output kept aside, shown when it fails.
build_target() {
  local what=$1; shift
  if ! cmake --build "$build" -j "$jobs" "$@" >"$keep/build.log" 2>&1; then
    tail -n 40 "$keep/build.log" >&2
    fail "the build failed $what"
  fi
}

# The game folder must hold what it held before, the programs as built.
check_folder() {
  local what=$1 p d
  for p in vellrun vellconf; do
    [ -x "$game/$p" ] || fail "$game/$p is missing $what"
    cmp -s "$build/$p" "$game/$p" || fail "$game/$p is not the program just built $what"
  done
  for d in data maps pics savegame; do
    [ -d "$game/$d" ] || fail "$game/$d/ is missing $what"
  done
  if ! diff <(echo "$before") <(listing "$game") >"$keep/diff"; then
    head -n 40 "$keep/diff" >&2
    fail "$game differs from the folder first built $what (< first built, > now)"
  fi
}

what="after $game was removed (target game)"
build_target "$what" --target game
check_folder "$what"

rm -f "$game/data/actions.dat" "$game/vellrun" "$game/vellconf"
rm -rf "$game/pics/other" "$game/savegame"
what="after data/actions.dat, pics/other/, savegame/ and the programs were removed (target all)"
build_target "$what"
check_folder "$what"

echo "check-game-folder: $game is made whole again"
