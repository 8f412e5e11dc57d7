# The run command's build step with a stand-in build: its progress every
# tenth, a failed build, and an interruption said as such (a few seconds,
# no Wine).
add_test(NAME run_command_build_step COMMAND /bin/bash ${VEXA_ROOT}/tests/native/run_client_build_test.sh)
