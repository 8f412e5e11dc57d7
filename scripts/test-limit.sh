# A test's time limit as scripts/slot-run.sh enforces it (--limit): seconds
# of a machine that is not overloaded. A busy machine runs a test slower, not
# wrong, so the budget is spent at 1/s per second, s being how slow the
# machine is now: the 1-minute load average per core, at least 1, at most
# VEXA_STRETCH_MAX (scripts/slot-bounds.sh). The wall-clock limit thus lies
# between the limit and VEXA_STRETCH_MAX times it.
# The test's deadline (when its budget would be spent at the present
# stretch, in Unix milliseconds) is written to a file whose Windows path the
# test finds in VEXA_TEST_DEADLINE; it is rewritten as the stretch grows and
# never moved earlier, and the test is ended at it: its waits for what must
# happen may run until shortly before it (tests/support/TestDeadline.h).
#   VEXA_LOADAVG    a file read in place of /proc/loadavg (the harness test's)
#   VEXA_LIMIT_LOG  a file that gets a line for each step of the limit (the
#                   harness test's, which checks the rule by them rather
#                   than by the wall clock of a busy machine; Unix ms):
#                     start <ms> limit <s>
#                     deadline <ms> at <ms> stretch <thousandths> spent <ms>
#                     term <ms> spent <ms>   (SIGTERM at the deadline)
#                     kill <ms>              (SIGKILL after it)
#                     end <ms> status <n>
# Sourced by scripts/slot-run.sh.

# shellcheck source=slot-bounds.sh
source "$(dirname "${BASH_SOURCE[0]}")/slot-bounds.sh"

# One line to VEXA_LIMIT_LOG, if it names a file.
vexa_limit_log() {
  [ -z "${VEXA_LIMIT_LOG:-}" ] || printf '%s\n' "$*" >> "$VEXA_LIMIT_LOG"
}

# Sets vexa_stretch to the machine's slowness now, in thousandths, for
# <cores> cores. Builtins only: it runs every second of every test.
vexa_read_stretch() {
  local cores=$1 load rest whole fraction
  { read -r load rest < "${VEXA_LOADAVG:-/proc/loadavg}"; } 2>/dev/null || load=0
  [[ $load =~ ^([0-9]+)(\.([0-9]+))?$ ]] || load=0
  whole=${BASH_REMATCH[1]:-0}
  fraction=${BASH_REMATCH[3]:-0}000
  vexa_stretch=$(((10#$whole * 1000 + 10#${fraction:0:3}) / cores))
  ((vexa_stretch >= 1000)) || vexa_stretch=1000
  ((vexa_stretch <= VEXA_STRETCH_MAX * 1000)) || vexa_stretch=$((VEXA_STRETCH_MAX * 1000))
}

# vexa_limit_watch <pid> <limit> <cores> <start> <deadline> <deadline file>
# <state file>: spends the limit, from <start> (Unix microseconds) on, while
# the process group <pid> runs, keeps the deadline file (which says
# <deadline> so far), and ends the group at the deadline: SIGTERM, SIGKILL
# VEXA_LIMIT_KILL_AFTER s later. The state file then says "<term|kill>
# <wall seconds> <largest stretch in thousandths>".
vexa_limit_watch() {
  local pid=$1 budget=$(($2 * 1000000)) cores=$3 start=$4 deadline=$5 file=$6 state=$7
  local spent=0 before=$4 now end worst step nap
  exec {nap}<> <(:)
  vexa_read_stretch "$cores"
  worst=$vexa_stretch
  while :; do
    now=${EPOCHREALTIME/./}
    # The time since the last look, at the stretch read then.
    spent=$((spent + (now - before) * 1000 / vexa_stretch))
    before=$now
    vexa_read_stretch "$cores"
    ((vexa_stretch <= worst)) || worst=$vexa_stretch
    end=$((now + (budget - spent) * vexa_stretch / 1000))
    # Rewritten when it moves by a second or more: the test's waits keep
    # a margin of 20 s at least.
    if ((end > deadline + 1000000)); then
      deadline=$end
      printf '%s\n' $((deadline / 1000)) > "$file.new" && mv -f "$file.new" "$file"
      vexa_limit_log "deadline $((deadline / 1000)) at $((now / 1000)) stretch $vexa_stretch spent $((spent / 1000))"
    fi
    ((now < deadline)) || break
    kill -0 "$pid" 2>/dev/null || return 0
    step=$((deadline - now))
    ((step < VEXA_LIMIT_STEP * 1000000)) || step=$((VEXA_LIMIT_STEP * 1000000))
    printf -v step '%d.%06d' $((step / 1000000)) $((step % 1000000))
    read -r -t "$step" -u "$nap" _ || true
  done
  local took=$(((now - start + 500000) / 1000000))
  echo "term $took $worst" > "$state"
  vexa_limit_log "term $((now / 1000)) spent $((spent / 1000))"
  kill -TERM -- "-$pid" 2>/dev/null || return 0
  read -r -t "$VEXA_LIMIT_KILL_AFTER" -u "$nap" _ || true
  kill -0 "$pid" 2>/dev/null || return 0
  echo "kill $took $worst" > "$state"
  now=${EPOCHREALTIME/./}
  vexa_limit_log "kill $((now / 1000))"
  kill -KILL -- "-$pid" 2>/dev/null || true
}

# vexa_limited_run <limit> <deadline file> <command...>: runs the command in
# a session (and process group) of its own, as timeout(1) would, within the
# limit; returns its status, 124 when it was ended at the deadline, 137 when
# it had to be killed then. vexa_limit_report then says what happened. The
# Windows path of the deadline file is VEXA_TEST_DEADLINE in the command's
# environment, as the caller exports it.
vexa_limited_run() {
  local limit=$1 file=$2
  shift 2
  local state="$file.state" status=0 watch pid cores start deadline
  rm -f "$state"
  vexa_limit_report=
  # The first deadline is there before the test starts.
  cores=$(nproc)
  vexa_read_stretch "$cores"
  start=${EPOCHREALTIME/./}
  deadline=$((start + limit * vexa_stretch * 1000))
  printf '%s\n' $((deadline / 1000)) > "$file"
  vexa_limit_log "start $((start / 1000)) limit $limit"
  vexa_limit_log "deadline $((deadline / 1000)) at $((start / 1000)) stretch $vexa_stretch spent 0"
  setsid "$@" &
  pid=$!
  vexa_limit_watch "$pid" "$limit" "$cores" "$start" "$deadline" "$file" "$state" &
  watch=$!
  # An interruption (CTest's own TIMEOUT, Ctrl-C) reaches the test's group
  # as timeout(1) passes it on; it is killed if it lingers.
  trap 'kill -TERM -- "-$pid" 2>/dev/null; (sleep "$VEXA_LIMIT_KILL_AFTER"; kill -KILL -- "-$pid" 2>/dev/null) &' \
    TERM INT HUP
  while :; do
    status=0
    wait "$pid" 2>/dev/null || status=$?
    kill -0 "$pid" 2>/dev/null || break
  done
  trap - TERM INT HUP
  kill "$watch" 2>/dev/null || true
  wait "$watch" 2>/dev/null || true
  local how took worst
  if [ -s "$state" ] && read -r how took worst < "$state"; then
    vexa_limit_report="ended after $took s, at a stretch of up to $((worst / 1000)).$(((worst % 1000) / 100)) (the load per core, at most $VEXA_STRETCH_MAX)"
    if [ "$how" = kill ]; then status=137; else status=124; fi
  fi
  rm -f "$state"
  vexa_limit_log "end $((${EPOCHREALTIME/./} / 1000)) status $status"
  return $status
}
