include(GoogleTest)

# Windows paths of the source and build trees, as the tests see them under Wine.
set(VEXA_SOURCE_DIR_WIN "Z:${CMAKE_SOURCE_DIR}")
set(VEXA_BINARY_DIR_WIN "Z:${CMAKE_BINARY_DIR}")

# A test passes only when GoogleTest says so: under Wine a program that dies
# (of a stack overflow, for instance) can still end with status 0. Every
# program discovered by hand sets this as its PASS_REGULAR_EXPRESSION too.
set(VEXA_GTEST_PASSED "[[]  PASSED  []] 1 test[.]")

# vexa_add_gtest(<name> SOURCES <files...> [LIBS <targets...>] [SERIAL] [FIXTURES <names...>]
#                [TIMEOUT <seconds>])
# One GoogleTest program; every test case becomes a CTest test that runs under
# the cross-compiling emulator. SERIAL marks tests that share a fixed port or
# global machine state (system proxy, port 10709) so CTest runs them alone.
function(vexa_add_gtest name)
  cmake_parse_arguments(A "SERIAL" "TIMEOUT" "SOURCES;LIBS;FIXTURES" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE vexa_build_flags vexa_test_support GTest::gtest ${A_LIBS})
  set(props TIMEOUT ${A_TIMEOUT} LABELS "${name}" PASS_REGULAR_EXPRESSION "${VEXA_GTEST_PASSED}")
  if(A_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  if(A_FIXTURES)
    list(APPEND props FIXTURES_REQUIRED "${A_FIXTURES}")
  endif()
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
      PROPERTIES ${props})
  endif()
endfunction()
