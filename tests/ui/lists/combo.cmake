# The combo box with its drop-down closed: tables in one real window.
vexa_add_gtest(test_combo SOURCES ${CMAKE_CURRENT_LIST_DIR}/ComboTest.cpp LIBS vexaui_lists)
