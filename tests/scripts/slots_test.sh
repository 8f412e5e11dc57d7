#!/usr/bin/env bash
# The isolation slots (scripts/slots.sh, scripts/slot-reset.sh,
# scripts/slot-run.sh) of a run of their own, tests placed in them as CTest
# places them:
#   - a slot whose Xvfb was killed between two tests is started anew, and
#     the next test placed there passes; the reset log says so, and nothing
#     of the slot as it was is left;
#   - one slot reset in full again and again while tests run in another and
#     the machine is busy keeps its display: the same Xvfb, alive;
#   - a slot that cannot be started again fails its test at once, names the
#     slot and its Xvfb log, and ends the run;
#   - the run's end ends every process of every slot, those started anew too.
#   VEXA_REGISTRY_WATCH  registry_watch.exe of the test build
#   VEXA_SLOTS_TEST_RESETS  full resets under load (default 8)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/slot-reset.sh
source "$ROOT/scripts/slot-reset.sh"
[ -f "${VEXA_REGISTRY_WATCH:-}" ] || { echo "VEXA_REGISTRY_WATCH names no registry_watch.exe"; exit 1; }
resets=${VEXA_SLOTS_TEST_RESETS:-8}

work=$(mktemp -d /tmp/vexa-slots-test.XXXXXX)
dir=$work/slots
busy=()
# Stands in for the run's CTest, which a slot lost for good ends.
sleep infinity &
run=$!
cleanup() {
  kill "$run" "${busy[@]}" 2>/dev/null || true
  vexa_slots_stop "$dir"
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  printf 'FAILED: %s\n' "$*"
  failures=$((failures + 1))
}

# place <slot> <test>: a test placed in <slot>: it sees only its loopback,
# the slot's display and its Wine; prints its output, returns its status.
probe='ip -o link show | cut -d" " -f2; xdotool getdisplaygeometry; "$0" cmd /c echo placed | tr -d "\r"'
place() {
  CTEST_RESOURCE_GROUP_0_SLOT="id:$1,slots:1" VEXA_SLOTS_DIR=$dir VEXA_SLOTS_RUN_PID=$run \
    bash "$ROOT/scripts/slot-run.sh" --limit 60 /bin/sh -c "$probe" "$WINELOADER" "$2" 2>&1
}
# expect_placed <slot> <test>: the test passes there.
expect_placed() {
  local output status=0
  output=$(place "$1" "$2") || status=$?
  # slot-run's own lines (a reset before the test) aside.
  if [ $status != 0 ] || [ "$(grep -v '^slot-run: ' <<< "$output")" != "$(printf 'lo:\n1280 1024\nplaced')" ]; then
    fail "$2 in slot $1: status $status, output:"
    sed 's/^/    /' <<< "$output"
    return 1
  fi
}
slot_value() { sed -n "s/^$2=//p" "$dir/$1/env"; }
# The processes in the namespace numbered <inode>, and that namespace's
# keeper (a slot started anew has one).
slot_processes() {
  vexa_netns_processes "$(slot_value "$1" VEXA_SLOT_NETNS)"
  [ ! -f "$dir/$1/keeper.pid" ] || cat "$dir/$1/keeper.pid"
}
# Those of the processes <pid...> that still run (an ended one not yet
# reaped aside).
alive() {
  local pid stat
  for pid in "$@"; do
    stat=$(cat "/proc/$pid/stat" 2>/dev/null) || continue
    stat=${stat##*) }
    [ "${stat%% *}" = Z ] || echo "$pid"
  done
  return 0
}

vexa_slots_start "$dir" 3
vexa_slots_prepare_resets "$dir" 3

# A slot whose Xvfb is killed between two tests.
expect_placed 0 before_the_kill || true
mapfile -t before < <(slot_processes 0)
kill -KILL "$(slot_value 0 VEXA_SLOT_PID)"
start=${EPOCHREALTIME/./}
if expect_placed 0 after_the_kill; then
  echo "slot 0: started anew and the test run in $(((${EPOCHREALTIME/./} - start) / 1000)) ms"
fi
grep -q '^[0-9:]* slot 0, after_the_kill: before it: its display had ended: started anew in ' "$dir/resets.log" ||
  fail "the reset log names no new start of slot 0: $(cat "$dir/resets.log")"
left=$(alive "${before[@]}")
[ -z "$left" ] || fail "processes of slot 0 as it was are left: $(ps -o pid=,args= -p "${left//$'\n'/,}")"
expect_placed 0 the_next_one || true

# Full resets of slot 1 under load: tests placed in slot 2 all the while,
# and a core kept busy at the lowest priority, so the run's other tests,
# side by side with this one, are not slowed by it.
xvfb=$(slot_value 1 VEXA_SLOT_PID)
timeout 600 nice -n 19 sh -c 'while :; do :; done' &
busy+=($!)
(
  n=0
  until [ -e "$work/load.done" ]; do
    n=$((n + 1))
    expect_placed 2 "beside_the_resets_$n" >> "$work/load.log" || echo "failed" >> "$work/load.log"
  done
  echo "$n tests beside the resets" >> "$work/load.log"
) &
load=$!
for ((i = 1; i <= resets; i++)); do
  if ! VEXA_SLOT_TEST="reset_$i" vexa_slot_restart "$dir" 1 "planted: a full reset under load" 2>>"$work/restart.log"; then
    fail "full reset $i of slot 1 failed"
  fi
  if [ "$(slot_value 1 VEXA_SLOT_PID)" != "$xvfb" ] || [ -z "$(alive "$xvfb")" ]; then
    fail "slot 1's display after full reset $i: its Xvfb $xvfb is $([ -n "$(alive "$xvfb")" ] && echo alive || echo gone)," \
      "the slot names $(slot_value 1 VEXA_SLOT_PID); the Xvfb's log: $(tail -n 3 "$dir/1/xvfb.log" | paste -sd ';')"
    break
  fi
done
touch "$work/load.done"
wait "$load" || true
kill "${busy[@]}" 2>/dev/null || true
busy=()
! grep -q -E 'FAILED|failed' "$work/load.log" || fail "tests beside the resets: $(cat "$work/load.log")"
grep -h 'tests beside the resets' "$work/load.log" || true
expect_placed 1 after_the_resets || true

# A slot that cannot be started again: its display ended, and no Xvfb
# starts.
mkdir -p "$work/bin"
printf '#!/bin/sh\necho "planted: this Xvfb cannot start" >&2\nexit 1\n' > "$work/bin/Xvfb"
chmod +x "$work/bin/Xvfb"
kill -KILL "$(slot_value 2 VEXA_SLOT_PID)"
status=0
output=$(PATH="$work/bin:$PATH" place 2 after_a_lost_display) || status=$?
[ $status != 0 ] || fail "a test in a slot that cannot be started passed: $output"
grep -q "^slot-run: slot 2 cannot be started again; its Xvfb log, $dir/2/xvfb.log:" <<< "$output" &&
  grep -q 'planted: this Xvfb cannot start' <<< "$output" ||
  fail "a lost slot's test does not name the slot and its Xvfb log: $output"
! grep -q '^placed' <<< "$output" || fail "a test ran in a lost slot: $output"
# Slot-run signalled the run before it returned; the run's end, which a busy
# machine delivers later, is waited for (its status reaped meanwhile).
for _ in $(seq 600); do
  kill -0 "$run" 2>/dev/null || break
  sleep 0.1
done
! kill -0 "$run" 2>/dev/null || fail "a lost slot did not end the run"

# The run's end: every process of every slot, in the namespaces they have
# now and those they had.
mapfile -t all < <(for n in 0 1 2; do slot_processes $n; slot_value $n VEXA_SLOT_PID; done)
all+=("${before[@]}")
vexa_slots_stop "$dir"
left=$(alive "${all[@]}")
[ -z "$left" ] || fail "processes of the slots left after their end: $(ps -o pid=,args= -p "${left//$'\n'/,}")"

echo "reset log:"
sed 's/^/  /' "$dir/resets.log"
if [ $failures != 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "all checks passed"
