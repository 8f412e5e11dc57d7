#!/usr/bin/env bash
# The test command. Installs what is missing (as root), builds the i686
# deliverable (its programs) and the x86_64 test build, checks the layout of
# every C++ file (scripts/check-format.sh), runs the suite under wine64, each
# test in an isolation slot (scripts/wine-tests.sh), the benchmark's smoke
# run, then the native sanitizer tests and a bounded fuzz run. Exits non-zero
# on any failure.
#   VEXA_BUILD_ROOT  where the build trees go (default <repo>/build)
#   VEXA_FUZZ_SECONDS  time for each fuzzer (default 30)
#   CTEST_ARGS       extra arguments for the Wine ctest run (e.g. "-R Worker");
#                    the last line then says the run was not the full one
#   VEXA_SLOTS       isolation slots, Wine tests run at once (default: the cores,
#                    at least 4)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VEXA_BUILD_ROOT:-$ROOT/build}
JOBS=${JOBS:-$(nproc)}
FUZZ_SECONDS=${VEXA_FUZZ_SECONDS:-30}
step() { printf '\n=== %s (%s)\n' "$*" "$(date +%T)"; }

# shellcheck source=no-proxy.sh
source "$ROOT/scripts/no-proxy.sh"
# shellcheck source=run-verdict.sh
source "$ROOT/scripts/run-verdict.sh"
# Only the dependency stage (apt, the source packages) keeps the caller's
# proxy settings.
DEPS_PROXY=()
for name in $(vexa_proxy_variables); do DEPS_PROXY+=("$name=${!name}"); done
vexa_drop_proxy_variables

# Every stage runs as a process group of its own while this shell waits for
# it, so an interruption (SIGINT, SIGTERM, SIGHUP) is handled at once: the
# stage gets SIGTERM and makes its own clean-up (the Wine stage and the
# benchmark end their slots' processes), then this shell removes its
# temporary folder and ends by the same signal, with no later stage run.
# --terminal: the stage stays in this shell's process group, where it may
# still ask on the terminal (sudo's password); it gets SIGTERM alone.
WORK=
STAGE_PID=
stage() {
  local start=(setsid)
  if [ "$1" = --terminal ]; then
    start=()
    shift
  fi
  "${start[@]}" "$@" &
  STAGE_PID=$!
  local status=0
  wait "$STAGE_PID" || status=$?
  STAGE_PID=
  return $status
}
interrupted() {
  trap - EXIT "$1"
  if [ -n "$STAGE_PID" ]; then
    kill -TERM -- "-$STAGE_PID" 2>/dev/null || kill -TERM "$STAGE_PID" 2>/dev/null || true
    wait "$STAGE_PID" 2>/dev/null || true
  fi
  [ -z "$WORK" ] || rm -rf "$WORK"
  echo "test command interrupted ($1)" >&2
  kill -s "$1" $$
}
trap '[ -z "$WORK" ] || rm -rf "$WORK"' EXIT
for signal in INT TERM HUP; do
  # shellcheck disable=SC2064
  trap "interrupted $signal" $signal
done

step "dependencies"
if [ "$(id -u)" = 0 ]; then
  stage env "${DEPS_PROXY[@]}" bash "$ROOT/scripts/install-deps.sh"
else
  stage --terminal sudo env "${DEPS_PROXY[@]}" bash "$ROOT/scripts/install-deps.sh"
fi

configure_and_build() {
  local triplet=$1 dir=$2; shift 2
  stage cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-$triplet.cmake" "$@" >/dev/null
  stage cmake --build "$dir" -j"$JOBS"
}

# The deliverable's programs only: the test programs run on the x86_64 build,
# and building them twice cost a machine of two cores a quarter of an hour.
step "build i686-w64-mingw32 (the deliverable)"
configure_and_build i686-w64-mingw32 "$BUILD/i686" -DVEXA_BUILD_TESTS=OFF
step "build x86_64-w64-mingw32 (the test build)"
configure_and_build x86_64-w64-mingw32 "$BUILD/x86_64"

status=0
WORK=$(mktemp -d /tmp/vexa-test.XXXXXX)

step "format check (.clang-format)"
stage bash "$ROOT/scripts/check-format.sh" || status=1

# Each Wine test runs in an isolation slot of its own (scripts/slots.sh):
# its own Wine prefix, display and network namespace, so tests run side by
# side share no pointer, focus, tray, system proxy or port, and none gets a
# second run.
step "tests under wine64, one per isolation slot"
# CTEST_ARGS split as the last line reads it, every line of it.
mapfile -t wine_args < <(vexa_ctest_args_words "${CTEST_ARGS:-}")
stage env VEXA_BUILD_ROOT="$BUILD" bash "$ROOT/scripts/wine-tests.sh" "${wine_args[@]}" || status=1

step "benchmark smoke run (small counts, no timing judged)"
# In a slot of its own; it fails when a figure could not be taken.
stage env VEXA_BUILD_ROOT="$BUILD" JOBS="$JOBS" bash "$ROOT/scripts/bench.sh" --smoke || status=1

step "native sanitizer build"
if ! command -v clang++ >/dev/null; then echo "clang++ missing"; exit 1; fi
stage cmake -S "$ROOT/tests/native" -B "$BUILD/native" -G Ninja -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
stage cmake --build "$BUILD/native" -j"$JOBS"
stage ctest --test-dir "$BUILD/native" -j"$JOBS" --output-on-failure --no-tests=error || status=1

step "fuzzing (${FUZZ_SECONDS}s per target, $JOBS at once)"
stage bash "$ROOT/scripts/fuzz.sh" "$BUILD/native" "$WORK" "$FUZZ_SECONDS" "$JOBS" || status=1

step "done"
# Only a run with no CTEST_ARGS says "all test stages passed": the last line
# says how the Wine run given some was not the full one. A run that only
# ran part of the tests, or allowed retries and needed none, still exits
# with status 0 (scripts/run-verdict.sh).
vexa_closing_line $status "${CTEST_ARGS:-}"
exit $status
