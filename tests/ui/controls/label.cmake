# The label: measuring, attributes, colours and the GDI+ effects.
vexa_add_gtest(test_label SOURCES ${CMAKE_CURRENT_LIST_DIR}/LabelTest.cpp LIBS vexaui_controls)

# The wide LOGFONT needs a code page without Chinese: Wine takes it from
# LC_ALL, so this program is discovered with the variable pinned.
add_executable(test_label_font ${CMAKE_CURRENT_LIST_DIR}/LabelFontTest.cpp)
target_link_libraries(test_label_font PRIVATE vexa_build_flags vexa_test_support GTest::gtest vexaui_controls)
vexa_discover_gtests(test_label_font TIMEOUT 60 PROPERTIES ENVIRONMENT "LC_ALL=en_US.UTF-8")
