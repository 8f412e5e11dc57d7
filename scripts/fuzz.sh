#!/usr/bin/env bash
# The fuzzing stage of the test command: every libFuzzer target of the
# native build runs for the same time against its corpus, as many at once as
# there are jobs (a fuzzer uses one core, so each gets the executions it
# would get alone, and a machine of two cores spends half the time). What a
# fuzzer finds goes to the work folder; a failure prints the fuzzer's log.
#   fuzz.sh <native build> <work folder> <seconds per target> <jobs>
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
NATIVE=$1 WORK=$2 SECONDS_EACH=$3 JOBS=$4

fuzz_one() {
  local f=$1 corpus="$ROOT/tests/native/corpus/$1" scratch="$WORK/corpus-$1"
  mkdir -p "$scratch"
  [ -d "$corpus" ] || { echo "no corpus for $f" > "$WORK/$f.log"; return 1; }
  "$NATIVE/$f" -max_total_time="$SECONDS_EACH" -max_len=4096 -artifact_prefix="$WORK/$f-" \
    "$scratch" "$corpus" > "$WORK/$f.log" 2>&1
}

# The list has no line end: read reports the end of the file.
IFS=';' read -r -a fuzzers < "$NATIVE/fuzzers.txt" || true
[ ${#fuzzers[@]} -gt 0 ] || { echo "the native build lists no fuzzer"; exit 1; }
running=0
for f in "${fuzzers[@]}"; do
  if ((running >= JOBS)); then wait -n || true; running=$((running - 1)); fi
  { if fuzz_one "$f"; then echo 0; else echo 1; fi > "$WORK/$f.status"; } &
  running=$((running + 1))
done
wait

status=0
for f in "${fuzzers[@]}"; do
  if [ "$(cat "$WORK/$f.status")" = 0 ]; then
    echo "$f: $(grep -E '^#[0-9]+' "$WORK/$f.log" | tail -n1)"
  else
    echo "$f: FAILED"; tail -n 40 "$WORK/$f.log"; status=1
  fi
done
exit $status
