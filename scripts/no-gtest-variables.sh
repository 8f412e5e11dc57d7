# The caller's GoogleTest variables must not reach the test programs or their
# listings: GTEST_FILTER, GTEST_TOTAL_SHARDS with GTEST_SHARD_INDEX,
# GTEST_ALSO_RUN_DISABLED_TESTS, GTEST_REPEAT, GTEST_COLOR, GTEST_OUTPUT and
# every other GTEST_* would run part of a program's tests, or more of them,
# or change the output a test is judged by; a listing made under a filter
# would name part of the tests and be kept as the program's list. Any case:
# a Windows program reads its environment regardless of case. Sourced by
# scripts/slot-run.sh (every Wine test program and listing) and
# scripts/native-test-run.sh.

vexa_drop_gtest_variables() {
  local name
  for name in $(compgen -e); do
    case ${name^^} in
      GTEST_*) unset "$name" ;;
    esac
  done
}
