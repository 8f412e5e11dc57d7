#!/usr/bin/env bash
# The run command's build step (scripts/run-client.sh), with a stand-in
# build: its progress shows every tenth of the build, also when CMake ran
# again before it (ninja counts that step's own total first), a failed
# build says so with its last lines, and an interruption (Ctrl-C to its
# process group, or SIGTERM to the script alone) stops the build, is said as
# an interruption and ends the script by that signal, its log removed and
# none of the build's processes left.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/vexa-run-client-build-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
# shellcheck source=expect.sh
source "$ROOT/tests/native/expect.sh"

# The run command as it is; installing packages, CMake and the build are
# stand-ins. The stand-in build records its process group.
tree=$work/tree
mkdir -p "$tree/scripts" "$tree/bin" "$tree/build/x86_64" "$work/deps" "$work/tmp"
cp "$ROOT"/scripts/{run-client.sh,build-progress.sh} "$tree/scripts/"
echo 'echo "install-deps.sh ran"; exit 1' > "$tree/scripts/install-deps.sh"
touch "$tree/build/x86_64/build.ninja" "$work/deps/prefixes.cmake"
cat > "$tree/bin/cmake" <<'STUB'
#!/bin/bash
ps -o pgid= $$ | tr -d ' ' >> "$STUB_GROUPS"
case $STUB_BUILD in
  again)
    # As ninja prints a build after CMake ran again.
    printf '%s\n' '[0/2] Re-checking globbed directories...' '[1/2] Re-running CMake...' '-- Configuring done' \
      '-- Generating done' '[0/2] Re-checking globbed directories...'
    for i in $(seq 50); do echo "[$i/50] Building CXX object step$i.obj"; done
    echo "FAILED: step50.obj (the stand-in's end)"
    exit 1 ;;
  slow)
    # As ninja stops on SIGINT, SIGTERM or SIGHUP.
    trap 'echo "ninja: build stopped: interrupted by user."; exit 1' INT TERM HUP
    for i in $(seq 100); do echo "[$i/100] Building CXX object step$i.obj"; sleep 0.3; done
    exit 1 ;;
esac
STUB
chmod +x "$tree/bin/cmake"
# In place of the (sub)shell that calls it, so that a signal to that
# process is one to the script.
run() {
  exec env STUB_BUILD="$1" STUB_GROUPS="$work/groups" VEXA_DEPS_CACHE="$work/deps" TMPDIR="$work/tmp" \
    PATH="$tree/bin:$PATH" bash "$tree/scripts/run-client.sh"
}

# The progress of a build after CMake ran again: CMake's step, then every
# tenth of the build, then the failure with the build's last lines.
status=0
out=$(run again 2>&1) || status=$?
expect "the status of a failed build" 1 "$status"
want="[run] building the client, the stand-in core and runctl (a few minutes the first time)
[run] build 50% (1 of 2 steps)"
for i in $(seq 10); do want+=$'\n'"[run] build $((i * 10))% ($((i * 5)) of 50 steps)"; done
want+=$'\n'"[run] the build failed; its last lines:"
expect "the progress of a build after CMake ran again" "$want" "$(grep '^\[run\]' <<<"$out")"
expect "the failed build's last line" "FAILED: step50.obj (the stand-in's end)" "$(tail -n 1 <<<"$out")"
expect "the build logs left in the temporary folder" "" "$(ls "$work/tmp")"

# An interruption in the middle of the build, as Ctrl-C sends it to the
# script's process group, and as SIGTERM sent to the script alone.
for signal in INT TERM; do
  : > "$work/groups"
  set -m
  run slow > "$work/out" 2>&1 &
  pid=$!
  set +m
  for _ in $(seq 300); do grep -q '^\[run\] build 10%' "$work/out" && break; sleep 0.1; done
  if [ "$signal" = INT ]; then kill -INT -- "-$pid"; else kill -TERM "$pid"; fi
  status=0
  wait "$pid" || status=$?
  expect "the status after SIG$signal during the build" $((128 + $(kill -l "$signal"))) "$status"
  expect "the last line after SIG$signal during the build" "[run] interrupted (SIG$signal) during the build" \
    "$(tail -n 1 "$work/out")"
  expect "a build failure said after SIG$signal" "" "$(grep 'the build failed' "$work/out" || true)"
  left=
  while read -r group; do left+=$(pgrep -g "$group" || true); done < "$work/groups"
  expect "the build's processes left after SIG$signal" "" "$left"
  expect "the build logs left after SIG$signal" "" "$(ls "$work/tmp")"
done

if [ $failures != 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "all checks passed"
