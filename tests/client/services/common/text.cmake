vexa_add_gtest(test_text
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextUtilTest.cpp ${CMAKE_CURRENT_LIST_DIR}/../api/JsonConvertTest.cpp
  LIBS vexa_services)

# The ANSI conversion needs a Chinese code page: Wine takes it from LC_ALL,
# so these tests are discovered with that variable pinned.
add_executable(test_text_ansi ${CMAKE_CURRENT_LIST_DIR}/TextAnsiTest.cpp)
target_link_libraries(test_text_ansi PRIVATE vexa_build_flags vexa_test_support GTest::gtest vexa_services)
if(CMAKE_CROSSCOMPILING_EMULATOR)
  gtest_discover_tests(test_text_ansi DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 60 LABELS test_text_ansi ENVIRONMENT "LC_ALL=zh_CN.UTF-8"
    PASS_REGULAR_EXPRESSION "${VEXA_GTEST_PASSED}" FAIL_REGULAR_EXPRESSION "${VEXA_PROGRAM_FAILED}"
    ${VEXA_SLOT_RESOURCES})
endif()
