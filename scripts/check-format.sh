#!/usr/bin/env bash
# The format check of the test command: every C++ file of the tree must be
# laid out as .clang-format says. Lists the files clang-format would change
# and fails when there is one, or when clang-format itself fails. To mend them:
#   git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
command -v clang-format >/dev/null || { echo "clang-format missing"; exit 1; }

if [ -d .git ] || git rev-parse --git-dir >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
else
  mapfile -d '' files < <(find client ui uninstaller tests testbed \( -name '*.cpp' -o -name '*.h' \) -print0)
fi
# --dry-run names each line that would change as a warning and ends with 0;
# anything clang-format cannot do (a .clang-format it cannot read, a file it
# cannot open) ends it with an error, and fails the check.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
if ! printf '%s\0' "${files[@]}" | xargs -0 -n 40 -P "$(nproc)" clang-format --dry-run > "$out" 2>&1; then
  echo "clang-format failed ($(clang-format --version)):"
  grep -av 'warning: code should be clang-formatted' "$out" | head -n 40
  exit 1
fi
# One name a file is enough.
bad=$(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' "$out" | sort -u)
if [ -n "$bad" ]; then
  echo "not laid out as .clang-format says ($(clang-format --version)):"
  printf '%s\n' "$bad" | sed 's/^/  /'
  exit 1
fi
echo "format: ${#files[@]} files laid out as .clang-format says"
