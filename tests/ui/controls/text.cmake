# The text control's links.
vexa_add_gtest(test_text_control SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextTest.cpp LIBS vexaui_controls)
