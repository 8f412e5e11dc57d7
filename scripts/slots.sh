# Isolation slots for the programs run under Wine. A slot is a network
# namespace of its own (nothing in it but its loopback), an Xvfb display and
# a wineserver started inside it, and a Wine prefix copied from one prepared
# at the start: a program in one slot shares no pointer, focus, tray, system
# proxy, single-instance guard or port (127.0.0.1:10709) with a program in
# another. Sourced by scripts/test.sh, scripts/wine-tests.sh and
# scripts/bench.sh; scripts/slot-run.sh runs one command in a slot.
#   vexa_slots_start <dir> <count>  makes the slots 0 .. count-1 under <dir>
#   vexa_slots_stop <dir>           ends every process of every slot there,
#                                   those of slots started anew too
#   VEXA_DISPLAY_BASE  display number of slot 0, the others follow (default:
#                      each Xvfb takes the first free number)
# Each slot's <dir>/<n>/env names its namespace's holder (the Xvfb, started
# inside it), the namespace itself, DISPLAY and WINEPREFIX. A slot whose Xvfb
# has ended is started anew, in a namespace of its own
# (scripts/slot-reset.sh), and its env file then names that one.

# shellcheck source=wine-prefix.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"

# Starts the Xvfb of slot <n> inside a new network namespace and writes the
# slot's env file.
vexa_slot_start_display() {
  local dir=$1 n=$2
  local slot="$dir/$n"
  # Xvfbs that pick their display numbers side by side race for them (seen:
  # one of sixteen failing with "Failed to compile keymap"): the number is
  # chosen and the server brought up under one machine-wide lock, so every
  # slot of every run gets a number of its own.
  local lock number= pid= tries
  exec {lock}>/tmp/.vexa-xvfb.lock
  flock "$lock"
  local display=${VEXA_DISPLAY_BASE:+$((VEXA_DISPLAY_BASE + n))}
  for tries in 1 2 3 4 5; do
    if [ -z "${VEXA_DISPLAY_BASE:-}" ]; then
      display=100
      while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
    fi
    : > "$slot/display"
    # The Xvfb execs in place of the shell, so its process holds the
    # namespace; it writes its display number to fd 3 once it accepts
    # clients. -noreset: a server whose last client leaves (the slot's
    # registry watcher, at a full reset) would reset and run xkbcomp inside
    # the namespace, which the reset's sweep of the namespace ends, and the
    # server with it ("Failed to activate virtual core keyboard").
    unshare -n sh -c 'ip link set lo up && exec Xvfb "$@"' xvfb ":$display" -noreset \
      -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$slot/display" >"$slot/xvfb.log" 2>&1 {lock}>&- &
    pid=$!
    for _ in $(seq 300); do
      [ -s "$slot/display" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    number=$(head -n1 "$slot/display" 2>/dev/null || true)
    [ -z "$number" ] || break
    kill "$pid" 2>/dev/null || true
    # A fixed number taken by another server stays taken.
    [ -z "${VEXA_DISPLAY_BASE:-}" ] || break
  done
  exec {lock}>&-
  echo "$pid" > "$slot/xvfb.pid"
  if [ -z "$number" ]; then
    echo "slot $n: Xvfb did not start" >&2; cat "$slot/xvfb.log" >&2
    return 1
  fi
  cat > "$slot/env" <<ENV
VEXA_SLOT_PID=$pid
VEXA_SLOT_NETNS=$(stat -L -c %i "/proc/$pid/ns/net")
DISPLAY=:$number
WINEPREFIX=$slot/prefix
ENV
}

# Runs a command inside slot <n> with its display and prefix.
vexa_slot_exec() {
  local dir=$1 n=$2; shift 2
  (
    # shellcheck source=/dev/null
    source "$dir/$n/env"
    exec nsenter --net="/proc/$VEXA_SLOT_PID/ns/net" -- env DISPLAY="$DISPLAY" WINEPREFIX="$WINEPREFIX" "$@"
  )
}

# Copies a prepared prefix. Wine's own program images (two thirds of a
# gigabyte that no test writes to) are hard links to the original; the
# registry and every other file are copies of their own.
vexa_copy_prefix() {
  local from=$1 to=$2
  cp -a --link "$from" "$to"
  (cd "$from" && find . -type f ! \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' -o -iname '*.sys' \
      -o -iname '*.ocx' -o -iname '*.cpl' -o -iname '*.acm' -o -iname '*.ax' -o -iname '*.tlb' \) -print0 |
    xargs -0 -r cp -p --parents --remove-destination -t "$to")
}

vexa_slots_start() {
  local dir=$1 count=$2
  if ! unshare -n true 2>/dev/null; then
    echo "the isolation slots need network namespaces: run as root" >&2
    return 1
  fi
  mkdir -p "$dir"
  # One prefix prepared with no display, then copied: wineboot once, not per slot.
  (export WINEPREFIX="$dir/template"; unset DISPLAY; vexa_make_prefix)
  local n pids=()
  for ((n = 0; n < count; n++)); do
    mkdir -p "$dir/$n"
    (
      set -e
      vexa_copy_prefix "$dir/template" "$dir/$n/prefix"
      vexa_slot_start_display "$dir" "$n"
      # The wineserver starts inside the namespace (it makes the sockets
      # of every program of the prefix) and stays up between the tests.
      vexa_slot_exec "$dir" "$n" /usr/lib/wine/wineserver -p </dev/null >"$dir/$n/wineserver.log" 2>&1
      # The first program of a session starts Wine's background services
      # (and the desktop); they would inherit that program's output pipe
      # and keep it open, so the first test's runner would wait forever.
      vexa_slot_exec "$dir" "$n" "$WINELOADER" cmd /c exit </dev/null >/dev/null 2>&1 || true
    ) &
    pids+=($!)
  done
  local status=0 pid
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  # An open handle keeps each namespace, and so its number, until this shell
  # ends: vexa_slots_stop finds the slot's processes by that number.
  local fd
  for ((n = 0; n < count; n++)); do
    [ -f "$dir/$n/env" ] || continue
    exec {fd}<"/proc/$(sed -n 's/^VEXA_SLOT_PID=//p' "$dir/$n/env")/ns/net" || status=1
  done
  return $status
}

# The processes in the network namespace numbered <inode>, but <except>; a
# process whose first thread has ended shows its namespace on its other
# threads only.
vexa_netns_processes() {
  python3 - "$1" "${2:-}" <<'PY'
import os, sys
inode, skip = int(sys.argv[1]), sys.argv[2]
def inside(path):
    try:
        return os.stat(f"{path}/ns/net").st_ino == inode
    except OSError:
        return None
for pid in filter(str.isdigit, os.listdir("/proc")):
    if pid == skip:
        continue
    found = inside(f"/proc/{pid}")
    if found is None:
        try:
            found = any(inside(f"/proc/{pid}/task/{tid}") for tid in os.listdir(f"/proc/{pid}/task"))
        except OSError:
            found = False
    if found:
        print(pid)
PY
}

# Ends slot <n>: its Wine programs and wineserver by prefix, then whatever is
# still inside its namespace (the Linux programs the tests started), its Xvfb
# last. The namespace goes with its last process. A slot being started anew
# is ended once it is up (vexa_slots_stop has marked the run over first, so
# no slot is started after).
vexa_slot_stop() {
  local dir=$1 n=$2
  flock -w 150 "$dir/$n/lock" true 2>/dev/null || true
  vexa_slot_end "$dir" "$n"
}
vexa_slot_end() {
  local dir=$1 n=$2
  local slot="$dir/$n"
  if [ ! -f "$slot/env" ]; then
    [ ! -f "$slot/xvfb.pid" ] || kill "$(cat "$slot/xvfb.pid")" 2>/dev/null || true
    return 0
  fi
  local VEXA_SLOT_PID VEXA_SLOT_NETNS DISPLAY WINEPREFIX
  # shellcheck source=/dev/null
  source "$slot/env"
  WINEPREFIX="$slot/prefix" timeout 20 /usr/lib/wine/wineserver -k 2>/dev/null || true
  WINEPREFIX="$slot/prefix" timeout 20 /usr/lib/wine/wineserver -w 2>/dev/null || true
  # The Xvfb is the holder only while it is in the namespace it made.
  local holder=$VEXA_SLOT_PID
  [ "$(stat -L -c %i "/proc/$holder/ns/net" 2>/dev/null)" = "$VEXA_SLOT_NETNS" ] || holder=
  local signal others
  for signal in TERM KILL; do
    mapfile -t others < <(vexa_netns_processes "$VEXA_SLOT_NETNS" "$holder")
    [ ${#others[@]} = 0 ] && break
    kill -s "$signal" "${others[@]}" 2>/dev/null || true
    sleep 0.5
  done
  if [ -n "$holder" ]; then
    kill "$holder" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$holder" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$holder" 2>/dev/null || true
  fi
  # What kept the number of a namespace made after the start, now empty.
  [ ! -f "$slot/keeper.pid" ] || kill "$(cat "$slot/keeper.pid")" 2>/dev/null || true
  return 0
}

vexa_slots_stop() {
  local dir=$1 s pids=() pid
  [ -d "$dir" ] || return 0
  touch "$dir/stopping"
  for s in "$dir"/[0-9]*; do
    [ -d "$s" ] || continue
    vexa_slot_stop "$dir" "${s##*/}" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || true; done
  # The template's wineserver ended after its preparation; make sure.
  WINEPREFIX="$dir/template" timeout 20 /usr/lib/wine/wineserver -k 2>/dev/null || true
  # The slots' prefixes are copies of the template, so every server of the
  # run used the template's socket folder, and with the servers gone nothing
  # else does.
  vexa_remove_server_folder "$dir/template"
}

# The CTest resource spec naming the slots (resource type "slot").
vexa_slots_spec() {
  local count=$1 shares=$2 n sep=
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"slot": ['
  for ((n = 0; n < count; n++)); do
    printf '%s{"id": "%d", "slots": %d}' "$sep" "$n" "$shares"; sep=', '
  done
  printf ']}]}\n'
}

# Runs the function named <cleanup> when the script ends. An interruption
# (INT, TERM, HUP) runs it too and then ends the script by the same signal,
# as it would have with no trap, so the caller (scripts/test.sh) stops too.
vexa_slots_on_exit() {
  VEXA_SLOTS_CLEANUP=$1
  trap '"$VEXA_SLOTS_CLEANUP"' EXIT
  local signal
  for signal in INT TERM HUP; do
    # shellcheck disable=SC2064
    trap "vexa_slots_interrupted $signal" "$signal"
  done
}
vexa_slots_interrupted() {
  trap - EXIT "$1"
  "$VEXA_SLOTS_CLEANUP"
  kill -s "$1" $$
}
