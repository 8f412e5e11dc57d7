# Base64 and the payload cipher, natively with the sanitizers, against
# Debian's OpenSSL (libssl-dev).
find_package(OpenSSL REQUIRED)

add_library(vexa_native_cipher STATIC
  ${VEXA_ROOT}/client/services/api/Base64.cpp
  ${VEXA_ROOT}/client/services/api/PayloadCipher.cpp)
target_link_libraries(vexa_native_cipher PUBLIC vexa_native_flags OpenSSL::Crypto)

add_executable(native_cipher_test ${CMAKE_CURRENT_LIST_DIR}/CipherNativeTest.cpp)
target_link_libraries(native_cipher_test PRIVATE vexa_native_cipher GTest::gtest_main)
vexa_native_test(native_cipher_test)

# The sources are compiled into the fuzzer itself so that they carry its
# coverage instrumentation.
vexa_native_fuzzer(fuzz_payload_cipher
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PayloadCipherFuzzer.cpp
    ${VEXA_ROOT}/client/services/api/Base64.cpp ${VEXA_ROOT}/client/services/api/PayloadCipher.cpp
  LIBS OpenSSL::Crypto)
