# Read by CTest with each GoogleTest program's list of tests (the include
# file vexa_discover_gtests writes, cmake/VexaTesting.cmake), so that no test
# is ever reported skipped and no program drops out unseen:
#   - GoogleTest's listing gives every test the SKIP_REGULAR_EXPRESSION
#     "[  SKIPPED ]", which CTest judges before any pass or fail expression:
#     a suite whose SetUpTestSuite fails would pass the run as skipped tests.
#     That property is dropped here; such a test then fails (its program
#     ends with status 1 and never says "[  PASSED  ] 1 test.").
#   - a test disabled by its name (DISABLED_...), which GoogleTest's listing
#     marks DISABLED and CTest then reports as not run, gets a failing test
#     <test>_IS_DISABLED beside it: a green run has run every test, and a
#     program whose tests are all disabled does not drop out.
#   - a program that lists no tests gets one failing test in their place.

if(NOT COMMAND _vexa_test_list_loaded)
  function(_vexa_test_list_loaded)
  endfunction()

  # Defined once: a second definition would make _set_tests_properties
  # this function itself.
  function(set_tests_properties)
    set(call "_set_tests_properties(")
    set(names)
    set(i 0)
    while(i LESS ARGC)
      if(ARGV${i} STREQUAL "PROPERTIES")
        break()
      endif()
      list(APPEND names "${ARGV${i}}")
      string(APPEND call " [=====[${ARGV${i}}]=====]")
      math(EXPR i "${i} + 1")
    endwhile()
    while(i LESS ARGC)
      math(EXPR v "${i} + 1")
      if(ARGV${i} STREQUAL "SKIP_REGULAR_EXPRESSION")
        math(EXPR i "${i} + 2")
        continue()
      elseif(ARGV${i} STREQUAL "DISABLED" AND v LESS ARGC AND ARGV${v})
        set_property(GLOBAL APPEND PROPERTY _vexa_disabled_tests ${names})
      endif()
      string(APPEND call " [=====[${ARGV${i}}]=====]")
      math(EXPR i "${i} + 1")
    endwhile()
    cmake_language(EVAL CODE "${call})")
  endfunction()
endif()

# vexa_tests_listed(<program>): after the program's list was read. Its list
# ends with set(<program>_TESTS <tests...>), which unsets the variable when
# there are none; the include file sets it beforehand, so a program not built
# (GoogleTest's <program>_NOT_BUILT test fails then) leaves it set.
function(vexa_tests_listed program)
  if(NOT DEFINED ${program}_TESTS)
    add_test(${program}_LISTS_NO_TESTS /bin/sh -c "echo '${program} lists no tests'; exit 1")
    set_tests_properties(${program}_LISTS_NO_TESTS PROPERTIES LABELS ${program})
  endif()
  get_property(disabled GLOBAL PROPERTY _vexa_disabled_tests)
  set_property(GLOBAL PROPERTY _vexa_disabled_tests)
  foreach(test IN LISTS disabled)
    add_test("${test}_IS_DISABLED" /bin/sh -c
      "echo 'a test disabled by its name (DISABLED_) does not run: a green run runs every test'; exit 1")
    set_tests_properties("${test}_IS_DISABLED" PROPERTIES LABELS ${program})
  endforeach()
endfunction()
