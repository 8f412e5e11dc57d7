# The push button: activation by real input, fade timer, state images and
# colours.
vexa_add_gtest(test_button SOURCES ${CMAKE_CURRENT_LIST_DIR}/ButtonTest.cpp LIBS vexaui_controls)
