# The escape check of tagged text, natively with the sanitizers: a read past
# a text's terminator fails there.
add_executable(native_tagged_text_escape_test
  ${VEXA_ROOT}/tests/ui/core/TaggedTextEscapeTest.cpp ${VEXA_ROOT}/ui/core/TaggedTextEscape.cpp)
target_link_libraries(native_tagged_text_escape_test PRIVATE vexa_native_flags GTest::gtest_main)
vexa_native_test(native_tagged_text_escape_test)
