#!/usr/bin/env bash
# Runs one test command in the isolation slot CTest handed its test
# (CTEST_RESOURCE_GROUP_0_SLOT="id:<n>,slots:<k>", from the resource spec
# that scripts/wine-tests.sh writes): inside the slot's network namespace,
# with its display and Wine prefix (scripts/slots.sh; VEXA_SLOTS_DIR names
# the slots). The Windows test programs' CROSSCOMPILING_EMULATOR.
#   slot-run.sh [--alone] [--limit <seconds>] <command> [arguments]
#             (the command: wine64 and a test program, or a Linux program
#             such as python3)
#   --alone   the test shares machine-wide state (the system proxy, the tray,
#             port 10709): outside the slots it runs with no other test
#   --limit   the test's time limit in seconds of a machine that is not
#             overloaded, on the command alone (scripts/test-limit.sh): one
#             that runs longer is ended (SIGTERM, SIGKILL 10 s later) and
#             fails; the test finds its deadline through VEXA_TEST_DEADLINE
# A command given no slot runs in slot 0; a test program listing its tests
# names its slot in VEXA_SLOT. A test's slot is claimed before it and
# settled after it (scripts/slot-reset.sh) when VEXA_REGISTRY_WATCH is set,
# so nothing one test leaves reaches the next one placed there. The claim and
# the settling are outside the test's limit: CTest's TIMEOUT of a slot test
# covers the limit at its largest stretch and every other bounded step here
# (scripts/slot-bounds.sh, summed by cmake/VexaTesting.cmake), a backstop
# for a slot-run that hangs. A test ended at its limit has its slot
# reset in full right after it; one that CTest ended leaves the slot
# unsettled, and the next test there has it reset in full first.
# Outside a slot run (by hand after sourcing scripts/wine-env.sh) everything
# runs in the caller's environment; the --alone tests then take the prefix's
# test lock to themselves while the others share it.
# A slot whose display has ended is started anew before the test; one that
# cannot be started again ends the whole run at once (CTest, whose process
# scripts/wine-tests.sh names in VEXA_SLOTS_RUN_PID), and this test fails,
# naming the slot and its Xvfb log.
# A command that ends with a status other than 0 has a line saying so
# printed after its output: the tests' FAIL_REGULAR_EXPRESSION
# (cmake/VexaTesting.cmake), since a test judged by its output alone would
# pass a program that crashed after GoogleTest's verdict.
# The caller's GoogleTest variables reach neither a test nor a listing
# (scripts/no-gtest-variables.sh).
set -euo pipefail

# shellcheck source=no-gtest-variables.sh
source "$(dirname "${BASH_SOURCE[0]}")/no-gtest-variables.sh"
vexa_drop_gtest_variables
# shellcheck source=test-limit.sh
source "$(dirname "${BASH_SOURCE[0]}")/test-limit.sh"

alone=0
limit=
while :; do
  case ${1:-} in
    --alone) alone=1; shift ;;
    --limit) limit=$2; shift 2 ;;
    *) break ;;
  esac
done
command=("$@")

# The test's deadline file: in the run's folder of slots (a listing may run
# in a slot beside its test), else in the temporary folder; gone with this
# script.
limit_dir=
if [ -n "$limit" ]; then
  limit_dir=$(mktemp -d "${VEXA_SLOTS_DIR:-${TMPDIR:-/tmp}}/limit.XXXXXX")
  trap 'rm -rf "$limit_dir"' EXIT
  export VEXA_TEST_DEADLINE="Z:${limit_dir//\//\\}\\deadline"
fi
# The most a test's limit stretches: the most a speed the test checks may be
# scaled by (tests/support/TestDeadline.h, ScaledBound).
export VEXA_STRETCH_MAX

# Whether a command's status says --limit ended it.
ran_out() { [ -n "$limit" ] && { [ "$1" = 124 ] || [ "$1" = 137 ]; }; }

# run <command...>: runs it (within the limit, if any) and returns its
# status, saying so when that is not 0.
run() {
  local status=0
  if [ -n "$limit" ]; then
    vexa_limited_run "$limit" "$limit_dir/deadline" "$@" || status=$?
  else
    "$@" || status=$?
  fi
  if ran_out $status; then
    echo "slot-run: the test did not end within its $limit s: $vexa_limit_report"
  fi
  if [ $status != 0 ]; then
    echo "slot-run: the program ended with status $status"
  fi
  return $status
}

if [ -z "${VEXA_SLOTS_DIR:-}" ]; then
  lock="${WINEPREFIX:-$HOME/.wine}.tests-lock"
  exec {lock_fd}>>"$lock"
  if [ $alone = 1 ]; then flock -x "$lock_fd"; else flock -s "$lock_fd"; fi
  # The Wine programs started (the wineserver among them) keep no lock.
  run "${command[@]}" {lock_fd}>&-
  exit
fi

slot=${VEXA_SLOT:-0}
reset=0
if [ -n "${CTEST_RESOURCE_GROUP_0_SLOT:-}" ]; then
  slot=${CTEST_RESOURCE_GROUP_0_SLOT#id:}
  slot=${slot%%,*}
  [ -z "${VEXA_REGISTRY_WATCH:-}" ] || reset=1
fi
env_file="$VEXA_SLOTS_DIR/$slot/env"
[ -f "$env_file" ] || { echo "slot-run: no slot $slot in $VEXA_SLOTS_DIR" >&2; exit 1; }
# A claim or a settling (scripts/slot-reset.sh) runs in a shell of its own
# and is ended when it takes longer than one full reset
# (VEXA_RESET_SECONDS), so that a reset that hangs (a read of a process that
# does not end, a program that never returns) fails as itself, and never
# runs into CTest's backstop. A slot whose settling was ended stays
# unsettled: the next test there resets it in full first.
bounded_reset() {
  local status=0
  timeout --kill-after="$VEXA_RESET_KILL_AFTER" "$VEXA_RESET_SECONDS" bash -c 'source "$1" && shift && "$@"' _ \
    "$(dirname "${BASH_SOURCE[0]}")/slot-reset.sh" "$@" || status=$?
  if [ $status = 124 ] || [ $status = 137 ]; then
    echo "slot-run: $1 of slot $slot did not end within $VEXA_RESET_SECONDS s" >&2
  fi
  return $status
}

# A slot lost for good: the run ends now, rather than fail every test
# placed there after.
slot_lost() {
  local log="$VEXA_SLOTS_DIR/$slot/xvfb.log"
  {
    echo "slot-run: slot $slot cannot be started again; its Xvfb log, $log:"
    tail -n 5 "$log" 2>/dev/null | sed 's/^/  /'
  } | tee -a "$VEXA_SLOTS_DIR/lost" >&2
  [ -z "${VEXA_SLOTS_RUN_PID:-}" ] || kill -TERM "$VEXA_SLOTS_RUN_PID" 2>/dev/null || true
  exit 1
}

if [ $reset = 1 ]; then
  # The reset log names the test by its filter, or its program.
  VEXA_SLOT_TEST=${command[-1]##*/}
  for arg in "${command[@]}"; do
    case $arg in --gtest_filter=*) VEXA_SLOT_TEST=${arg#--gtest_filter=} ;; esac
  done
  export VEXA_SLOT_TEST
  claimed=0
  bounded_reset vexa_slot_claim "$VEXA_SLOTS_DIR" "$slot" || claimed=$?
  [ $claimed != 3 ] || slot_lost
  [ $claimed = 0 ] || { echo "slot-run: slot $slot could not be reset" >&2; exit 1; }
fi
# shellcheck source=/dev/null
source "$env_file"
enter=(nsenter --net="/proc/$VEXA_SLOT_PID/ns/net" -- env DISPLAY="$DISPLAY")
# Every test finds the slot's pointer parked in the screen's far corner
# (scripts/slots.sh makes the screen 1280x1024), clear of the windows tests
# open, wherever the test before left it: a window that opens under the
# pointer gets mouse moves of its own between a test's posted clicks.
timeout --kill-after="$VEXA_PARK_KILL_AFTER" "$VEXA_PARK_SECONDS" "${enter[@]}" /usr/bin/xdotool mousemove 1279 1023 \
  >/dev/null 2>&1 || true
status=0
run "${enter[@]}" WINEPREFIX="$WINEPREFIX" WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml=" \
  LANG=C.UTF-8 "${command[@]}" || status=$?
if [ $reset = 1 ]; then
  # Its output is the test's: the settling's own goes to the reset log and
  # to the error stream, never to a pipe a left program holds.
  settled=0
  if ran_out $status; then
    bounded_reset vexa_slot_restart "$VEXA_SLOTS_DIR" "$slot" "after it: it did not end within its $limit s" </dev/null ||
      settled=$?
  else
    bounded_reset vexa_slot_settle "$VEXA_SLOTS_DIR" "$slot" </dev/null || settled=$?
  fi
  [ $settled != 3 ] || slot_lost
  [ $settled = 0 ] || echo "slot-run: slot $slot could not be settled" >&2
fi
exit $status
