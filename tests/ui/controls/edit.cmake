# The edit, with its native window under the window manager. SERIAL: the
# native window lives on the keyboard focus, which another test's window
# would take away on the shared display.
vexa_add_gtest(test_edit SOURCES ${CMAKE_CURRENT_LIST_DIR}/EditTest.cpp LIBS vexaui_controls SERIAL)
