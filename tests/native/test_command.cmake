# The test command's own verdict on a run given CTEST_ARGS
# (scripts/run-verdict.sh), and the last line and status of the test command
# itself (scripts/test.sh and scripts/wine-tests.sh, every other stage a
# stand-in): a shell test with a CTest project of its own, run here since it
# needs no Wine.
add_test(NAME test_command_verdict COMMAND /bin/bash ${VEXA_ROOT}/tests/native/run_verdict_test.sh)
