# The tree view and its nodes in real windows. The program's operator new and
# delete poison freed memory on request (FreedMemoryPoison.cpp).
vexa_add_gtest(test_tree
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TreeTest.cpp ${CMAKE_SOURCE_DIR}/tests/ui/controls/FreedMemoryPoison.cpp
  LIBS vexaui_lists)
