# The progress bar and the slider.
vexa_add_gtest(test_progress SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProgressTest.cpp LIBS vexaui_controls)
