# The service reply envelope and its JSON texts, natively with the sanitizers.
if(NOT TARGET JsonCpp::JsonCpp)
  find_package(jsoncpp CONFIG REQUIRED)  # Debian's libjsoncpp-dev
endif()
find_package(OpenSSL REQUIRED)

set(_envelope_sources
  ${VEXA_ROOT}/client/services/api/ApiEnvelope.cpp
  ${VEXA_ROOT}/client/services/api/JsonConvert.cpp
  ${VEXA_ROOT}/client/services/api/PayloadCipher.cpp
  ${VEXA_ROOT}/client/services/api/Base64.cpp)
add_library(vexa_native_envelope STATIC ${_envelope_sources})
target_link_libraries(vexa_native_envelope PUBLIC vexa_native_flags JsonCpp::JsonCpp OpenSSL::Crypto)

add_executable(native_envelope_test ${CMAKE_CURRENT_LIST_DIR}/EnvelopeNativeTest.cpp)
target_link_libraries(native_envelope_test PRIVATE vexa_native_envelope GTest::gtest_main)
vexa_native_test(native_envelope_test)

# The sources are compiled into the fuzzer itself so that they carry its
# coverage instrumentation.
vexa_native_fuzzer(fuzz_api_envelope
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ApiEnvelopeFuzzer.cpp ${_envelope_sources}
  LIBS JsonCpp::JsonCpp OpenSSL::Crypto)
