#!/usr/bin/env bash
# The build's progress, from ninja's "[done/total]" lines on standard input:
# one "[run] build N% (done of total steps)" line for each tenth reached.
# When CMake runs again before the build (each dependency run rewrites the
# cache's prefixes.cmake), ninja counts that step first ("[1/2] Re-running
# CMake...") and then the build with a total of its own: the tenths start
# again whenever the total changes, so every tenth of the real build shows.
# Each line is read as it comes: an awk that reads its input in blocks
# (Debian's mawk) held the progress back for minutes.
set -u
total=0
shown=0
while IFS= read -r line; do
  [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
  ((BASH_REMATCH[2] > 0)) || continue
  if ((BASH_REMATCH[2] != total)); then
    total=${BASH_REMATCH[2]}
    shown=0
  fi
  step=$((BASH_REMATCH[1] * 10 / total))
  ((step > shown)) || continue
  shown=$step
  printf '[run] build %d%% (%d of %d steps)\n' $((step * 10)) "${BASH_REMATCH[1]}" "$total"
done
