# The ActiveX host and the web browser control, in real windows.

# Two small ActiveX objects (windowless and windowed) made through
# DllGetClassObject, loaded by the host through "modulename".
add_library(activex_test_objects MODULE
  ${CMAKE_CURRENT_LIST_DIR}/ActiveXTestObjects.cpp ${CMAKE_CURRENT_LIST_DIR}/ActiveXTestObjects.def)
target_link_libraries(activex_test_objects PRIVATE vexa_build_flags ole32 oleaut32 uuid user32 gdi32)
set_target_properties(activex_test_objects PROPERTIES PREFIX "")
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # The .def names the undecorated stdcall exports.
  target_link_options(activex_test_objects PRIVATE -Wl,--enable-stdcall-fixup)
endif()

# The host's program poisons freed memory on request (FreedMemoryPoison.cpp).
vexa_add_gtest(test_activex
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ActiveXTest.cpp ${CMAKE_SOURCE_DIR}/tests/ui/controls/FreedMemoryPoison.cpp
  LIBS vexaui_lists)
add_dependencies(test_activex activex_test_objects)

vexa_add_gtest(test_web_browser
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WebBrowserTest.cpp ${CMAKE_CURRENT_LIST_DIR}/BrowserFakes.c
  LIBS vexaui_lists)
