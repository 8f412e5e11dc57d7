# The animation controls' byte-level code (size limits, APNG composition,
# frame conversion) over the decoder, under the sanitizers; and its fuzzer.
set(VEXA_NATIVE_ANIMATION_SOURCES ${VEXA_ROOT}/ui/lists/AnimationLimits.cpp ${VEXA_ROOT}/ui/lists/ApngComposer.cpp
  ${VEXA_ROOT}/ui/lists/FramePixels.cpp)

add_executable(test_native_animation ${VEXA_ROOT}/tests/ui/lists/ApngComposerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnimationFilesTest.cpp ${VEXA_NATIVE_ANIMATION_SOURCES})
target_link_libraries(test_native_animation PRIVATE vexa_native_apng GTest::gtest_main)
target_compile_definitions(test_native_animation PRIVATE VEXA_ANIMATION_DATA="${VEXA_ROOT}/tests/ui/lists/data")
vexa_native_test(test_native_animation)

vexa_native_fuzzer(animation_fuzzer SOURCES ${CMAKE_CURRENT_LIST_DIR}/AnimationFuzzer.cpp
  ${VEXA_NATIVE_ANIMATION_SOURCES} ${VEXA_ROOT}/ui/core/ApngDecoder.cpp ${VEXA_ROOT}/ui/core/ImageReader.cpp)
target_compile_options(animation_fuzzer PRIVATE -isystem /usr/include/stb)
