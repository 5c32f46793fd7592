# Sourced by the scripts that need an X display (the tests, the benchmarks):
# with none usable, starts an Xvfb of its own, on a display number that the
# server itself picks among the free ones and reports (so that two scripts
# starting at once never share one, nor stop each other's), exports DISPLAY
# and stops it again when the script exits.
xvfb_pid=
stop_own_display() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
ensure_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    return 0
  fi
  local numfile
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset 3>"$numfile" >/dev/null 2>&1 &
  xvfb_pid=$!
  trap stop_own_display EXIT
  # The server writes its number and a newline once it listens.
  for _ in $(seq 300); do
    [ "$(wc -l <"$numfile")" -ge 1 ] && break
    sleep 0.1
  done
  export DISPLAY=":$(head -n 1 "$numfile")"
  rm -f "$numfile"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}
