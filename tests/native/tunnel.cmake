# Share-link parsers and tunnel document builders, natively with the sanitizers.
if(NOT TARGET JsonCpp::JsonCpp)
  find_package(jsoncpp CONFIG REQUIRED)  # Debian's libjsoncpp-dev
endif()

set(_tunnel_sources
  ${VEXA_ROOT}/client/services/tunnel/ShareLink.cpp
  ${VEXA_ROOT}/client/services/tunnel/TunnelConfig.cpp
  ${VEXA_ROOT}/client/services/api/Base64.cpp
  ${VEXA_ROOT}/client/services/api/JsonConvert.cpp)
add_library(vexa_native_tunnel STATIC ${_tunnel_sources})
target_link_libraries(vexa_native_tunnel PUBLIC vexa_native_flags JsonCpp::JsonCpp)

add_executable(native_tunnel_test ${VEXA_ROOT}/tests/client/services/tunnel/TunnelConfigTest.cpp)
target_compile_definitions(native_tunnel_test PRIVATE
  VEXA_TUNNEL_DATA_DIR="${VEXA_ROOT}/tests/client/services/tunnel/data/tunnel/")
target_link_libraries(native_tunnel_test PRIVATE vexa_native_tunnel GTest::gtest_main)
vexa_native_test(native_tunnel_test)

# The sources are compiled into the fuzzer itself so that they carry its
# coverage instrumentation.
vexa_native_fuzzer(fuzz_share_link
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ShareLinkFuzzer.cpp ${_tunnel_sources}
  LIBS JsonCpp::JsonCpp)
