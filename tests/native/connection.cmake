# The main window's connection state, walked through every world the window
# can reach.
add_executable(native_connection_worlds_test
  ${CMAKE_CURRENT_LIST_DIR}/ConnectionWorldsTest.cpp
  ${VEXA_ROOT}/client/windows/ConnectionState.cpp)
target_link_libraries(native_connection_worlds_test PRIVATE vexa_native_flags GTest::gtest_main)
vexa_native_test(native_connection_worlds_test)
# The scenarios the walk's header cites exist.
add_test(NAME native_connection_worlds_citations
  COMMAND /bin/bash ${VEXA_ROOT}/scripts/check-test-citations.sh ${CMAKE_CURRENT_LIST_DIR}/ConnectionWorldsTest.cpp)
