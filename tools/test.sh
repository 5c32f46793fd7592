#!/usr/bin/env bash
# Builds the game twice (normal, and with AddressSanitizer + UBSan) and runs
# the whole test suite on both. Starts its own Xvfb when there is no display.
#
# The tests run on the processors this command may use (`taskset -c 0,1 bash
# tools/test.sh` keeps them to two): each test declares what it occupies in
# halves of a processor (tests/CMakeLists.txt), and ctest runs at once as
# many as twice the processors carry, so the tests never ask for more than
# the processors give.
# Every time limit of the tests grows with VELL_TEST_SLOWNESS: unless it is
# set, it is chosen here from the machine's size and its load
# (tools/test-slowness.sh), and doubled for the sanitizer build. Each test
# program also asks the same rule for the load when it starts and takes what
# that asks for when it is more (work that began after this command, such as
# a second run beside it).
# It leaves the game folder the game is played from (build/game) as it
# finds it after the build, and checks so; that a build makes a game folder
# whole again it checks on the sanitizer build's (tools/check-game-folder.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh

. tools/display.sh
ensure_display
export SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1

jobs=$(nproc)
halves=$((2 * jobs))
slowness=${VELL_TEST_SLOWNESS:-$(sh tools/test-slowness.sh)}
asan_slowness=$(awk -v f="$slowness" 'BEGIN { print 2 * f }')
timeout_for() { awk -v s="$1" -v f="$2" 'BEGIN { printf "%d\n", s * f }'; }
echo "test.sh: $jobs processors, VELL_TEST_SLOWNESS $slowness (sanitizer build: $asan_slowness)"

status=0
bash tools/build.sh normal

# build/game is the player's folder (tools/run-game.sh plays from it, its
# quests are in savegame/): after the build, the test command only reads it.
# A quest put there now, and every file and folder of it, must be as they
# were after each step that follows; the quest goes at the end.
player=build/game
marks=$(mktemp -d)
quest=$player/savegame/test-sh-quest-$$
trap 'rm -f "$quest"; rm -rf "$marks"; stop_own_display' EXIT
cp "$player/data/savegame.dat" "$quest"
# Every file and folder with its inode, mode, size, times and bytes, but
# for what a game or launcher played meanwhile writes: the other quests in
# savegame/, the settings in data/ and those two folders' times.
player_folder() {
  (cd "$player" || exit
   others=(\( -path './savegame/*' ! -path "./savegame/${quest##*/}" -o -path './data/config.dat*' \) -prune -o)
   find . "${others[@]}" \( -path ./savegame -o -path ./data \) -printf '%y %i %m %p\n' \
     -o -printf '%y %i %m %s %T@ %C@ %p\n' | LC_ALL=C sort &&
     find . "${others[@]}" -type f -exec sha256sum {} + | LC_ALL=C sort -k 2)
}
player_folder >"$marks/before"
# Each step is judged on what it changed itself.
untouched_after() {
  player_folder >"$marks/now" 2>&1
  if ! diff "$marks/before" "$marks/now" >"$marks/diff"; then
    echo "test.sh: $1 changed $player, the folder the game is played from" \
         "(< before, > after; a line is a file's or folder's type, inode, mode, size, times" \
         "of the last change to its bytes and to it or its name, and path, or the hash of its bytes):" >&2
    head -n 40 "$marks/diff" >&2
    mv "$marks/now" "$marks/before"
    return 1
  fi
}
echo "test.sh: $quest put into the player's folder; $player must stay as it is"

(cd build && VELL_TEST_SLOWNESS=$slowness ctest --output-on-failure -j "$halves" \
    --timeout "$(timeout_for 900 "$slowness")") || status=1
untouched_after "the normal build's tests" || status=1
bash tools/build.sh asan
# A build makes the game folder whole again: checked on the sanitizer
# build's game folder, which nobody plays from, before its tests read it;
# then the check's own test.
bash tools/check-game-folder.sh build-asan || status=1
bash tests/gamefolder/check-test.sh || status=1
untouched_after "the sanitizer build and the game folder check" || status=1
(cd build-asan && VELL_TEST_SLOWNESS=$asan_slowness ctest --output-on-failure -j "$halves" \
    --timeout "$(timeout_for 1500 "$asan_slowness")") || status=1
untouched_after "the sanitizer build's tests" || status=1
exit $status
