#!/usr/bin/env bash
# Runs a command on an X server of its own (an Xvfb that this script starts
# and stops), whatever DISPLAY says: for tests that type into the focused
# window and look at every window on the display, beside other tests.
#   own-display.sh COMMAND [ARGUMENT...]
set -euo pipefail
unset DISPLAY
. "$(dirname "$0")/display.sh"
ensure_display
# Not exec: the server is stopped when this script exits, with the
# command's status.
"$@"
