#!/usr/bin/env bash
# The test command's verdict on a run given CTEST_ARGS
# (scripts/run-verdict.sh): its last line never claims a full run then, and
# a test that CTest's --repeat until-pass ran again after a failure is found
# in the log of a real CTest run, whatever other log the caller named and
# however verbose the run. Then the test command itself (scripts/test.sh, and
# scripts/wine-tests.sh under it, with every other stage a stand-in that
# passes) runs real CTest runs and is judged by its last line and status.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/run-verdict.sh
source "$ROOT/scripts/run-verdict.sh"
work=$(mktemp -d /tmp/vexa-run-verdict-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
# shellcheck source=expect.sh
source "$ROOT/tests/native/expect.sh"

# status | CTEST_ARGS (\n a newline) | last line
while IFS='|' read -r status args want; do
  args=$(printf '%b_' "$args")
  args=${args%_}
  expect "closing line of status $status with CTEST_ARGS=${args@Q}" "$want" "$(vexa_closing_line "$status" "$args")"
done <<'CASES'
0||all test stages passed
1||SOME TEST STAGES FAILED
0| |all test stages passed
0|-R Worker|test stages passed, but not as a full run: the Wine run ran part of the tests (CTEST_ARGS='-R Worker')
0|-RWorker|test stages passed, but not as a full run: the Wine run ran part of the tests (CTEST_ARGS='-RWorker')
0|--tests-regex=Worker -LE slow|test stages passed, but not as a full run: the Wine run ran part of the tests (CTEST_ARGS='--tests-regex=Worker -LE slow')
0|--rerun-failed|test stages passed, but not as a full run: the Wine run ran part of the tests (CTEST_ARGS='--rerun-failed')
0|--repeat until-pass:3|test stages passed, but not as a full run: the Wine run allowed retries but needed none (CTEST_ARGS='--repeat until-pass:3')
1|--repeat until-pass:3|SOME TEST STAGES FAILED, and the Wine run allowed retries (CTEST_ARGS='--repeat until-pass:3')
0|--repeat=after-timeout:2 -E Tray|test stages passed, but not as a full run: the Wine run ran part of the tests and allowed retries but needed none (CTEST_ARGS='--repeat=after-timeout:2 -E Tray')
0|--repeat until-fail:5|test stages passed, but not as a full run: the Wine run ran each test more than once (CTEST_ARGS='--repeat until-fail:5')
0|-j 4|test stages passed, but not as a full run: the Wine run had arguments of its own (CTEST_ARGS='-j 4')
1|-R Worker -V --repeat until-pass:2|SOME TEST STAGES FAILED, and the Wine run ran part of the tests, allowed retries and had arguments of its own (CTEST_ARGS='-R Worker -V --repeat until-pass:2')
0|\n-R Worker|test stages passed, but not as a full run: the Wine run ran part of the tests (CTEST_ARGS=$'\n-R Worker')
0|--repeat\nuntil-pass:3\n|test stages passed, but not as a full run: the Wine run allowed retries but needed none (CTEST_ARGS=$'--repeat\nuntil-pass:3\n')
0|\n\t\n|all test stages passed
CASES

# A real CTest run: a test failing its first run, one with a name longer
# than CTest's column, one that always passes and one that always fails.
mkdir -p "$work/project"
cat > "$work/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(retries NONE)
enable_testing()
foreach(name flaky flaky_with_a_name_far_longer_than_the_column_ctest_pads_its_names_to)
  add_test(NAME ${name} COMMAND sh -c "[ -e ${name}.seen ] || { touch ${name}.seen; exit 1; }")
endforeach()
add_test(NAME steady COMMAND true)
add_test(NAME broken COMMAND false)
CMAKE
cmake -S "$work/project" -B "$work/build" >/dev/null
run_ctest() {
  rm -f "$work"/build/*.seen
  (cd "$work/build" && ctest -j2 "$@" >/dev/null 2>&1) || true
}
for verbosity in "" -V -VV --verbose; do
  # shellcheck disable=SC2086
  run_ctest -E broken $verbosity --repeat until-pass:3 -O "$work/callers.log" -O "$work/ctest.log"
  expect "tests passed on a retry, with the caller's log named first, verbosity '$verbosity'" \
    "$(printf '%s\n' flaky flaky_with_a_name_far_longer_than_the_column_ctest_pads_its_names_to)" \
    "$(vexa_ctest_passed_on_retry "$work/ctest.log")"
done
run_ctest --repeat until-pass:2 -O "$work/ctest.log"
expect "tests passed on a retry, beside one failing every run" \
  "$(printf '%s\n' flaky flaky_with_a_name_far_longer_than_the_column_ctest_pads_its_names_to)" \
  "$(vexa_ctest_passed_on_retry "$work/ctest.log")"
run_ctest -R steady --repeat until-fail:3 -O "$work/ctest.log"
expect "tests passed on a retry, of a test passing every run" "" "$(vexa_ctest_passed_on_retry "$work/ctest.log")"
run_ctest -O "$work/ctest.log"
expect "tests passed on a retry, of a run with none" "" "$(vexa_ctest_passed_on_retry "$work/ctest.log")"

# The test command as it is, its Wine stage's ctest run on the project
# above; the stages that would build, install or run anything else pass.
tree=$work/tree
mkdir -p "$tree/scripts" "$tree/bin"
cp "$ROOT"/scripts/{test.sh,wine-tests.sh,run-verdict.sh,no-proxy.sh} "$tree/scripts/"
for stage in install-deps.sh check-format.sh bench.sh fuzz.sh; do echo 'exit 0' > "$tree/scripts/$stage"; done
# The slots' processes are no part of what is judged here.
cat > "$tree/scripts/slot-reset.sh" <<STUB
source "$ROOT/scripts/slots.sh"
vexa_slots_start() { mkdir -p "\$1"; }
vexa_slots_prepare_resets() { :; }
vexa_slots_stop() { :; }
STUB
ctest=$(command -v ctest)
printf '#!/bin/sh\nexit 0\n' > "$tree/bin/cmake"
printf '#!/bin/sh\nexit 0\n' > "$tree/bin/clang++"
printf '#!/bin/sh\nexec "$@"\n' > "$tree/bin/sudo"
# The Wine stage's run is CTest's own; the native stage's passes.
printf '#!/bin/sh\ncase " $* " in *" --test-dir "*) exit 0 ;; esac\nexec %s "$@"\n' "$ctest" > "$tree/bin/ctest"
chmod +x "$tree/bin"/*
cmake -S "$work/project" -B "$tree/build/x86_64" >/dev/null

# status | CTEST_ARGS (\n a newline) | last line of the test command
while IFS='|' read -r want_status args want; do
  args=$(printf '%b_' "$args")
  args=${args%_}
  rm -f "$tree"/build/x86_64/*.seen
  got_status=0
  got=$(CTEST_ARGS=$args VEXA_SLOTS=2 VEXA_BUILD_ROOT="$tree/build" PATH="$tree/bin:$PATH" \
    bash "$tree/scripts/test.sh" 2>&1) || got_status=$?
  expect "the test command's last line with CTEST_ARGS=${args@Q}" "$want" "${got##*$'\n'}"
  expect "the test command's status with CTEST_ARGS=${args@Q}" "$want_status" "$got_status"
done <<'CASES'
1||SOME TEST STAGES FAILED
0|-R steady|test stages passed, but not as a full run: the Wine run ran part of the tests (CTEST_ARGS='-R steady')
0|\n-R steady|test stages passed, but not as a full run: the Wine run ran part of the tests (CTEST_ARGS=$'\n-R steady')
1|-E broken --repeat until-pass:3|SOME TEST STAGES FAILED, and the Wine run ran part of the tests and allowed retries (CTEST_ARGS='-E broken --repeat until-pass:3')
1|-E broken -V --repeat until-pass:3|SOME TEST STAGES FAILED, and the Wine run ran part of the tests, allowed retries and had arguments of its own (CTEST_ARGS='-E broken -V --repeat until-pass:3')
1|-E broken\n-VV\n--repeat until-pass:3|SOME TEST STAGES FAILED, and the Wine run ran part of the tests, allowed retries and had arguments of its own (CTEST_ARGS=$'-E broken\n-VV\n--repeat until-pass:3')
0|-R steady --verbose --repeat until-pass:3|test stages passed, but not as a full run: the Wine run ran part of the tests, allowed retries but needed none and had arguments of its own (CTEST_ARGS='-R steady --verbose --repeat until-pass:3')
CASES

if [ $failures != 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "all checks passed"
