# The uninstaller's list reader and install-folder rule, natively with the
# sanitizers, and their fuzzer.
if(NOT TARGET JsonCpp::JsonCpp)
  find_package(jsoncpp CONFIG REQUIRED)  # Debian's libjsoncpp-dev
endif()

set(_uninstall_list_sources
  ${VEXA_ROOT}/uninstaller/UninstallList.cpp
  ${VEXA_ROOT}/uninstaller/InstallPaths.cpp)
add_executable(native_uninstall_list_test ${VEXA_ROOT}/tests/uninstaller/UninstallListTest.cpp
  ${_uninstall_list_sources})
target_link_libraries(native_uninstall_list_test PRIVATE vexa_native_flags JsonCpp::JsonCpp GTest::gtest_main)
vexa_native_test(native_uninstall_list_test)

vexa_native_fuzzer(fuzz_uninstall_list
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UninstallListFuzzer.cpp ${_uninstall_list_sources}
  LIBS JsonCpp::JsonCpp)
