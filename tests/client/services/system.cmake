# System, registry and file utilities. The helper program plays the second
# instance, the processes to kill and a second run of the device identity.
add_executable(vexa_system_helper ${CMAKE_CURRENT_LIST_DIR}/SystemHelperMain.cpp)
target_link_libraries(vexa_system_helper PRIVATE vexa_build_flags vexa_services)
set(VEXA_SYSTEM_HELPER_DEF "VEXA_SYSTEM_HELPER=L\"Z:$<TARGET_FILE:vexa_system_helper>\"")

vexa_add_gtest(test_system_utils
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RegistryTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FileUtilTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ProcessTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/SystemInfoTest.cpp
  LIBS vexa_services)
target_compile_definitions(test_system_utils PRIVATE ${VEXA_SYSTEM_HELPER_DEF})
add_dependencies(test_system_utils vexa_system_helper)

# The clipboard is machine-wide: run alone.
vexa_add_gtest(test_clipboard
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ClipboardTest.cpp
  LIBS vexa_services SERIAL)

vexa_add_gtest(test_device_identity
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DeviceIdentityTest.cpp
  LIBS vexa_services)
target_compile_definitions(test_device_identity PRIVATE ${VEXA_SYSTEM_HELPER_DEF})
add_dependencies(test_device_identity vexa_system_helper)
