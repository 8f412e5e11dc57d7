# Source this file to get a ready Wine environment for running the x86_64 test
# programs by hand: a Wine prefix with the CJK font mapping, an Xvfb display
# and a persistent wineserver. The test command runs its tests in isolation
# slots instead (scripts/slots.sh); here the tests that share machine-wide
# state take the prefix in turn (scripts/slot-run.sh).
#   VEXA_WINEPREFIX  prefix to use (default ~/.local/share/vexa-vpn/wine-dev,
#                    beside the run command's prefix)
#   VEXA_DISPLAY     X display number (default 77)

# shellcheck source=wine-prefix.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"
export WINEPREFIX=${VEXA_WINEPREFIX:-${WINEPREFIX:-$HOME/.local/share/vexa-vpn/wine-dev}}

vexa_start_xvfb() {
  local n=${VEXA_DISPLAY:-77}
  # A socket left by a server that is gone (a machine restored from a
  # snapshot, say) would make every window test fail: start a new one then.
  local sock="/tmp/.X11-unix/X$n"
  if [ -S "$sock" ] && ! python3 -c 'import socket, sys
socket.socket(socket.AF_UNIX).connect(sys.argv[1])' "$sock" 2>/dev/null; then
    rm -f "$sock" "/tmp/.X$n-lock"
  fi
  if [ ! -e "/tmp/.X11-unix/X$n" ]; then
    (Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &)
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  fi
  export DISPLAY=":$n"
}

vexa_start_xvfb
vexa_make_prefix
/usr/lib/wine/wineserver -p 2>/dev/null || true
# The first program of a session starts Wine's background services (and the
# desktop when there is a display); they would inherit that program's output
# pipe and keep it open, so the first test's runner would wait forever. Start
# them here, with no pipe to inherit.
"$WINELOADER" cmd /c exit </dev/null >/dev/null 2>&1 || true
