#!/usr/bin/env bash
# CTest's TIMEOUT of every test in a slot, as CTest reads it from the build
# tree (ctest --show-only=json-v1), is a backstop only: it covers the test's
# limit at its largest stretch and every other step scripts/slot-run.sh
# bounds (scripts/slot-bounds.sh), so that CTest never ends a test that is
# still inside its stretched limit, with no line of slot-run's and its slot
# unsettled.
#   timeout_test.sh <ctest> <build tree>
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/slot-bounds.sh
source "$ROOT/scripts/slot-bounds.sh"
ctest=$1
build=$2
# Beside the limit at its largest stretch: the claim and the settling, the
# pointer's parking, the watch's look and the kill after SIGTERM, the rest.
export VEXA_STRETCH_MAX
export VEXA_SLOT_RUN_STEPS=$((2 * (VEXA_RESET_SECONDS + VEXA_RESET_KILL_AFTER) + VEXA_PARK_SECONDS +
  VEXA_PARK_KILL_AFTER + VEXA_LIMIT_STEP + VEXA_LIMIT_KILL_AFTER + VEXA_SLOT_RUN_ROOM))

listing=$(mktemp /tmp/vexa-timeout-test.XXXXXX)
trap 'rm -f "$listing"' EXIT
# The programs' lists are made before any test runs: this reads them.
(cd "$build" && "$ctest" --show-only=json-v1) > "$listing"

/usr/bin/python3 -E -s - "$listing" << 'EOF'
import json
import os
import sys

most = int(os.environ["VEXA_STRETCH_MAX"])
steps = int(os.environ["VEXA_SLOT_RUN_STEPS"])
with open(sys.argv[1]) as f:
    tests = json.load(f)["tests"]
checked, failures = 0, []
for test in tests:
    properties = {p["name"]: p["value"] for p in test.get("properties", [])}
    command = test.get("command", [])
    if "RESOURCE_GROUPS" not in properties or "--limit" not in command:
        continue
    limit = int(command[command.index("--limit") + 1])
    need = limit * most + steps
    timeout = float(properties.get("TIMEOUT", 0))
    checked += 1
    if timeout < need:
        failures.append("%s: TIMEOUT %g s, its limit of %d s needs %d s (%d times it, and %d s)"
                        % (test["name"], timeout, limit, need, most, steps))
# The programs of the test support's own waits run in slots: a run that
# found none of them read no slot test at all.
if not any(t["name"].startswith("Waits.") for t in tests):
    failures.append("no slot test of test_waits among the %d tests read" % len(tests))
for failure in failures[:20]:
    print("FAILED: " + failure)
if len(failures) > 20:
    print("... and %d more" % (len(failures) - 20))
print("%d tests in slots read, %d with a TIMEOUT too short" % (checked, len(failures)))
sys.exit(1 if failures or checked == 0 else 0)
EOF
