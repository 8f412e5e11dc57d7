#!/usr/bin/env bash
# A test's limit as scripts/slot-run.sh enforces it (--limit,
# scripts/test-limit.sh): seconds of a machine that is not overloaded,
# stretched by the load per core up to VEXA_STRETCH_MAX. Stand-in tests
# (shell commands) run outside the slots, with the load read from a file
# this test writes in /proc/loadavg's form:
#   - one that needs twice its limit passes when the machine is five times
#     overloaded, and is ended at its limit on an idle machine;
#   - the deadline it is shown moves later as the load grows, by the rest
#     of the limit spent that many times more slowly, never earlier when it
#     falls, and never past the limit at the largest stretch;
#   - one that hangs is ended at its limit times the largest stretch,
#     however busy the machine, with a line that says so; one that ignores
#     SIGTERM is killed VEXA_LIMIT_KILL_AFTER s later;
#   - either way its whole process group goes: a child it started does not
#     outlive it.
# What happened when is read from slot-run's own account of the limit
# (VEXA_LIMIT_LOG), not from this test's clock: slot-run itself takes
# seconds to start on a busy machine. They run side by side: some 20 s.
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
# load <file> <times the cores>: the machine as busy as that.
load() { printf '%d.00 0.00 0.00 1/100 1\n' $(($2 * cores)) > "$1"; }

# run <name> <limit> <command...>: slot-run outside the slots, its lock in
# the work folder, the load from <name>.load; writes <name>.out, .status
# and slot-run's account, <name>.log.
run() {
  local name=$1 limit=$2
  shift 2
  local status=0
  WINEPREFIX="$work/prefix" VEXA_LOADAVG="$work/$name.load" VEXA_LIMIT_LOG="$work/$name.log" VEXA_SLOTS_DIR= \
    bash "$ROOT/scripts/slot-run.sh" --limit "$limit" "$@" > "$work/$name.out" 2>&1 || status=$?
  echo "$status" > "$work/$name.status"
}
# The stand-ins read the deadline they are shown from the file
# VEXA_TEST_DEADLINE names, every 0.2 s, and add each reading to the file
# <seen>; builtins only, as a process takes a second to start on a busy
# machine. slow <seconds> <seen>: works for that long; watch <seen>: until
# it is ended.
shown='f=${VEXA_TEST_DEADLINE#Z:}; f=${f//\\//}; exec {nap}<> <(:)
  look() { read -r d < "$f" && echo "$d" >> "$1"; read -r -t 0.2 -u "$nap" _ || true; }'
slow="$shown"'; end=$((${EPOCHREALTIME/./} + $1 * 1000000))
  while ((${EPOCHREALTIME/./} < end)); do look "$2"; done'
watch="$shown"'; while :; do look "$1"; done'

# Twice its limit of 3 s, on a machine five times overloaded from the
# start: its deadline stays put, and it passes.
load "$work/busy.load" 5
run busy 3 bash -c "$slow" slow 6 "$work/busy.seen" &
# Three times its limit of 2 s on an idle machine: ended at its 2 s.
load "$work/idle.load" 0
run idle 2 bash -c "$slow" slow 6 "$work/idle.seen" &
# A limit of 6 s, idle at its start, three times overloaded once slot-run
# has started it (the harness moves the load itself: a process may take
# seconds to start), idle again once its deadline has moved.
load "$work/moving.load" 0
run moving 6 bash -c "$watch" watch "$work/moving.seen" &
moving=$!
# The two hung ones start a child (the one process a stand-in starts: the
# limit must end it too) and write its line of /proc/<pid>/stat to
# <name>.child, so that it is known by its pid and start time.
child='sleep 60 & read -r stat < "/proc/$!/stat" && echo "$stat" > "$1"'
# Hangs (ignoring SIGTERM too) on a machine far past the largest stretch.
load "$work/hung.load" 100
run hung 1 bash -c 'trap "" TERM; '"$child"'; wait' hung "$work/hung.child" &
load "$work/ended.load" 100
run ended 1 bash -c "$child"'; wait' ended "$work/ended.child" &

# logged <name> <pattern>: waits until slot-run's account of <name> has a
# line matching <pattern>, or the run has ended; whether it has.
logged() {
  local lines line
  while :; do
    mapfile -t lines 2> /dev/null < "$work/$1.log" || lines=()
    for line in "${lines[@]}"; do [[ $line =~ $2 ]] && return 0; done
    kill -0 "$moving" 2> /dev/null || return 1
    read -r -t 0.1 -u "$nap" _ || true
  done
}
exec {nap}<> <(:)
logged moving '^start ' && load "$work/moving.load" 3
logged moving '^deadline .* stretch 3000 ' && load "$work/moving.load" 0
wait

status() { cat "$work/$1.status"; }
output() { sed 's/^/    /' "$work/$1.out"; }
account() { sed 's/^/    /' "$work/$1.log" 2>/dev/null; }
# first <name> <word> [field]: the first number after <word> in the account
# (or field <field> of its line); empty when there is none.
first() { awk -v w="$2" -v f="${3:-2}" '$1 == w { print $f; exit }' "$work/$1.log" 2>/dev/null; }
# The deadlines slot-run wrote, in order, as "<deadline> <at> <stretch>".
deadlines() { awk '$1 == "deadline" { print $2, $4, $6 }' "$work/$1.log" 2>/dev/null; }
# How slow this machine really is (the load per core, at least 1): the
# bound on how late slot-run's watch, which looks every VEXA_LIMIT_STEP s,
# may act.
read -r real _ < /proc/loadavg
slowness=$(awk -v l="$real" -v c="$cores" 'BEGIN { s = l / c; print int(s < 1 ? 1 : s + 1) }')
late=$(((VEXA_LIMIT_STEP + 2) * 1000 * slowness))

# ended_at <name> <limit> <stretch>: the test was ended (SIGTERM) at its
# one deadline, <limit> times <stretch> after its start, and not much later.
ended_at() {
  local start deadline term
  start=$(first "$1" start)
  deadline=$(first "$1" deadline)
  term=$(first "$1" term)
  if [ -z "$start" ] || [ -z "$deadline" ] || [ -z "$term" ]; then
    fail "$1: no start, deadline or SIGTERM in slot-run's account:"$'\n'"$(account "$1")"
    return
  fi
  (($(deadlines "$1" | wc -l) == 1)) || fail "$1: the deadline moved under a steady load:"$'\n'"$(account "$1")"
  ((deadline - start == $2 * $3 * 1000)) ||
    fail "$1: a deadline $((deadline - start)) ms after the start ($(($2 * $3)) s expected)"
  ((term >= deadline)) || fail "$1: ended $((deadline - term)) ms before its deadline"
  ((term <= deadline + late)) || fail "$1: ended $((term - deadline)) ms after its deadline (at most $late)"
  grep -q "^slot-run: the test did not end within its $2 s: ended after [0-9]* s, at a stretch of up to $3\.0 " \
    "$work/$1.out" || fail "$1: no line for the test ended at its limit:"$'\n'"$(output "$1")"
}

# A slow test's limit stretches: it needed twice its limit and passed, and
# was shown the one deadline.
[ "$(status busy)" = 0 ] || fail "a test needing 2 times its limit on a busy machine: status $(status busy)"$'\n'"$(output busy)"
! grep -q 'did not end' "$work/busy.out" || fail "a test on a busy machine was told it ran over: $(output busy)"
start=$(first busy start)
end=$(first busy end)
[ -n "$start" ] && [ -n "$end" ] && ((end - start > 3000)) ||
  fail "the busy test did not need more than its limit:"$'\n'"$(account busy)"
(($(deadlines busy | wc -l) == 1)) && (($(first busy deadline) - start == 3 * 5 * 1000)) ||
  fail "the deadline under a steady load of 5 per core:"$'\n'"$(account busy)"
mapfile -t seen < <(sort -u "$work/busy.seen" 2>/dev/null)
[ "${seen[*]:-}" = "$(first busy deadline)" ] || fail "the busy test was shown the deadlines ${seen[*]:-none}"

# On an idle machine it is ended at its limit.
[ "$(status idle)" = 124 ] || fail "a test needing 3 times its limit on an idle machine: status $(status idle)"
ended_at idle 2 1

# The deadline moves later with the load, never earlier, and the test is
# ended at the last one.
[ "$(status moving)" = 124 ] || fail "the test of a moving load: status $(status moving)"$'\n'"$(output moving)"
start=$(first moving start)
mapfile -t written < <(deadlines moving)
if [ -z "$start" ] || ((${#written[@]} < 2)); then
  fail "the deadline did not move with the load:"$'\n'"$(account moving)"
else
  read -r deadline at stretch <<< "${written[0]}"
  ((deadline - start == 6000)) || fail "the first deadline: $((deadline - start)) ms after the start (6 s expected)"
  last=$deadline
  for line in "${written[@]:1}"; do
    read -r deadline at stretch <<< "$line"
    ((deadline >= last)) || fail "the deadline moved earlier: $last, then $deadline"
    last=$deadline
  done
  # The move: the rest of the 6 s, at least 6 s less the time since the
  # start and at most all of it, spent at the stretch of 3.
  read -r deadline at stretch <<< "${written[1]}"
  [ "$stretch" = 3000 ] || fail "the deadline moved at a stretch of $stretch thousandths (3000 expected)"
  ((deadline >= at + 3 * (6000 - (at - start)) - 3 && deadline <= at + 3 * 6000 + 3)) ||
    fail "the deadline moved to $((deadline - at)) ms after the move, $((at - start)) ms after the start"
  ((last <= start + 6000 * VEXA_STRETCH_MAX)) || fail "the deadline passed the largest stretch"
  term=$(first moving term)
  [ -n "$term" ] && ((term >= last && term <= last + late)) ||
    fail "the test of a moving load was not ended at its last deadline, $last:"$'\n'"$(account moving)"
  grep -q '^slot-run: the test did not end within its 6 s: ended after [0-9]* s, at a stretch of up to 3\.0 ' \
    "$work/moving.out" || fail "no line for the test of a moving load:"$'\n'"$(output moving)"
  # The test was shown the deadlines slot-run wrote, the last one last.
  mapfile -t seen < <(uniq "$work/moving.seen" 2>/dev/null)
  for deadline in "${seen[@]}"; do
    [[ " ${written[*]%% *} " == *" $deadline "* ]] ||
      fail "the test of a moving load was shown $deadline, which slot-run did not write"
  done
  [ "${seen[-1]:-}" = "$last" ] || fail "the test of a moving load was shown ${seen[*]:-none}, last $last"
fi

# alive <name>: whether the child of stand-in <name> still runs: a process
# of its pid and start time that is not a zombie (which nobody may reap).
alive() {
  local then now
  read -r then 2> /dev/null < "$work/$1.child" || return 1
  read -r now 2> /dev/null < "/proc/${then%% *}/stat" || return 1
  # The fields after the name: the state first, the start time 20th.
  local -a a=(${then##*) }) b=(${now##*) })
  [ "${a[19]}" = "${b[19]}" ] && [ "${b[0]}" != Z ]
}
# child_gone <name>: the limit ended the stand-in's whole process group, its
# child with it; a signal takes effect at once, so the child is given only
# as long as slot-run's watch may be late. One left is ended here.
child_gone() {
  if [ ! -s "$work/$1.child" ]; then
    fail "$1: its child did not say who it is:"$'\n'"$(output "$1")"
    return
  fi
  local until=$((${EPOCHREALTIME/./} / 1000 + late))
  while alive "$1"; do
    if ((${EPOCHREALTIME/./} / 1000 >= until)); then
      local pid
      read -r pid _ < "$work/$1.child"
      fail "$1: its child (process $pid) outlived the test the limit ended"
      kill -KILL "$pid" 2> /dev/null || true
      return
    fi
    read -r -t 0.1 -u "$nap" _ || true
  done
}

# A hung test ends at its limit times the largest stretch, with its child.
[ "$(status ended)" = 124 ] || fail "a hung test: status $(status ended)"
ended_at ended 1 "$VEXA_STRETCH_MAX"
child_gone ended

# One that ignores SIGTERM is killed VEXA_LIMIT_KILL_AFTER s later.
[ "$(status hung)" = 137 ] || fail "a test ignoring SIGTERM: status $(status hung)"
grep -q '^slot-run: the program ended with status 137$' "$work/hung.out" ||
  fail "no status line for the killed test:"$'\n'"$(output hung)"
ended_at hung 1 "$VEXA_STRETCH_MAX"
term=$(first hung term)
killed=$(first hung kill)
[ -n "$term" ] && [ -n "$killed" ] &&
  ((killed >= term + VEXA_LIMIT_KILL_AFTER * 1000 && killed <= term + VEXA_LIMIT_KILL_AFTER * 1000 + late)) ||
  fail "a test ignoring SIGTERM was not killed $VEXA_LIMIT_KILL_AFTER s after it:"$'\n'"$(account hung)"
child_gone hung

for name in busy idle moving hung ended; do
  start=$(first $name start)
  end=$(first $name end)
  printf '%-7s status %3s, %s ms from its start to its end\n' "$name" "$(status $name)" $((${end:-0} - ${start:-0}))
done
if [ $failures != 0 ]; then
  echo "$failures checks failed (the machine's load: $real, $cores cores)"
  exit 1
fi
echo "all checks passed"
