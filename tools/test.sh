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
bash tools/check-game-folder.sh || status=1
(cd build && VELL_TEST_SLOWNESS=$slowness ctest --output-on-failure -j "$halves" \
    --timeout "$(timeout_for 900 "$slowness")") || status=1
bash tools/build.sh asan
(cd build-asan && VELL_TEST_SLOWNESS=$asan_slowness ctest --output-on-failure -j "$halves" \
    --timeout "$(timeout_for 1500 "$asan_slowness")") || status=1
exit $status
