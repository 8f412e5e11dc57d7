# Every basic control in one real window built from a layout.
vexa_add_gtest(test_controls_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/ControlsWindowTest.cpp LIBS vexaui_controls)
