#!/usr/bin/env bash
# Fails when a comment of the given files cites a test that does not exist.
# A citation is Suite.Name with the suite's name ending in "Test"
# (ConnectionWaitTest.AForcedLogoutPostedBeforeAClickIsHandledFirst); it
# exists when some TEST, TEST_F or TEST_P under tests/ defines that suite and
# name. So a renamed or removed scenario cannot stay cited as if it showed
# what the comment says.
#   check-test-citations.sh <file>...
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
status=0
found=0
for file in "$@"; do
    # Only the comments: code may name other things the same way.
    while IFS= read -r citation; do
        found=$((found + 1))
        suite=${citation%%.*}
        name=${citation#*.}
        if ! grep -rqE "TEST(_F|_P)?\(\s*${suite}\s*,\s*${name}\s*\)" "$root/tests" \
            --include='*.cpp' --include='*.h'; then
            echo "$file cites $citation, which no test under tests/ defines"
            status=1
        fi
    done < <(grep -oE '//.*' "$file" | grep -oE '\b[A-Z][A-Za-z0-9]*Test\.[A-Z][A-Za-z0-9_]*' | sort -u)
done
if [ $found = 0 ]; then
    echo "no citation found in $*"
    status=1
fi
exit $status
