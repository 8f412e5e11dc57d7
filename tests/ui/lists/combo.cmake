# The combo box with its drop-down closed: tables in one real window.
vexa_add_gtest(test_combo SOURCES ${CMAKE_CURRENT_LIST_DIR}/ComboTest.cpp LIBS vexaui_lists)
# The drop-down under Xvfb. SERIAL: it closes when the keyboard focus leaves
# it, and it moves the shared mouse pointer. The program's operator new and
# delete poison freed memory on request (FreedMemoryPoison.cpp).
vexa_add_gtest(test_combo_popup
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ComboPopupTest.cpp ${CMAKE_SOURCE_DIR}/tests/ui/controls/FreedMemoryPoison.cpp
  LIBS vexaui_lists SERIAL)
