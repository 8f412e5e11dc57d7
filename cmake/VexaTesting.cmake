include(GoogleTest)

# Windows paths of the source and build trees, as the tests see them under Wine.
set(VEXA_SOURCE_DIR_WIN "Z:${CMAKE_SOURCE_DIR}")
set(VEXA_BINARY_DIR_WIN "Z:${CMAKE_BINARY_DIR}")

# A test passes only when GoogleTest says so and its program ends with status
# 0: under Wine a program that dies (of a stack overflow, for instance) can
# still end with status 0, and with a pass expression alone CTest ignores the
# status, so a program that crashes after the verdict (tearing down) would
# pass. scripts/slot-run.sh prints VEXA_PROGRAM_FAILED's line after a program
# that ends with another status. Every program discovered by hand sets these
# as its PASS_REGULAR_EXPRESSION and FAIL_REGULAR_EXPRESSION too.
set(VEXA_GTEST_PASSED "[[]  PASSED  []] 1 test[.]")
set(VEXA_PROGRAM_FAILED "slot-run: the program ended with status")

# Every Wine test runs in an isolation slot of its own (scripts/slots.sh): its
# own Wine prefix, Xvfb display and network namespace, handed over by CTest's
# resource allocation (RESOURCE_GROUPS; scripts/wine-tests.sh writes the resource file
# naming the slots) and entered by scripts/slot-run.sh, the emulator of every
# test program made from here on.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(VEXA_WINE_LOADER ${CMAKE_CROSSCOMPILING_EMULATOR})
  set(VEXA_SLOT_RUN /bin/bash ${CMAKE_SOURCE_DIR}/scripts/slot-run.sh)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VEXA_SLOT_RUN} ${VEXA_WINE_LOADER})
endif()
set(VEXA_SLOT_RESOURCES RESOURCE_GROUPS slot:1)

# vexa_add_gtest(<name> SOURCES <files...> [LIBS <targets...>] [SERIAL] [FIXTURES <names...>]
#                [TIMEOUT <seconds>])
# One GoogleTest program; every test case becomes a CTest test that runs under
# the emulator in a slot. SERIAL marks tests that share a fixed port or global
# machine state (system proxy, port 10709, tray): a slot isolates them, and by
# hand, with no slots, they run with no other test (scripts/slot-run.sh --alone).
function(vexa_add_gtest name)
  cmake_parse_arguments(A "SERIAL" "TIMEOUT" "SOURCES;LIBS;FIXTURES" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE vexa_build_flags vexa_test_support GTest::gtest ${A_LIBS})
  set(props TIMEOUT ${A_TIMEOUT} LABELS "${name}" PASS_REGULAR_EXPRESSION "${VEXA_GTEST_PASSED}"
    FAIL_REGULAR_EXPRESSION "${VEXA_PROGRAM_FAILED}" ${VEXA_SLOT_RESOURCES})
  if(A_SERIAL AND CMAKE_CROSSCOMPILING_EMULATOR)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${VEXA_SLOT_RUN};--alone;${VEXA_WINE_LOADER}")
  endif()
  if(A_FIXTURES)
    list(APPEND props FIXTURES_REQUIRED "${A_FIXTURES}")
  endif()
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
      PROPERTIES ${props})
  endif()
endfunction()
