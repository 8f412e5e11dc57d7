# The list control, its body and header, its elements and its container
# elements: tables without a window, real input in real windows, and one
# window with every part built from a layout file.
# The programs' operator new and delete poison freed memory on request
# (FreedMemoryPoison.cpp).
vexa_add_gtest(test_list
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ListTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ListBodyTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ListHeaderItemTest.cpp ${CMAKE_SOURCE_DIR}/tests/ui/controls/FreedMemoryPoison.cpp
  LIBS vexaui_lists)
vexa_add_gtest(test_list_elements
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ListElementTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ListContainerElementTest.cpp
  LIBS vexaui_lists)
vexa_add_gtest(test_list_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/ListWindowTest.cpp LIBS vexaui_lists)
# Listeners that remove rows or destroy the list or combo box that notified them.
vexa_add_gtest(test_list_listeners
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ListListenersTest.cpp ${CMAKE_SOURCE_DIR}/tests/ui/controls/FreedMemoryPoison.cpp
  LIBS vexaui_lists)
