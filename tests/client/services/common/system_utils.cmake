# Registry, file and process utilities, with the system information beside
# them.
vexa_add_gtest(test_system_utils
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RegistryTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FileUtilTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ProcessTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../system/SystemInfoTest.cpp
  LIBS vexa_services)
target_compile_definitions(test_system_utils PRIVATE ${VEXA_SYSTEM_HELPER_DEF})
add_dependencies(test_system_utils vexa_system_helper)
