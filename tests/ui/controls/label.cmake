# The label: measuring, attributes, colours and the GDI+ effects.
vexa_add_gtest(test_label SOURCES ${CMAKE_CURRENT_LIST_DIR}/LabelTest.cpp LIBS vexaui_controls)

# The wide LOGFONT needs a code page without Chinese: Wine takes it from
# LC_ALL, so this program is discovered with the variable pinned.
add_executable(test_label_font ${CMAKE_CURRENT_LIST_DIR}/LabelFontTest.cpp)
target_link_libraries(test_label_font PRIVATE vexa_build_flags vexa_test_support GTest::gtest vexaui_controls)
if(CMAKE_CROSSCOMPILING_EMULATOR)
  gtest_discover_tests(test_label_font DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 60 LABELS test_label_font ENVIRONMENT "LC_ALL=en_US.UTF-8"
    PASS_REGULAR_EXPRESSION "${VEXA_GTEST_PASSED}" FAIL_REGULAR_EXPRESSION "${VEXA_PROGRAM_FAILED}"
    ${VEXA_SLOT_RESOURCES})
endif()
