# The edit, with its native window under the window manager. SERIAL: the
# native window lives on the keyboard focus, which another test's window
# would take away on the shared display.
vexa_add_gtest(test_edit SOURCES ${CMAKE_CURRENT_LIST_DIR}/EditTest.cpp LIBS vexaui_controls SERIAL)
# The fields of one window built from a layout (for a person: VEXA_HOLD_WINDOW_MS).
vexa_add_gtest(test_fields_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/FieldsWindowTest.cpp LIBS vexaui_controls SERIAL)
