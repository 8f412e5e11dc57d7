# The push button: activation by real input, fade timer, state images and
# colours. The program's operator new and delete poison freed memory on
# request (FreedMemoryPoison.cpp).
vexa_add_gtest(test_button
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ButtonTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FreedMemoryPoison.cpp
  LIBS vexaui_controls)
