#!/usr/bin/env bash
# Checks that a build makes the game folder whole again however it was left.
# On a tree already built: the folder is removed, and the "game" target must
# make it again, file for file; then a data file, a folder of pictures,
# savegame/ and both programs are removed, and the default target must put
# them back. Only the folder's data is made again (nothing compiles).
#
# It removes the game folder it checks, so it runs on one that nobody plays
# from: the sanitizer build's (tools/test.sh runs it there). It refuses
# build/, whose game folder is the player's (tools/run-game.sh plays from
# it), and a game folder with quests in its savegame/.
#   bash tools/check-game-folder.sh [build folder, default build-asan]
# Its own test (tests/gamefolder/check-test.sh) names another folder as the
# one played from with CHECK_GAME_FOLDER_PLAYED_BUILD.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-asan}
game=$build/game
played=${CHECK_GAME_FOLDER_PLAYED_BUILD:-build}
# Several jobs at once: a step that counts on another one's folder fails
# only when they run side by side.
jobs=$(nproc)
[ "$jobs" -ge 4 ] || jobs=4

fail() { echo "check-game-folder: $*" >&2; exit 1; }
[ "$(realpath -m "$build")" != "$(realpath -m "$played")" ] ||
  fail "$game is the folder the game is played from (tools/run-game.sh): the check removes the folder it checks; give it a build folder nobody plays from (build-asan)"
[ -f "$build/CMakeCache.txt" ] && [ -d "$game" ] || fail "no built game folder in $build (build it first: tools/build.sh asan)"
quests=$(find "$game/savegame" -mindepth 1 -print -quit 2>/dev/null || true)
[ -z "$quests" ] || fail "$game/savegame/ holds quests ($quests): the check removes that folder; move them away first"

# Every file and folder of a game folder.
listing() { (cd "$1" && find . -mindepth 1 | LC_ALL=C sort); }
before=$(listing "$game")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Builds a target with its output kept aside, shown when it fails.
build_target() {
  local what=$1; shift
  if ! cmake --build "$build" -j "$jobs" "$@" >"$work/build.log" 2>&1; then
    tail -n 40 "$work/build.log" >&2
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
  if ! diff <(echo "$before") <(listing "$game") >"$work/diff"; then
    head -n 40 "$work/diff" >&2
    fail "$game differs from the folder first built $what (< first built, > now)"
  fi
}

rm -rf "$game"
what="after $game was removed (target game)"
build_target "$what" --target game
check_folder "$what"

rm -f "$game/data/actions.dat" "$game/vellrun" "$game/vellconf"
rm -rf "$game/pics/other" "$game/savegame"
what="after data/actions.dat, pics/other/, savegame/ and the programs were removed (target all)"
build_target "$what"
check_folder "$what"

echo "check-game-folder: $game is made whole again"
