# Brings an isolation slot (scripts/slots.sh) back to the state it was
# prepared in between the tests CTest places there: scripts/slot-run.sh
# claims the slot before a test and settles it after. A test that ends well
# leaves nothing behind as a rule, so the checks are cheap for that case and
# the full reset (the slot's wineserver and every process ended, the
# template's registry files back, the wineserver and Wine's services started
# again: a few seconds) is paid only when something was left:
#   - processes: anything in the slot's network namespace but its Xvfb, its
#     wineserver and Wine's own services (a client, a tunnel program, a
#     test service) means a full reset;
#   - registry: HKCU and HKLM\Software compared with the state taken when
#     the slot was last started, by the slot's registry_watch.exe (the
#     wineserver keeps the registry in memory, and only a Wine program can
#     read it; one that keeps running spares each test the start of one,
#     and by holding the slot's desktop the start of Wine's desktop
#     process); a difference means a full reset, but for the proxy
#     settings, which it puts back;
#   - files: drive_c is compared with the template's by name, size and time;
#     whatever differs is removed or copied back, with no restart.
# A test that scripts/slot-run.sh ended at its time limit has its slot
# reset in full right after it; one that CTest ended (its TIMEOUT, a
# backstop past the test's limit) never settles its slot, and the next test
# there finds no mark of a settled slot and resets it in full first.
# A slot whose Xvfb has ended (the holder of its namespace: without it the
# slot cannot be entered) is started anew before the next test placed there,
# as at the run's start: what is left of it ended, a display in a namespace
# of its own, a fresh copy of the template's prefix, its wineserver and
# registry watcher. A slot that cannot be started again ends the run
# (scripts/slot-run.sh).
# Every reset is recorded with its reason in <dir>/resets.log. A full reset
# keeps to its bounds: 20 s twice for the wineserver to end, 2 s for each
# signal to the processes left, 30 s for Wine's start and 30 s for the
# registry watcher; scripts/slot-run.sh ends a claim or a settling that
# runs over the time of one full reset all the same.
#   VEXA_REGISTRY_WATCH  registry_watch.exe of the test build (unset: no resets)
#   VEXA_SLOT_TEST      the test, as the reset log names it

# shellcheck source=slots.sh
source "$(dirname "${BASH_SOURCE[0]}")/slots.sh"

# The processes of a slot's namespace that are neither its holder, its
# wineserver, its registry_watch.exe nor one of Wine's services: "<pid> <command>" a line. Builtins
# only: on a loaded machine every program started here costs seconds.
vexa_slot_leftovers() {
  local holder=$1 path pid command task tasks
  local own='^(/usr/lib/wine/wineserver(64)?|[Cc]:\\windows\\system32\\(services|winedevice|plugplay|svchost|rpcss|explorer)\.exe|.*[\\/]registry_watch\.exe)( |$)'
  for path in /proc/[0-9]*; do
    pid=${path#/proc/}
    [ "$pid" != "$holder" ] || continue
    command=
    # A process whose first thread has ended (a Wine program whose main
    # thread its exit ended, still in that exit on another thread) shows no
    # namespace there: its other threads do.
    tasks=("$path")
    [ -e "$path/ns/net" ] || tasks=("$path"/task/*)
    for task in "${tasks[@]}"; do
      [ "$task/ns/net" -ef "/proc/$holder/ns/net" ] || continue
      { IFS= read -r -d '' command < "$task/cmdline"; } 2>/dev/null || true
      [ -n "$command" ] && break
    done
    # A process ending meanwhile has no command line left.
    [ -n "$command" ] || continue
    [[ $command =~ $own ]] || printf '%s %s\n' "$pid" "${command:0:120}"
  done
}

# The processes of the namespace of <holder> but the holder itself, a pid a
# line, those whose first thread has ended too. Builtins only, as above.
vexa_slot_pids() {
  local holder=$1 path task tasks
  for path in /proc/[0-9]*; do
    [ "${path#/proc/}" != "$holder" ] || continue
    tasks=("$path")
    [ -e "$path/ns/net" ] || tasks=("$path"/task/*)
    for task in "${tasks[@]}"; do
      if [ "$task/ns/net" -ef "/proc/$holder/ns/net" ]; then
        printf '%s\n' "${path#/proc/}"
        break
      fi
    done
  done
  return 0
}

# The files of a prefix's drive_c, a line each: type, path, and size and
# time for a file or target for a link, tab-separated (a folder's time
# changes with every file made and removed in it).
vexa_prefix_files() {
  (cd "$1/drive_c" && find . \( -type f -printf 'f\t%p\t%s %T@\n' \) -o \( -type l -printf 'l\t%p\t%l\n' \) \
    -o -printf '%y\t%p\t\n' | LC_ALL=C sort)
}

# Makes drive_c of slot <n> the template's again where it differs; prints
# what it changed.
vexa_slot_restore_files() {
  local dir=$1 n=$2
  vexa_prefix_files "$dir/$n/prefix" > "$dir/$n/files"
  cmp -s "$dir/template.files" "$dir/$n/files" && return 0
  python3 - "$dir/template/drive_c" "$dir/$n/prefix/drive_c" "$dir/template.files" "$dir/$n/files" <<'PY'
import os, shutil, sys
template, prefix = sys.argv[1], sys.argv[2]
def entries(listing):
    found = {}
    for line in open(listing, encoding="utf-8", errors="surrogateescape"):
        kind, path, detail = line.rstrip("\n").split("\t", 2)
        found[path] = (kind, detail)
    return found
want, have = entries(sys.argv[3]), entries(sys.argv[4])
# What the template has not, or has as something else: removed, outermost first.
for path in sorted(p for p in have if want.get(p) != have[p]):
    target = os.path.join(prefix, path)
    if not os.path.lexists(target):
        continue  # went with its folder
    print("removed" if path not in want else "restored", path)
    if os.path.isdir(target) and not os.path.islink(target):
        shutil.rmtree(target)
    else:
        os.unlink(target)
# What the template has and the prefix now lacks: copied back, outermost first.
for path in sorted(want):
    source, target = os.path.join(template, path), os.path.join(prefix, path)
    if os.path.lexists(target):
        continue
    if path not in have:
        print("restored", path)
    if os.path.islink(source):
        os.symlink(os.readlink(source), target)
    elif os.path.isdir(source):
        os.mkdir(target)
        shutil.copystat(source, target)
    else:
        shutil.copy2(source, target)
PY
  vexa_prefix_files "$dir/$n/prefix" > "$dir/$n/files"
}

# Asks slot <n>'s registry_watch.exe to "mark" or "check" (see
# testbed/slots/RegistryWatch.cpp) and prints its answer; fails when none
# comes within 30 s.
vexa_slot_ask_registry() {
  local folder="$1/$2/registry" what=$3
  rm -f "$folder/answer"
  printf '%s\n' "$what" > "$folder/request.partial"
  mv -f "$folder/request.partial" "$folder/request"
  local deadline=$((${EPOCHREALTIME/./} + 30000000))
  until [ -f "$folder/answer" ]; do
    ((${EPOCHREALTIME/./} < deadline)) || return 1
    sleep 0.01
  done
  cat "$folder/answer"
}

# Starts slot <n>'s registry_watch.exe, has it take the registry as the
# slot's services left it as the prepared state, and marks the slot settled.
vexa_slot_mark_prepared() {
  local dir=$1 n=$2
  local folder="$dir/$n/registry"
  mkdir -p "$folder"
  rm -f "$folder/request" "$folder/answer"
  # Away from the test's process group and its output: it lives as long as
  # the slot's wineserver.
  setsid bash -c 'source "$1/slots.sh" && shift && vexa_slot_exec "$@"' _ "$(dirname "${BASH_SOURCE[0]}")" \
    "$dir" "$n" WINEDEBUG=-all "$WINELOADER" "$VEXA_REGISTRY_WATCH" "Z:${folder//\//\\}" \
    </dev/null >>"$folder/watch.log" 2>&1 &
  [ "$(vexa_slot_ask_registry "$dir" "$n" mark)" = marked ] || return 1
  touch "$dir/$n/settled"
}

# Whether slot <n> is still up: its holder in the namespace it made (a
# command that outlived the run's end finds it gone, and leaves it so).
vexa_slot_up() {
  local VEXA_SLOT_PID VEXA_SLOT_NETNS DISPLAY WINEPREFIX
  # shellcheck source=/dev/null
  source "$1/$2/env" 2>/dev/null || return 1
  [ "$(stat -L -c %i "/proc/$VEXA_SLOT_PID/ns/net" 2>/dev/null)" = "$VEXA_SLOT_NETNS" ]
}

# Starts slot <n> anew, its Xvfb having ended; returns 3 when it cannot be
# started, 1 when the run is over (vexa_slots_stop). Under the slot's lock,
# which vexa_slots_stop waits for, so that no slot is started after the
# run's end and left running; -o: nothing started here holds it.
vexa_slot_renew() {
  flock -o "$1/$2/lock" bash -c 'source "$1" && shift && vexa_slot_renew_locked "$@"' _ "${BASH_SOURCE[0]}" "$@"
}
vexa_slot_renew_locked() {
  local dir=$1 n=$2 reason=$3
  local slot="$dir/$n" start=${EPOCHREALTIME/./} phases=()
  # phase <name>: the time since the last phase, for the reset log.
  local mark=$start
  phase() {
    local now=${EPOCHREALTIME/./}
    phases+=("$1 $(((now - mark) / 1000000)).$((((now - mark) / 100000) % 10)) s")
    mark=$now
  }
  [ ! -e "$dir/stopping" ] || return 1
  echo "slot-run: slot $n is started anew: $reason" >&2
  # The ended Xvfb's log is kept, and its last words go to the reset log,
  # which outlives the run's folder.
  local lost=1
  while [ -e "$slot/xvfb.$lost.log" ]; do lost=$((lost + 1)); done
  mv -f "$slot/xvfb.log" "$slot/xvfb.$lost.log" 2>/dev/null || true
  local words
  words=$(grep -v '^[[:space:]]*$' "$slot/xvfb.$lost.log" 2>/dev/null | tail -n 2 | paste -sd ';' | cut -c1-200)
  # What is left of it (its wineserver, the registry watcher, a test's
  # programs): its namespace's number is still its own, kept by the run's
  # shell or the keeper of the namespace it had before.
  vexa_slot_end "$dir" "$n"
  phase "ending what was left"
  rm -f "$slot/settled" "$slot/keeper.pid"
  # A killed Xvfb leaves its display's lock and socket, which would keep its
  # number taken (and a number of VEXA_DISPLAY_BASE from this slot).
  local number owner
  number=$(sed -n 's/^DISPLAY=://p' "$slot/env" 2>/dev/null)
  owner=$(tr -dc 0-9 2>/dev/null < "/tmp/.X$number-lock") || true
  if [[ $number =~ ^[0-9]+$ ]] && [ -n "$owner" ] && ! kill -0 "$owner" 2>/dev/null; then
    rm -f "/tmp/.X$number-lock" "/tmp/.X11-unix/X$number"
  fi
  rm -rf "$slot/prefix"
  local status=0
  {
    vexa_copy_prefix "$dir/template" "$slot/prefix" &&
      vexa_slot_start_display "$dir" "$n"
  } 2>>"$slot/renew.log" || status=3
  phase "prefix and display"
  if [ $status = 0 ]; then
    local VEXA_SLOT_PID VEXA_SLOT_NETNS DISPLAY WINEPREFIX
    # shellcheck source=/dev/null
    source "$slot/env"
    # The run's shell holds no handle to this namespace: this process does,
    # outside it, so its number stays its own until vexa_slot_stop.
    sleep infinity 3<"/proc/$VEXA_SLOT_PID/ns/net" >/dev/null 2>&1 &
    echo $! > "$slot/keeper.pid"
    vexa_slot_exec "$dir" "$n" /usr/lib/wine/wineserver -p </dev/null >>"$slot/wineserver.log" 2>&1 || status=3
  fi
  if [ $status = 0 ]; then
    vexa_slot_exec "$dir" "$n" timeout --kill-after=5 30 "$WINELOADER" cmd /c exit </dev/null >/dev/null 2>&1 || true
    phase "Wine"
    vexa_slot_mark_prepared "$dir" "$n" || status=3
    phase "registry watcher"
  fi
  local took=$(((${EPOCHREALTIME/./} - start) / 100000)) each=
  for mark in "${phases[@]}"; do each+=${each:+, }$mark; done
  took="$((took / 10)).$((took % 10)) s ($each)"
  if [ $status = 0 ]; then
    printf '%s slot %s, %s: %s: started anew in %s, display %s (the ended Xvfb: %s)\n' "$(date +%T)" "$n" \
      "${VEXA_SLOT_TEST:-}" "$reason" "$took" "$DISPLAY" "${words:-no message}" >> "$dir/resets.log"
  else
    printf '%s slot %s, %s: %s: could not be started anew (%s)\n' "$(date +%T)" "$n" "${VEXA_SLOT_TEST:-}" \
      "$reason" "$took" >> "$dir/resets.log"
  fi
  return $status
}

# Ends everything in slot <n>, puts the template's registry and files back
# and starts its wineserver and Wine's services again. A slot whose Xvfb has
# ended, before or during it, is started anew (3: it cannot be).
vexa_slot_restart() {
  local dir=$1 n=$2 reason=$3
  local slot="$dir/$n"
  if ! vexa_slot_up "$dir" "$n"; then
    vexa_slot_renew "$dir" "$n" "$reason, and its display had ended"
    return
  fi
  printf '%s slot %s, %s: %s\n' "$(date +%T)" "$n" "${VEXA_SLOT_TEST:-}" "$reason" >> "$dir/resets.log"
  echo "slot-run: slot $n reset: $reason" >&2
  local VEXA_SLOT_PID VEXA_SLOT_NETNS DISPLAY WINEPREFIX
  # shellcheck source=/dev/null
  source "$slot/env"
  WINEPREFIX="$slot/prefix" timeout 20 /usr/lib/wine/wineserver -k 2>/dev/null || true
  WINEPREFIX="$slot/prefix" timeout 20 /usr/lib/wine/wineserver -w 2>/dev/null || true
  # Each signal is given 2 s by the clock: a poll that started a program
  # each time (python3, seconds apiece on a loaded machine) made these 4 s
  # take minutes.
  local signal others deadline
  for signal in TERM KILL; do
    mapfile -t others < <(vexa_slot_pids "$VEXA_SLOT_PID")
    [ ${#others[@]} = 0 ] && break
    kill -s "$signal" "${others[@]}" 2>/dev/null || true
    deadline=$((${EPOCHREALTIME/./} + 2000000))
    while [ -n "$(vexa_slot_pids "$VEXA_SLOT_PID")" ] && ((${EPOCHREALTIME/./} < deadline)); do
      sleep 0.1
    done
  done
  if ! vexa_slot_up "$dir" "$n"; then
    vexa_slot_renew "$dir" "$n" "its display ended in its reset"
    return
  fi
  cp -p "$dir/template/system.reg" "$dir/template/user.reg" "$dir/template/userdef.reg" "$slot/prefix/"
  vexa_slot_restore_files "$dir" "$n" >&2
  vexa_slot_exec "$dir" "$n" /usr/lib/wine/wineserver -p </dev/null >>"$slot/wineserver.log" 2>&1 || return 1
  # As at the slot's start: Wine's services must not inherit a test's pipe.
  # Bounded: the registry watcher's start below waits for them in any case.
  vexa_slot_exec "$dir" "$n" timeout --kill-after=5 30 "$WINELOADER" cmd /c exit </dev/null >/dev/null 2>&1 || true
  vexa_slot_mark_prepared "$dir" "$n"
}

# Before a test: a slot whose display has ended is started anew, one whose
# last test did not settle it is reset first.
vexa_slot_claim() {
  local dir=$1 n=$2
  if ! vexa_slot_up "$dir" "$n"; then
    vexa_slot_renew "$dir" "$n" "before it: its display had ended" || return
  elif [ ! -f "$dir/$n/settled" ]; then
    vexa_slot_restart "$dir" "$n" "before it: the test before it did not end" || return
  fi
  rm -f "$dir/$n/settled"
}

# After a test: the checks above, the full reset when one fails.
vexa_slot_settle() {
  local dir=$1 n=$2
  local slot="$dir/$n"
  vexa_slot_up "$dir" "$n" || return 1
  local VEXA_SLOT_PID VEXA_SLOT_NETNS DISPLAY WINEPREFIX
  # shellcheck source=/dev/null
  source "$slot/env"
  # A program the test ended may take a moment to go: 3 s at most.
  local left deadline=$((${EPOCHREALTIME/./} + 3000000))
  while :; do
    left=$(vexa_slot_leftovers "$VEXA_SLOT_PID")
    [ -n "$left" ] && ((${EPOCHREALTIME/./} < deadline)) || break
    sleep 0.1
  done
  if [ -n "$left" ]; then
    vexa_slot_restart "$dir" "$n" "processes left: $(echo "$left" | paste -sd ';')"
    return
  fi
  local registry
  registry=$(vexa_slot_ask_registry "$dir" "$n" check) || registry=failed
  case ${registry%%$'\n'*} in
    same) ;;
    changed)
      vexa_slot_restart "$dir" "$n" "registry changed: $(echo "$registry" | tail -n +2 | cut -c1-160 | paste -sd ';')"
      return ;;
    *)
      vexa_slot_restart "$dir" "$n" "its registry could not be read"
      return ;;
  esac
  local line putBack=
  while IFS= read -r line; do
    [[ $line != "put back "* ]] || putBack=${line#put back }
  done <<< "$registry"
  if [ -n "$putBack" ]; then
    printf '%s slot %s, %s: registry: put back %s\n' "$(date +%T)" "$n" "${VEXA_SLOT_TEST:-}" "${putBack:0:200}" \
      >> "$dir/resets.log"
  fi
  local restored
  restored=$(vexa_slot_restore_files "$dir" "$n")
  if [ -n "$restored" ]; then
    printf '%s slot %s, %s: files: %s\n' "$(date +%T)" "$n" "${VEXA_SLOT_TEST:-}" \
      "$(echo "$restored" | head -n 3 | paste -sd ';')" >> "$dir/resets.log"
  fi
  touch "$slot/settled"
}

# Records the prepared state of the slots 0 .. count-1 under <dir>, just
# started by vexa_slots_start, for the checks above.
vexa_slots_prepare_resets() {
  local dir=$1 count=$2 n pids=() pid status=0
  [ -f "${VEXA_REGISTRY_WATCH:-}" ] || { echo "no registry_watch.exe: build the test build" >&2; return 1; }
  vexa_prefix_files "$dir/template" > "$dir/template.files"
  : > "$dir/resets.log"
  for ((n = 0; n < count; n++)); do
    vexa_slot_mark_prepared "$dir" "$n" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  return $status
}
