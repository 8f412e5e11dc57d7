# The shell tests' one check, sourced by them: counts a failure in
# "failures" and says what was wanted and what came (each line of a
# many-line text indented under the first).
failures=0
expect() {
  local what=$1 want=$2 got=$3
  if [ "$got" != "$want" ]; then
    printf 'FAILED: %s\n  want: %s\n  got:  %s\n' "$what" "${want//$'\n'/$'\n        '}" "${got//$'\n'/$'\n        '}"
    failures=$((failures + 1))
  fi
}
