# The list control, its body and header, and its elements: tables without a
# window and real input in real windows.
vexa_add_gtest(test_list
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ListTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ListBodyTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ListHeaderItemTest.cpp
  LIBS vexaui_lists)
vexa_add_gtest(test_list_elements SOURCES ${CMAKE_CURRENT_LIST_DIR}/ListElementTest.cpp LIBS vexaui_lists)
