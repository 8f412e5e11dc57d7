#!/usr/bin/env bash
# Runs one test command in the isolation slot CTest handed its test
# (CTEST_RESOURCE_GROUP_0_SLOT="id:<n>,slots:<k>", from the resource spec
# that scripts/wine-tests.sh writes): inside the slot's network namespace,
# with its display and Wine prefix (scripts/slots.sh; VEXA_SLOTS_DIR names
# the slots). The Windows test programs' CROSSCOMPILING_EMULATOR.
#   slot-run.sh [--alone] <command> [arguments]   (the command: wine64 and
#             a test program, or a Linux program such as python3)
#   --alone   the test shares machine-wide state (the system proxy, the tray,
#             port 10709): outside the slots it runs with no other test
# A command given no slot (a test program listing its tests) runs in slot 0.
# Outside a slot run (by hand after sourcing scripts/wine-env.sh) everything
# runs in the caller's environment; the --alone tests then take the prefix's
# test lock to themselves while the others share it.
set -euo pipefail

alone=0
if [ "${1:-}" = --alone ]; then
  alone=1
  shift
fi
command=("$@")

if [ -z "${VEXA_SLOTS_DIR:-}" ]; then
  lock="${WINEPREFIX:-$HOME/.wine}.tests-lock"
  # -o: the Wine programs started (the wineserver among them) keep no lock.
  if [ $alone = 1 ]; then
    exec flock -o -x "$lock" "${command[@]}"
  fi
  exec flock -o -s "$lock" "${command[@]}"
fi

slot=0
if [ -n "${CTEST_RESOURCE_GROUP_0_SLOT:-}" ]; then
  slot=${CTEST_RESOURCE_GROUP_0_SLOT#id:}
  slot=${slot%%,*}
fi
env_file="$VEXA_SLOTS_DIR/$slot/env"
[ -f "$env_file" ] || { echo "slot-run: no slot $slot in $VEXA_SLOTS_DIR" >&2; exit 1; }
# shellcheck source=/dev/null
source "$env_file"
enter=(nsenter --net="/proc/$VEXA_SLOT_PID/ns/net" -- env DISPLAY="$DISPLAY")
# Every test finds the slot's pointer parked in the screen's far corner
# (scripts/slots.sh makes the screen 1280x1024), clear of the windows tests
# open, wherever the test before left it: a window that opens under the
# pointer gets mouse moves of its own between a test's posted clicks.
"${enter[@]}" /usr/bin/xdotool mousemove 1279 1023 >/dev/null 2>&1 || true
exec "${enter[@]}" WINEPREFIX="$WINEPREFIX" \
  WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8 "${command[@]}"
