# Painting of the control base, the renderer's drawing primitives and text measuring.
vexa_add_gtest(test_drawing SOURCES ${CMAKE_CURRENT_LIST_DIR}/DrawingTest.cpp LIBS vexaui)
