#!/usr/bin/env bash
# Runs one native GoogleTest program as CTest's test of it
# (tests/native/CMakeLists.txt) and judges it as the Wine tests are judged, by
# GoogleTest's own verdict: the program ends with status 0 and its report
# names at least one test and says of every test it names that it ran and
# passed. A program that ends before its verdict (exit(0) in a test, a
# sanitizer's report) writes no report; a disabled test is named as not run,
# a skipped one as skipped, and either fails.
#   native-test-run.sh <program>
# The caller's GoogleTest variables (scripts/no-gtest-variables.sh) and
# sanitizer options do not reach the program: ASAN_OPTIONS=exitcode=0 would
# end a program with status 0 on a leak found after its verdict, and
# detect_leaks=0 would look for none.
set -euo pipefail

# shellcheck source=no-gtest-variables.sh
source "$(dirname "${BASH_SOURCE[0]}")/no-gtest-variables.sh"
vexa_drop_gtest_variables
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

work=$(mktemp -d /tmp/vexa-native-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
report="$work/report.json"
status=0
"$1" --gtest_output="json:$report" || status=$?
[ $status = 0 ] || echo "native-test-run: the program ended with status $status"

# Debian's python3 (scripts/install-deps.sh): a version manager's python3
# ahead of it on the PATH took a second to start.
/usr/bin/python3 - "$report" <<'PY' || status=1
import json
import sys

try:
    with open(sys.argv[1]) as f:
        report = json.load(f)
except (OSError, ValueError):
    sys.exit("native-test-run: no report from GoogleTest: the program ended before its verdict")
faults = []
count = 0
for suite in report.get("testsuites", []):
    for test in suite.get("testsuite", []):
        count += 1
        name = f"{suite['name']}.{test['name']}"
        if test.get("status") != "RUN":
            faults.append(f"{name} did not run (disabled)")
        elif test.get("result") != "COMPLETED":
            faults.append(f"{name} did not complete ({test.get('result', 'no result').lower()})")
        elif test.get("failures"):
            faults.append(f"{name} failed")
if count == 0:
    faults.append("the program has no tests")
for fault in faults:
    print(f"native-test-run: {fault}")
sys.exit(1 if faults else 0)
PY
exit $status
