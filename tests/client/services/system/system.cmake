# The clipboard is machine-wide: SERIAL.
vexa_add_gtest(test_clipboard
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ClipboardTest.cpp
  LIBS vexa_services SERIAL)
