# What a Wine run given ctest arguments (CTEST_ARGS) may claim. Only the plain
# run, every test once, is a full one: a filter runs part of the tests, and a
# retry lets a test that failed pass on a later run, which makes it a failing
# test all the same. Sourced by scripts/test.sh and scripts/wine-tests.sh.
#   vexa_ctest_args_scope <ctest arguments...>
#       what they make of the run, a word a line, each at most once:
#       "partial", "retries" (--repeat until-pass or after-timeout),
#       "repeated" (--repeat until-fail), "other" (anything else)
#   vexa_ctest_args_words <CTEST_ARGS>
#       the arguments CTEST_ARGS hands the Wine run, a word a line: split at
#       every blank, newlines too, with no other expansion
#   vexa_closing_line <status> <CTEST_ARGS>
#       the test command's last line, one line, for a run that ended with
#       <status>, its Wine run given CTEST_ARGS
#   vexa_ctest_passed_on_retry <ctest output log>
#       the tests whose runs the log shows failing and then passing, a name
#       a line

vexa_ctest_args_scope() {
  local -A seen=()
  local arg
  while (($#)); do
    arg=$1
    shift
    case $arg in
      # A filter, a part of the list, the last run's failures, a stop at
      # the first failure, a listing with no test run.
      -R | -E | -L | -LE | -I | -FA | -FS | -FC | --tests-regex | --exclude-regex | --label-regex | \
        --label-exclude | --tests-information | --tests-from-file | --exclude-from-file | \
        --fixture-exclude-any | --fixture-exclude-setup | --fixture-exclude-cleanup)
        seen[partial]=1
        shift ;;
      -R?* | -E?* | -L?* | -I?* | -FA?* | -FS?* | -FC?* | --tests-regex=* | --exclude-regex=* | \
        --label-regex=* | --label-exclude=* | --tests-information=* | --tests-from-file=* | \
        --exclude-from-file=* | --fixture-exclude-*=* | --rerun-failed | --stop-on-failure | -N | --show-only*)
        seen[partial]=1 ;;
      --repeat | --repeat=*)
        local mode=${arg#--repeat=}
        if [ "$arg" = --repeat ]; then
          mode=${1:-}
          shift
        fi
        case $mode in
          until-pass:* | after-timeout:*) seen[retries]=1 ;;
          until-fail:*) seen[repeated]=1 ;;
          *) seen[other]=1 ;;
        esac ;;
      --repeat-until-fail)
        seen[repeated]=1
        shift ;;
      *) seen[other]=1 ;;
    esac
  done
  local word
  for word in partial retries repeated other; do
    [ -z "${seen[$word]:-}" ] || echo "$word"
  done
}

vexa_ctest_args_words() {
  local words=()
  # All of it, not its first line: the test command hands every line on.
  read -ra words -d '' <<< "${1:-}" || true
  ((${#words[@]})) || return 0
  printf '%s\n' "${words[@]}"
}

vexa_closing_line() {
  local status=$1 args=${2:-} split=()
  mapfile -t split < <(vexa_ctest_args_words "$args")
  if [ ${#split[@]} = 0 ]; then
    [ "$status" = 0 ] && echo "all test stages passed" || echo "SOME TEST STAGES FAILED"
    return 0
  fi
  local scope what=()
  for scope in $(vexa_ctest_args_scope "${split[@]}"); do
    case $scope in
      partial) what+=("ran part of the tests") ;;
      # A test that needed a retry fails the Wine stage
      # (scripts/wine-tests.sh): a run that passed needed none.
      retries) [ "$status" = 0 ] && what+=("allowed retries but needed none") || what+=("allowed retries") ;;
      repeated) what+=("ran each test more than once") ;;
      other) what+=("had arguments of its own") ;;
    esac
  done
  local joined=${what[0]} i
  for ((i = 1; i < ${#what[@]}; i++)); do
    ((i == ${#what[@]} - 1)) && joined+=" and " || joined+=", "
    joined+=${what[$i]}
  done
  # Quoted as the shell would take it back, on one line whatever it holds.
  if [ "$status" = 0 ]; then
    echo "test stages passed, but not as a full run: the Wine run $joined (CTEST_ARGS=${args@Q})"
  else
    echo "SOME TEST STAGES FAILED, and the Wine run $joined (CTEST_ARGS=${args@Q})"
  fi
}

vexa_ctest_passed_on_retry() {
  # CTest's result line of each run of a test: "[k/n ]Test #<i>: <name> ....
  # Passed" or "...***Failed" (Timeout, Exception and the like). Verbose
  # (-V, -VV, --verbose) it puts the result on the line after the name.
  local named='^ *([0-9]+/[0-9]+ +)?Test +#[0-9]+: ([^ ]+)( [. ]*(.*))?$'
  local result='^ *(Passed|\*\*\*)' line name= verdict
  local -A failed=() retried=()
  while IFS= read -r line; do
    verdict=
    if [[ $line =~ $named ]]; then
      name=${BASH_REMATCH[2]}
      verdict=${BASH_REMATCH[4]}
      [ -n "$verdict" ] || continue
    elif [ -n "$name" ] && [[ $line =~ $result ]]; then
      verdict=$line
    else
      name=
      continue
    fi
    if [[ $verdict =~ $result ]]; then
      if [ "${BASH_REMATCH[1]}" = Passed ]; then
        [ -z "${failed[$name]:-}" ] || retried[$name]=1
      else
        failed[$name]=1
      fi
    fi
    name=
  done < "$1"
  ((${#retried[@]})) || return 0
  printf '%s\n' "${!retried[@]}" | LC_ALL=C sort
}
