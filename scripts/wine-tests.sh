#!/usr/bin/env bash
# The Wine stage of the test command, also for running a few tests by hand:
# starts the isolation slots (scripts/slots.sh), runs the x86_64 test build's
# tests with CTest handing each test a slot of its own and bringing the slot
# back to its prepared state after it (scripts/slot-reset.sh), and ends
# every slot's processes at the end, also on failure or interruption; an
# interruption then ends the caller too (the signal is raised again).
#   wine-tests.sh [ctest arguments]   e.g. -R Worker --repeat until-fail:10
#             (a test that fails and then passes on a retry, as --repeat
#             until-pass allows, fails the stage all the same)
#   VEXA_BUILD_ROOT   where the build trees go (default <repo>/build)
#   VEXA_SLOTS        number of slots, tests run at once (default: the cores,
#                     and at least 4: a test spends about half its time
#                     waiting, so a machine of 2 cores keeps 4 busy)
#   VEXA_DISPLAY_BASE display number of slot 0 (default: the first free ones)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VEXA_BUILD_ROOT:-$ROOT/build}/x86_64
SLOTS=${VEXA_SLOTS:-$(($(nproc) > 4 ? $(nproc) : 4))}
step() { printf '=== %s (%s)\n' "$*" "$(date +%T)"; }
# shellcheck source=no-proxy.sh
source "$ROOT/scripts/no-proxy.sh"
vexa_drop_proxy_variables

# shellcheck source=slot-reset.sh
source "$ROOT/scripts/slot-reset.sh"
# shellcheck source=run-verdict.sh
source "$ROOT/scripts/run-verdict.sh"
export VEXA_REGISTRY_WATCH="$BUILD/testbed/slots/registry_watch.exe"
WORK=$(mktemp -d /tmp/vexa-wine-tests.XXXXXX)
CTEST_PID=
cleanup() {
  [ -z "$CTEST_PID" ] || kill "$CTEST_PID" 2>/dev/null || true
  vexa_slots_stop "$WORK/slots"
  rm -rf "$WORK"
}
vexa_slots_on_exit cleanup

step "$SLOTS isolation slots (Wine prefix, display, network namespace)"
vexa_slots_start "$WORK/slots" "$SLOTS"
vexa_slots_prepare_resets "$WORK/slots" "$SLOTS"
vexa_slots_spec "$SLOTS" 1 > "$WORK/slots.json"
export VEXA_SLOTS_DIR="$WORK/slots"

# CTest lists each test program's tests as it starts, one program after the
# other; a new build's lists are made here side by side, spread over the slots.
step "listing the tests of programs built anew"
n=0
while IFS= read -r -d '' include; do
  if ((n >= SLOTS)); then wait -n || true; fi
  VEXA_SLOT=$((n % SLOTS)) cmake -DINCLUDE_FILE="$include" -P "$ROOT/scripts/list-tests.cmake" >/dev/null 2>&1 &
  n=$((n + 1))
done < <(find "$BUILD" -name '*_include.cmake' -print0)
wait

step "tests under wine64"
# In the background, so that an interruption ends the run at once; whatever
# a test left running goes with its slot. Its output is logged too (the last
# --output-log given is the one CTest writes).
status=0
# The slot-runs end the run when a slot cannot be started again.
(cd "$BUILD" && export VEXA_SLOTS_RUN_PID=$BASHPID && exec ctest -j"$SLOTS" --resource-spec-file "$WORK/slots.json" \
  --output-on-failure --no-tests=error --timeout 300 "$@" --output-log "$WORK/ctest.log") &
CTEST_PID=$!
wait "$CTEST_PID" || status=1
CTEST_PID=
if [ -s "$WORK/slots/lost" ]; then
  echo "the run was ended: a slot could not be started again"
  cat "$WORK/slots/lost"
  status=1
fi
# CTest counts a test that --repeat until-pass or after-timeout ran again
# after a failure as passed once a run passes: it is a failing test.
if [ -f "$WORK/ctest.log" ]; then
  retried=$(vexa_ctest_passed_on_retry "$WORK/ctest.log")
  if [ -n "$retried" ]; then
    echo "tests that failed and then passed on a retry, so failing:"
    sed 's/^/  /' <<< "$retried"
    status=1
  fi
fi
# What the tests left in their slots (the full resets, and the files and
# proxy settings put back).
if [ -s "$WORK/slots/resets.log" ]; then
  echo "slots reset after a test ($(grep -c -E ': (files|registry): ' "$WORK/slots/resets.log" || true) of them" \
    "only put back, with no restart):"
  sed 's/^/  /' "$WORK/slots/resets.log"
fi
step "Wine tests done"
exit $status
