# Options and check boxes: groups, notification order, selected painting.
vexa_add_gtest(test_option SOURCES ${CMAKE_CURRENT_LIST_DIR}/OptionTest.cpp LIBS vexaui_controls)
