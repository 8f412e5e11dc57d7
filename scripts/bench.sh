#!/usr/bin/env bash
# The benchmark: builds the x86_64 test build's bench programs, runs them
# under wine64 in an isolation slot of its own (scripts/slots.sh: a fresh Wine
# prefix, an Xvfb display and a network namespace, so no other program's
# port 127.0.0.1:10709 or system proxy is in its way), and
# prints one table: each figure beside its reference measured in the same
# run, with the ratio, and the machine's core count. Absolute times vary
# between machines; the ratios are what may be quoted.
#   --smoke or VEXA_BENCH_SMOKE=1  small counts: judges no timing, but fails
#                    when a figure could not be taken (CI runs it so)
#   VEXA_BUILD_ROOT  where the build trees go (default <repo>/build)
#   JOBS             build jobs (default: the cores)
#   VEXA_BENCH_CYCLES  connect/disconnect cycles, made whole (default 1000,
#                    or as many as fit VEXA_BENCH_CYCLE_MINUTES, default 30,
#                    at the pace of the first ten)
#   VEXA_BENCH_SAMPLE  cycles between two samples (default a tenth of them)
#   VEXA_BENCH_STARTS  cold starts per program (default 15)
# Each program must end within 90 minutes (the cycles' 30 included).
# It ends only its own processes (its slot's) and removes its temporary
# folder, the prefix (with any proxy setting in it) included.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VEXA_BUILD_ROOT:-$ROOT/build}/x86_64
JOBS=${JOBS:-$(nproc)}
SMOKE=${VEXA_BENCH_SMOKE:-0}
for arg in "$@"; do
  case $arg in
    --smoke) SMOKE=1 ;;
    *) echo "usage: $0 [--smoke]" >&2; exit 2 ;;
  esac
done
[ "$SMOKE" = 0 ] || SMOKE=1
step() { printf '=== %s (%s)\n' "$*" "$(date +%T)" >&2; }
# shellcheck source=no-proxy.sh
source "$ROOT/scripts/no-proxy.sh"
vexa_drop_proxy_variables

step "build (x86_64 test build)"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-x86_64-w64-mingw32.cmake" >/dev/null
targets=(client_bench uninstall_bench)
# The framework's program comes from its own branch; a tree without the
# target has no framework rows.
has_framework=0
# grep reads the whole list: with -q it could stop first, and the build
# tool's broken pipe would fail the test under pipefail.
if cmake --build "$BUILD" --target help | grep '^framework_bench\b' >/dev/null; then
  has_framework=1
  targets+=(framework_bench)
fi
cmake --build "$BUILD" -j"$JOBS" --target "${targets[@]}" >&2

WORK=$(mktemp -d /tmp/vexa-bench.XXXXXX)
# shellcheck source=slots.sh
source "$ROOT/scripts/slots.sh"
RUN_PID=
cleanup() {
  [ -z "$RUN_PID" ] || kill "$RUN_PID" 2>/dev/null || true
  vexa_slots_stop "$WORK/slots"
  rm -rf "$WORK"
}
vexa_slots_on_exit cleanup

step "isolation slot (Wine prefix, display, network namespace)"
vexa_slots_start "$WORK/slots" 1 >&2
export VEXA_SLOTS_DIR="$WORK/slots"
export VEXA_BENCH_SMOKE=$SMOKE
# Wine reads the whole test build into memory, debug sections included (a
# Windows loader touches only what runs): one memory figure is taken on a
# copy without them.
x86_64-w64-mingw32-strip --strip-debug -o "$WORK/client-stripped.exe" \
  "$BUILD/tests/client/windows/probe/Vexa VPN.exe"
export VEXA_BENCH_STRIPPED_CLIENT="Z:$WORK/client-stripped.exe"

status=0
ROWS="$WORK/rows"
# The figures move with the machine's load (README): the table says the
# 1-minute load average as the programs start and as they end.
LOAD_START=$(cut -d' ' -f1 /proc/loadavg)
: > "$ROWS"
# run <name> <program> [arguments]: its BENCH rows join the table; a program
# that fails or gives no row fails the run.
run() {
  local name=$1; shift
  step "$name"
  local out="$WORK/$name.out"
  # In the background, so that an interruption is handled at once.
  timeout 5400 bash "$ROOT/scripts/slot-run.sh" "$WINELOADER" "$@" > "$out" 2> "$WORK/$name.err" </dev/null &
  RUN_PID=$!
  if ! wait "$RUN_PID"; then
    echo "$name failed:" >&2; grep -av '^BENCH' "$out" | tail -n 40 >&2; status=1
  fi
  RUN_PID=
  if ! grep -aq '^BENCH' "$out"; then
    echo "$name gave no figures" >&2; status=1
  fi
  grep -a '^BENCH' "$out" >> "$ROWS" || true
}

run client "$BUILD/testbed/bench/client_bench.exe"
run uninstall "$BUILD/testbed/bench/uninstall_bench.exe"
if [ $has_framework = 1 ]; then
  if [ $SMOKE = 1 ]; then
    run framework "$BUILD/testbed/bench/framework_bench.exe" --smoke
  else
    run framework "$BUILD/testbed/bench/framework_bench.exe"
  fi
fi

# The table: figure, value, reference, its value, ratio, detail.
echo
printf 'Vexa VPN benchmark%s, %s, %s cores (%s online to this run), load %s at the start and %s at the end, wine64 on Xvfb\n' \
  "$([ $SMOKE = 1 ] && echo ' (smoke: small counts, timing not judged)')" "$(date -u '+%F %T UTC')" \
  "$(nproc --all)" "$(nproc)" "$LOAD_START" "$(cut -d' ' -f1 /proc/loadavg)"
awk -F '\t' '
  function shown(v, u) { return (u == "count") ? sprintf("%d", v) : sprintf("%.1f %s", v, u) }
  {
    ratio = ($5 + 0 != 0) ? sprintf("%.2fx", $3 / $5) : "-"
    ref = ($4 == "-") ? "-" : $4 ": " shown($5, $6)
    printf "%-52s %12s | %-32s | %6s | %s\n", $2, shown($3, $6), ref, ratio, $7
  }' "$ROWS"
[ $has_framework = 1 ] || echo "(framework_bench is not in this tree: no framework rows)"
exit $status
