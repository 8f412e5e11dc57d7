# The rich edit's text host over the real text services, and the rich edit
# in a real window. The window tests are SERIAL: the wheel, the menu and the
# Tab key need the keyboard focus, which another test's window would take.
vexa_add_gtest(test_text_host SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextHostTest.cpp LIBS vexaui_controls)
vexa_add_gtest(test_rich_edit SOURCES ${CMAKE_CURRENT_LIST_DIR}/RichEditTest.cpp LIBS vexaui_controls SERIAL)
