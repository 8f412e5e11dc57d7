# The layouts: arrangement tables without a window, separator drags, tab and
# child layouts with real windows.
vexa_add_gtest(test_linear_layouts
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/VerticalLayoutTest.cpp ${CMAKE_CURRENT_LIST_DIR}/HorizontalLayoutTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/SeparatorDragTest.cpp
  LIBS vexaui_controls)
vexa_add_gtest(test_tab_child_layouts
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TabLayoutTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ChildLayoutTest.cpp
  LIBS vexaui_controls)
vexa_add_gtest(test_tile_layout SOURCES ${CMAKE_CURRENT_LIST_DIR}/TileLayoutTest.cpp LIBS vexaui_controls)
