#!/usr/bin/env bash
# A test's limit as scripts/slot-run.sh enforces it (--limit,
# scripts/test-limit.sh): seconds of a machine that is not overloaded,
# stretched by the load per core up to VEXA_STRETCH_MAX. Stand-in tests
# (shell commands) run outside the slots, with the load read from a file
# this test writes in /proc/loadavg's form:
#   - one that needs three times its limit passes when the machine is four
#     times overloaded, and is ended at its limit on an idle machine;
#   - the deadline it is shown moves later as the load grows, never earlier
#     when it falls, and lies between the limit and the limit at the largest
#     stretch;
#   - one that hangs is ended at its limit times the largest stretch,
#     however busy the machine, with a line that says so; one that ignores
#     SIGTERM is killed VEXA_LIMIT_KILL_AFTER s later.
# They run side by side: some 20 s in all.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/slot-bounds.sh
source "$ROOT/scripts/slot-bounds.sh"
work=$(mktemp -d /tmp/vexa-limit-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
cores=$(nproc)
failures=0
fail() {
  printf 'FAILED: %s\n' "$*"
  failures=$((failures + 1))
}
now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }
# load <file> <times the cores>: the machine as busy as that.
load() { printf '%d.00 0.00 0.00 1/100 1\n' $(($2 * cores)) > "$1"; }

# run <name> <limit> <command...>: slot-run outside the slots, its lock in
# the work folder, the load from <name>.load; writes <name>.out, .status and
# .took (ms).
run() {
  local name=$1 limit=$2
  shift 2
  local start status=0
  start=$(now_ms)
  WINEPREFIX="$work/prefix" VEXA_LOADAVG="$work/$name.load" VEXA_SLOTS_DIR= \
    bash "$ROOT/scripts/slot-run.sh" --limit "$limit" "$@" > "$work/$name.out" 2>&1 || status=$?
  echo "$status" > "$work/$name.status"
  echo $(($(now_ms) - start)) > "$work/$name.took"
}
# A stand-in that works for <seconds> and, meanwhile, records the deadline
# it is shown every 0.2 s (Unix ms, a line each) into <file>.
slow='f=${VEXA_TEST_DEADLINE#Z:}; f=${f//\\//}; end=$((${EPOCHREALTIME/./} + $1 * 1000000))
  while ((${EPOCHREALTIME/./} < end)); do cat "$f" >> "$2" 2>/dev/null || true; sleep 0.2; done'

# Three times its limit of 2 s, on a machine four times overloaded from the
# start: its deadline stays put, and it passes.
load "$work/busy.load" 4
run busy 2 bash -c "$slow" slow 6 "$work/busy.deadlines" &
# The same on an idle machine: ended at its 2 s.
load "$work/idle.load" 0
run idle 2 bash -c "$slow" slow 6 "$work/idle.deadlines" &
# Idle, then three times overloaded from 1.5 s on, idle again from 3.5 s
# on (the limit's watch looks every second): the deadline moves later and
# stays.
load "$work/moving.load" 0
started=$(now_ms)
run moving 4 bash -c "$slow" slow 20 "$work/moving.deadlines" &
moving=$!
# Hangs (ignoring SIGTERM too) on a machine far past the largest stretch.
load "$work/hung.load" 100
run hung 1 bash -c 'trap "" TERM; sleep 60 & wait' &
load "$work/ended.load" 100
run ended 1 sleep 60 &
sleep 1.5
load "$work/moving.load" 3
sleep 2
load "$work/moving.load" 0
wait

status() { cat "$work/$1.status"; }
took() { cat "$work/$1.took"; }
output() { sed 's/^/    /' "$work/$1.out"; }

[ "$(status busy)" = 0 ] || fail "a test needing 3 times its limit on a busy machine: status $(status busy)"$'\n'"$(output busy)"
! grep -q 'did not end' "$work/busy.out" || fail "a test on a busy machine was told it ran over: $(output busy)"
mapfile -t seen < <(sort -u "$work/busy.deadlines" 2>/dev/null)
[ ${#seen[@]} = 1 ] || fail "the deadline under a steady load: ${seen[*]:-none shown}"

[ "$(status idle)" = 124 ] || fail "a test needing 3 times its limit on an idle machine: status $(status idle)"
grep -q '^slot-run: the test did not end within its 2 s: ended after 2 s, at a stretch of up to 1\.0 ' \
  "$work/idle.out" || fail "no line for the test ended at its limit:"$'\n'"$(output idle)"
(($(took idle) >= 2000 && $(took idle) < 4000)) || fail "an idle machine's 2 s took $(took idle) ms"

[ "$(status moving)" = 124 ] || fail "the test of a moving load: status $(status moving)"
mapfile -t seen < <(cat "$work/moving.deadlines" 2>/dev/null)
[ ${#seen[@]} != 0 ] || { fail "no deadline was shown to the test"; seen=(0); }
first=${seen[0]}
last=$first
for deadline in "${seen[@]}"; do
  ((deadline >= last)) || fail "the deadline moved earlier: $last, then $deadline"
  last=$deadline
done
# Seen at 2 s, with 2 s of 4 spent, the stretch of 3 leaves 2 s to spend
# in 6.
((first >= started + 4000 && first <= started + 4500)) || fail "the first deadline: $((first - started)) ms after the start"
((last >= started + 7500 && last <= started + 9500)) ||
  fail "the deadline after the load: $((last - started)) ms after the start (8 s expected)"
((last <= started + 4000 * VEXA_STRETCH_MAX + 500)) || fail "the deadline passed the largest stretch"
(($(took moving) >= last - started - 200)) || fail "the test was ended before its deadline: $(took moving) ms"

[ "$(status ended)" = 124 ] || fail "a hung test: status $(status ended)"
grep -q "^slot-run: the test did not end within its 1 s: ended after $VEXA_STRETCH_MAX s, at a stretch of up to $VEXA_STRETCH_MAX\.0 " \
  "$work/ended.out" || fail "no line for the hung test at the largest stretch:"$'\n'"$(output ended)"
(($(took ended) >= VEXA_STRETCH_MAX * 1000 && $(took ended) < VEXA_STRETCH_MAX * 1000 + 3000)) ||
  fail "a hung test of 1 s ended after $(took ended) ms (${VEXA_STRETCH_MAX} s expected)"

[ "$(status hung)" = 137 ] || fail "a test ignoring SIGTERM: status $(status hung)"
grep -q '^slot-run: the program ended with status 137$' "$work/hung.out" ||
  fail "no status line for the killed test:"$'\n'"$(output hung)"
killed=$(((VEXA_STRETCH_MAX + VEXA_LIMIT_KILL_AFTER) * 1000))
(($(took hung) >= killed && $(took hung) < killed + 3000)) ||
  fail "a test ignoring SIGTERM was killed after $(took hung) ms ($killed expected)"

for name in busy idle moving hung ended; do
  printf '%-7s status %3s after %6s ms\n' "$name" "$(status $name)" "$(took $name)"
done
if [ $failures != 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "all checks passed"
