#!/bin/sh
# The factor of the tests' time limits that the machine asks for
# (VELL_TEST_SLOWNESS, tests/support/TestSlowness.h). This is the one rule
# for it: tools/test.sh sets the variable from it, and every test program
# asks it again for the load when the program starts. 1 below half a task
# a processor (the load average of the last minute over the processors
# online); else one more for each task a processor, rounded up, at most 8;
# at least 2 when the tests may use fewer than 4 processors. Prints the
# factor.
#
#   sh tools/test-slowness.sh                      this machine now
#   sh tools/test-slowness.sh LOAD ONLINE USABLE   that load average, on so
#                                                  many processors online, of
#                                                  which the tests may use so
#                                                  many
set -eu
if [ $# -eq 0 ]; then
    load=0
    read -r load _ </proc/loadavg 2>/dev/null || true
    set -- "$load" "$(getconf _NPROCESSORS_ONLN)" "$(nproc)"
fi
[ $# -eq 3 ] || { echo "usage: $0 [LOAD ONLINE USABLE]" >&2; exit 2; }
awk -v load="$1" -v online="$2" -v usable="$3" 'BEGIN {
    load += 0; online += 0; usable += 0
    per = online > 0 && load > 0 ? load / online : 0
    f = 1
    if (per >= 0.5) {
        up = int(per)
        if (up < per) up++
        f = 1 + up
    }
    if (f > 8) f = 8
    if (usable > 0 && usable < 4 && f < 2) f = 2
    print f }'
