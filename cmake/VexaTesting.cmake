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

# Every test in a slot has a time limit of its own, which scripts/slot-run.sh
# enforces around the test's program alone (--limit), in seconds of a machine
# that is not overloaded: on a busy one it stretches up to VEXA_STRETCH_MAX
# times (scripts/test-limit.sh). The slot's claim before the test and its
# settling after it are not part of it. CTest's TIMEOUT is a backstop for a
# slot-run that hangs, so it covers every step slot-run bounds
# (scripts/slot-bounds.sh), at its largest:
#     claim               VEXA_RESET_SECONDS + VEXA_RESET_KILL_AFTER   115 + 5
#   + pointer parked      VEXA_PARK_SECONDS + VEXA_PARK_KILL_AFTER      10 + 2
#   + the test            limit * VEXA_STRETCH_MAX                       L * 6
#                         + VEXA_LIMIT_STEP + VEXA_LIMIT_KILL_AFTER      1 + 10
#   + settling or reset   VEXA_RESET_SECONDS + VEXA_RESET_KILL_AFTER   115 + 5
#   + the rest            VEXA_SLOT_RUN_ROOM                                30
#   = L * 6 + 293 s
file(STRINGS ${CMAKE_SOURCE_DIR}/scripts/slot-bounds.sh _vexa_bounds REGEX "^VEXA_[A-Z_]+=[0-9]+$")
foreach(_bound IN LISTS _vexa_bounds)
  string(REGEX MATCH "^([A-Z_]+)=([0-9]+)$" _bound "${_bound}")
  set(${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
endforeach()
foreach(_bound STRETCH_MAX LIMIT_STEP LIMIT_KILL_AFTER RESET_SECONDS RESET_KILL_AFTER PARK_SECONDS PARK_KILL_AFTER
        SLOT_RUN_ROOM)
  if(NOT DEFINED VEXA_${_bound})
    message(FATAL_ERROR "scripts/slot-bounds.sh gives no VEXA_${_bound}")
  endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scripts/slot-bounds.sh)
math(EXPR VEXA_SLOT_RUN_SECONDS "2 * (${VEXA_RESET_SECONDS} + ${VEXA_RESET_KILL_AFTER})")
math(EXPR VEXA_SLOT_RUN_SECONDS "${VEXA_SLOT_RUN_SECONDS} + ${VEXA_PARK_SECONDS} + ${VEXA_PARK_KILL_AFTER}")
math(EXPR VEXA_SLOT_RUN_SECONDS "${VEXA_SLOT_RUN_SECONDS} + ${VEXA_LIMIT_STEP} + ${VEXA_LIMIT_KILL_AFTER}")
math(EXPR VEXA_SLOT_RUN_SECONDS "${VEXA_SLOT_RUN_SECONDS} + ${VEXA_SLOT_RUN_ROOM}")

# vexa_slot_test(<command var> <timeout var> <seconds> [ALONE]): slot-run with
# a test's limit of <seconds> as a command list, and the CTest TIMEOUT for it.
function(vexa_slot_test command_var timeout_var seconds)
  set(command ${VEXA_SLOT_RUN})
  if("ALONE" IN_LIST ARGN)
    list(APPEND command --alone)
  endif()
  list(APPEND command --limit ${seconds})
  math(EXPR timeout "${seconds} * ${VEXA_STRETCH_MAX} + ${VEXA_SLOT_RUN_SECONDS}")
  set(${command_var} ${command} PARENT_SCOPE)
  set(${timeout_var} ${timeout} PARENT_SCOPE)
endfunction()

# vexa_discover_gtests(<target> TIMEOUT <seconds> [SERIAL] [PROPERTIES <more...>])
# Every test case of a GoogleTest program becomes a CTest test that runs under
# the emulator in a slot with a limit of <seconds>. SERIAL marks tests that
# share a fixed port or global machine state (system proxy, port 10709, tray):
# a slot isolates them, and by hand, with no slots, they run with no other
# test (scripts/slot-run.sh --alone). CTest reads the program's list through
# cmake/VexaTestList.cmake: a skipped test fails, and so does a program that
# lists none.
function(vexa_discover_gtests name)
  cmake_parse_arguments(A "SERIAL" "TIMEOUT" "PROPERTIES" ${ARGN})
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    return()
  endif()
  set(alone)
  if(A_SERIAL)
    set(alone ALONE)
  endif()
  vexa_slot_test(run timeout ${A_TIMEOUT} ${alone})
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${run};${VEXA_WINE_LOADER}")
  # The listing names its filter, all tests, as a test names its own: a
  # filter from elsewhere would leave part of the program's tests as its list.
  # A listing runs through slot-run within the same limit, stretched as a
  # test's, but claims and settles no slot: the test's TIMEOUT covers it.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${timeout} TEST_FILTER "*"
    PROPERTIES TIMEOUT ${timeout} LABELS "${name}" PASS_REGULAR_EXPRESSION "${VEXA_GTEST_PASSED}"
      FAIL_REGULAR_EXPRESSION "${VEXA_PROGRAM_FAILED}" ${VEXA_SLOT_RESOURCES} ${A_PROPERTIES})
  # GoogleTest's include file (the last one named) is read through one of
  # ours; scripts/wine-tests.sh lists the programs by GoogleTest's files.
  get_property(includes DIRECTORY PROPERTY TEST_INCLUDE_FILES)
  list(POP_BACK includes listing)
  set(ours "${CMAKE_CURRENT_BINARY_DIR}/${name}_listed.cmake")
  file(WRITE "${ours}" "include([==[${CMAKE_SOURCE_DIR}/cmake/VexaTestList.cmake]==])\n"
    "set(${name}_TESTS listing)\n" "include([==[${listing}]==])\n" "vexa_tests_listed(${name})\n")
  list(APPEND includes "${ours}")
  set_property(DIRECTORY PROPERTY TEST_INCLUDE_FILES "${includes}")
endfunction()

# vexa_test_code(<target> [PRECOMPILE]): a test target's own files are built
# without optimisation (the libraries under test keep the build's -O2, as in
# the deliverable), and GoogleTest's header and <windows.h> are parsed once,
# in the support library (PRECOMPILE), and reused by every test target. At
# -O2 a test file took 10 to 20 s, two thirds of it the back end on
# GoogleTest's templates and most of the rest those two headers: on a machine
# of two cores the test build took 21 minutes. A target whose flags differ
# still builds: the compiler then reads the headers themselves. A target with
# C files (fakes of a C interface) parses them itself: the support library
# has no C header to lend.
function(vexa_test_code target)
  target_compile_options(${target} PRIVATE -O0)
  get_target_property(c_files ${target} SOURCES)
  list(FILTER c_files INCLUDE REGEX "[.]c$")
  if("PRECOMPILE" IN_LIST ARGN)
    target_precompile_headers(${target} PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h$<ANGLE-R>>" "$<$<COMPILE_LANGUAGE:CXX>:<windows.h$<ANGLE-R>>")
  elseif(NOT c_files)
    target_precompile_headers(${target} REUSE_FROM vexa_test_support)
  endif()
endfunction()

# vexa_add_gtest(<name> SOURCES <files...> [LIBS <targets...>] [SERIAL] [FIXTURES <names...>]
#                [TIMEOUT <seconds>])
# One GoogleTest program, its tests discovered by vexa_discover_gtests (limit
# 120 s unless TIMEOUT says otherwise).
function(vexa_add_gtest name)
  cmake_parse_arguments(A "SERIAL" "TIMEOUT" "SOURCES;LIBS;FIXTURES" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE vexa_build_flags vexa_test_support GTest::gtest ${A_LIBS})
  vexa_test_code(${name})
  set(more)
  if(A_FIXTURES)
    set(more PROPERTIES FIXTURES_REQUIRED "${A_FIXTURES}")
  endif()
  set(serial)
  if(A_SERIAL)
    set(serial SERIAL)
  endif()
  vexa_discover_gtests(${name} TIMEOUT ${A_TIMEOUT} ${serial} ${more})
endfunction()
