# The control base: attributes, tree search, layout, events and names. The
# program's operator new and delete poison freed memory on request
# (FreedMemoryPoison.cpp).
vexa_add_gtest(test_controls
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ControlTest.cpp ${CMAKE_SOURCE_DIR}/tests/ui/controls/FreedMemoryPoison.cpp
  LIBS vexaui)
