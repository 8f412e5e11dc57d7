#!/usr/bin/env bash
# The test command. Installs what is missing (as root), builds the i686
# deliverable and the x86_64 test build, runs the suite under wine64 and Xvfb
# in a fresh Wine prefix, then the native sanitizer tests and a bounded fuzz
# run. Exits non-zero on any failure.
#   VEXA_BUILD_ROOT  where the build trees go (default <repo>/build)
#   VEXA_FUZZ_SECONDS  time for each fuzzer (default 30)
#   CTEST_ARGS       extra arguments for the Wine ctest run (e.g. "-R Worker")
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VEXA_BUILD_ROOT:-$ROOT/build}
JOBS=${JOBS:-$(nproc)}
FUZZ_SECONDS=${VEXA_FUZZ_SECONDS:-30}
step() { printf '\n=== %s (%s)\n' "$*" "$(date +%T)"; }

step "dependencies"
if [ "$(id -u)" = 0 ]; then
  bash "$ROOT/scripts/install-deps.sh"
else
  sudo bash "$ROOT/scripts/install-deps.sh"
fi

configure_and_build() {
  local triplet=$1 dir=$2
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-$triplet.cmake" >/dev/null
  cmake --build "$dir" -j"$JOBS"
}

step "build i686-w64-mingw32 (the deliverable)"
configure_and_build i686-w64-mingw32 "$BUILD/i686"
step "build x86_64-w64-mingw32 (the test build)"
configure_and_build x86_64-w64-mingw32 "$BUILD/x86_64"

status=0
WORK=$(mktemp -d /tmp/vexa-test.XXXXXX)
XVFB_PID=
cleanup() {
  WINEPREFIX="$WORK/prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

step "Wine prefix and display"
exec 3<> "$WORK/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export VEXA_DISPLAY; VEXA_DISPLAY=$(head -n1 "$WORK/display")
export VEXA_WINEPREFIX="$WORK/prefix"
# shellcheck source=wine-env.sh
source "$ROOT/scripts/wine-env.sh"
echo "prefix $WINEPREFIX, display $DISPLAY"

step "tests under wine64"
# shellcheck disable=SC2086
# Window tests running side by side share one X screen, its pointer and its
# focus; a test that loses one of them to a neighbour gets a second run.
(cd "$BUILD/x86_64" && ctest -j"$JOBS" --output-on-failure --timeout 300 --repeat until-pass:2 ${CTEST_ARGS:-}) || status=1

step "benchmark smoke run (small counts, no timing judged)"
# Its own prefix and display; it fails when a figure could not be taken.
VEXA_BUILD_ROOT="$BUILD" JOBS="$JOBS" bash "$ROOT/scripts/bench.sh" --smoke || status=1

step "native sanitizer build"
if ! command -v clang++ >/dev/null; then echo "clang++ missing"; exit 1; fi
cmake -S "$ROOT/tests/native" -B "$BUILD/native" -G Ninja -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$BUILD/native" -j"$JOBS"
(cd "$BUILD/native" && ctest -j"$JOBS" --output-on-failure) || status=1

step "fuzzing (${FUZZ_SECONDS}s per target)"
for f in $(tr ';' ' ' < "$BUILD/native/fuzzers.txt"); do
  corpus="$ROOT/tests/native/corpus/$f"
  scratch="$WORK/corpus-$f"; mkdir -p "$scratch"
  [ -d "$corpus" ] || { echo "no corpus for $f"; status=1; continue; }
  if "$BUILD/native/$f" -max_total_time="$FUZZ_SECONDS" -max_len=4096 -artifact_prefix="$WORK/$f-" \
      "$scratch" "$corpus" > "$WORK/$f.log" 2>&1; then
    echo "$f: $(grep -E '^#[0-9]+' "$WORK/$f.log" | tail -n1)"
  else
    echo "$f: FAILED"; tail -n 40 "$WORK/$f.log"; status=1
  fi
done

step "done"
[ $status = 0 ] && echo "all test stages passed" || echo "SOME TEST STAGES FAILED"
exit $status
