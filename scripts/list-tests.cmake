# cmake -DINCLUDE_FILE=<a test program's *_include.cmake> -P list-tests.cmake
# Lists one test program's tests ahead of CTest, which would list them one
# program after the other as it starts (scripts/wine-tests.sh runs this for
# every program side by side). The include file lists the program's tests
# when the program is newer than its list; the tests it then declares are
# CTest's business, not this script's.
# GoogleTestAddTests.cmake runs a listing of its own in script mode.
unset(CMAKE_SCRIPT_MODE_FILE)
function(add_test)
endfunction()
function(set_tests_properties)
endfunction()
include("${INCLUDE_FILE}")
