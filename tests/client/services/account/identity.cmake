# The device identity, compared with a second run in the helper program.
vexa_add_gtest(test_device_identity
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DeviceIdentityTest.cpp
  LIBS vexa_services)
target_compile_definitions(test_device_identity PRIVATE ${VEXA_SYSTEM_HELPER_DEF})
add_dependencies(test_device_identity vexa_system_helper)
