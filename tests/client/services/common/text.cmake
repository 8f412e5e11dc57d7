vexa_add_gtest(test_text
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextUtilTest.cpp ${CMAKE_CURRENT_LIST_DIR}/../api/JsonConvertTest.cpp
  LIBS vexa_services)

# The ANSI conversion needs a Chinese code page: Wine takes it from LC_ALL,
# so these tests are discovered with that variable pinned.
add_executable(test_text_ansi ${CMAKE_CURRENT_LIST_DIR}/TextAnsiTest.cpp)
target_link_libraries(test_text_ansi PRIVATE vexa_build_flags vexa_test_support GTest::gtest vexa_services)
vexa_discover_gtests(test_text_ansi TIMEOUT 60 PROPERTIES ENVIRONMENT "LC_ALL=zh_CN.UTF-8")
