#!/usr/bin/env bash
# The test command's verdict on a run given CTEST_ARGS
# (scripts/run-verdict.sh): its last line never claims a full run then, and
# a test that CTest's --repeat until-pass ran again after a failure is found
# in the log of a real CTest run, whatever other log the caller named.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/run-verdict.sh
source "$ROOT/scripts/run-verdict.sh"
work=$(mktemp -d /tmp/vexa-run-verdict-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
expect() {
  local what=$1 want=$2 got=$3
  if [ "$got" != "$want" ]; then
    printf 'FAILED: %s\n  want: %s\n  got:  %s\n' "$what" "$want" "$got"
    failures=$((failures + 1))
  fi
}

# status | CTEST_ARGS | last line
while IFS='|' read -r status args want; do
  expect "closing line of status $status with CTEST_ARGS='$args'" "$want" "$(vexa_closing_line "$status" "$args")"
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
run_ctest -E broken --repeat until-pass:3 -O "$work/callers.log" -O "$work/ctest.log"
expect "tests passed on a retry, with the caller's log named first" \
  "$(printf '%s\n' flaky flaky_with_a_name_far_longer_than_the_column_ctest_pads_its_names_to)" \
  "$(vexa_ctest_passed_on_retry "$work/ctest.log")"
run_ctest --repeat until-pass:2 -O "$work/ctest.log"
expect "tests passed on a retry, beside one failing every run" \
  "$(printf '%s\n' flaky flaky_with_a_name_far_longer_than_the_column_ctest_pads_its_names_to)" \
  "$(vexa_ctest_passed_on_retry "$work/ctest.log")"
run_ctest -R steady --repeat until-fail:3 -O "$work/ctest.log"
expect "tests passed on a retry, of a test passing every run" "" "$(vexa_ctest_passed_on_retry "$work/ctest.log")"
run_ctest -O "$work/ctest.log"
expect "tests passed on a retry, of a run with none" "" "$(vexa_ctest_passed_on_retry "$work/ctest.log")"

if [ $failures != 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "all checks passed"
