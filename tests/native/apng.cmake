# The APNG decoder (with the stb_image implementation it drives) and the
# reader's PNG and GIF paths, natively under the sanitizers.
add_library(vexa_native_apng STATIC
  ${VEXA_ROOT}/ui/core/ApngDecoder.cpp ${VEXA_ROOT}/ui/core/ImageReader.cpp)
target_link_libraries(vexa_native_apng PUBLIC vexa_native_flags)
target_compile_options(vexa_native_apng PUBLIC -isystem /usr/include/stb)

add_executable(test_native_apng ${VEXA_ROOT}/tests/ui/core/ApngDecoderTest.cpp)
target_link_libraries(test_native_apng PRIVATE vexa_native_apng GTest::gtest_main)
target_compile_definitions(test_native_apng PRIVATE VEXA_SOURCE_ROOT="${VEXA_ROOT}")
vexa_native_test(test_native_apng)

# The fuzzer target needs its own build of the decoder with coverage.
vexa_native_fuzzer(apng_fuzzer SOURCES ${CMAKE_CURRENT_LIST_DIR}/ApngFuzzer.cpp
  ${VEXA_ROOT}/ui/core/ApngDecoder.cpp ${VEXA_ROOT}/ui/core/ImageReader.cpp)
target_compile_options(apng_fuzzer PRIVATE -isystem /usr/include/stb)

# Crashes the fuzzer found, kept as regression fixtures.
add_executable(test_native_apng_corpus ${CMAKE_CURRENT_LIST_DIR}/ApngCorpusTest.cpp)
target_link_libraries(test_native_apng_corpus PRIVATE vexa_native_apng GTest::gtest_main)
target_compile_definitions(test_native_apng_corpus PRIVATE
  VEXA_APNG_CORPUS="${CMAKE_CURRENT_LIST_DIR}/corpus/apng_fuzzer")
vexa_native_test(test_native_apng_corpus)
