# The caller's GoogleTest variables must not reach the test programs or their
# listings: GTEST_FILTER, GTEST_TOTAL_SHARDS with GTEST_SHARD_INDEX,
# GTEST_ALSO_RUN_DISABLED_TESTS, GTEST_REPEAT, GTEST_COLOR, GTEST_OUTPUT and
# every other GTEST_* would run part of a program's tests, or more of them,
# or change the output a test is judged by; a listing made under a filter
# would name part of the tests and be kept as the program's list. GoogleTest
# reads a few of a test runner's variables too: TESTBRIDGE_TEST_ONLY is a
# filter, TESTBRIDGE_TEST_RUNNER_FAIL_FAST stops at the first failure, and
# XML_OUTPUT_FILE and TEST_PREMATURE_EXIT_FILE name files it writes. Any case:
# a Windows program reads its environment regardless of case. Sourced by
# scripts/slot-run.sh (every Wine test program and listing) and
# scripts/native-test-run.sh.

vexa_drop_gtest_variables() {
  local name
  for name in $(compgen -e); do
    case ${name^^} in
      GTEST_* | TESTBRIDGE_* | XML_OUTPUT_FILE | TEST_PREMATURE_EXIT_FILE) unset "$name" ;;
    esac
  done
}
