#!/usr/bin/env bash
# The game folder check's own test (tools/test.sh runs it): the check run on
# a stand-in build (fixture/CMakeLists.txt) must pass on a sound one and
# fail, with the message that names the fault, on builds that leave the
# programs out, copy a stale program or never make the data again; it must
# refuse a game folder with quests in it, and the folder the game is played
# from, and leave both as they were.
#   bash tests/gamefolder/check-test.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check=$here/../../tools/check-game-folder.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A stand-in build in $work/NAME with the given fault, built as
# tools/run-game.sh and tools/test.sh build theirs (target game, then all).
fixture() {
  local dir=$work/$1
  cmake -S "$here/fixture" -B "$dir" -DFAULT="$2" >"$work/$1.log" 2>&1 &&
    cmake --build "$dir" --target game >>"$work/$1.log" 2>&1 &&
    cmake --build "$dir" >>"$work/$1.log" 2>&1 ||
    { echo "FAIL: $1: the stand-in build failed"; cat "$work/$1.log"; return 1; }
}

# expect NAME EXIT MESSAGE [VARIABLE=VALUE...]: the check on $work/NAME must
# exit with EXIT and print MESSAGE as a line of its own.
expect() {
  local name=$1 code=$2 message=$3 status=0 report
  shift 3
  report=$(env "$@" bash "$check" "$work/$name" 2>&1) || status=$?
  if [ "$status" -ne "$code" ] || ! grep -qxF -- "$message" <<<"$report"; then
    echo "FAIL: $name: the check was to exit with $code and say: $message"
    echo "It exited with $status and said:"
    echo "$report"
    failures=$((failures + 1))
  fi
}

# name | fault | what the check must say (GAME: the stand-in's game folder)
while IFS='|' read -r name fault message; do
  fixture "$name" "$fault" || { failures=$((failures + 1)); continue; }
  game=$work/$name/game
  code=1
  [ "$fault" != none ] || code=0
  expect "$name" "$code" "check-game-folder: ${message//GAME/$game}"
done <<'CASES'
sound|none|GAME is made whole again
programs-after-link|programs-after-link|GAME/vellrun is missing after GAME was removed (target game)
programs-only-for-game|programs-only-for-game|GAME/vellrun is missing after data/actions.dat, pics/other/, savegame/ and the programs were removed (target all)
programs-stale|programs-stale|GAME/vellrun is not the program just built after GAME was removed (target game)
data-at-configure|data-at-configure|GAME/data/ is missing after GAME was removed (target game)
CASES

# Refused, and left as they were: a folder with a quest, and the folder the
# game is played from (here the stand-in's, as the check's own test may name
# it).
snapshot() { (cd "$1" && find . -printf '%y %i %m %s %T@ %C@ %p\n' | LC_ALL=C sort && find savegame -type f -exec cat {} +); }
untouched() {
  if ! snapshot "$1" | diff "$work/before" - >/dev/null; then
    echo "FAIL: $2: the check changed $1"
    failures=$((failures + 1))
  fi
}
if fixture quest none; then
  game=$work/quest/game
  printf 'a quest\n' >"$game/savegame/QUEST"
  snapshot "$game" >"$work/before"
  expect quest 1 "check-game-folder: $game/savegame/ holds quests ($game/savegame/QUEST): the check removes that folder; move them away first"
  untouched "$game" "quest"
else
  failures=$((failures + 1))
fi
if fixture played none; then
  game=$work/played/game
  snapshot "$game" >"$work/before"
  expect played 1 "check-game-folder: $game is the folder the game is played from (tools/run-game.sh): the check removes the folder it checks; give it a build folder nobody plays from (build-asan)" \
    CHECK_GAME_FOLDER_PLAYED_BUILD="$work/played"
  untouched "$game" "played"
else
  failures=$((failures + 1))
fi

[ $failures -eq 0 ] && echo "the game folder check's checks hold"
exit $((failures > 0))
