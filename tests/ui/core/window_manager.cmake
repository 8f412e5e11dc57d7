# The window manager at run time and the native window base, with real
# windows: input, modal loop, notifications, timers, layered painting.
vexa_add_gtest(test_window_input SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowInputTest.cpp LIBS vexaui_controls)
vexa_add_gtest(test_window_state SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowStateTest.cpp LIBS vexaui_controls)

# A window built from main.xml in a password-protected archive that the build
# zips from data/window_skin and embeds as resource ZIPRES 101.
set(_window_skin_src ${CMAKE_CURRENT_LIST_DIR}/data/window_skin)
set(_window_skin_zip ${CMAKE_CURRENT_BINARY_DIR}/window_skin.zip)
set(_window_skin_rc ${CMAKE_CURRENT_BINARY_DIR}/window_skin.rc)
find_program(VEXA_ZIP zip REQUIRED)
add_custom_command(OUTPUT ${_window_skin_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${_window_skin_zip}
  COMMAND ${VEXA_ZIP} -q -X -P vexa-window-test ${_window_skin_zip} main.xml row.xml blue.png
  WORKING_DIRECTORY ${_window_skin_src}
  DEPENDS ${_window_skin_src}/main.xml ${_window_skin_src}/row.xml ${_window_skin_src}/blue.png
  COMMENT "Zipping the window test archive"
  VERBATIM)
add_custom_target(window_skin_archive DEPENDS ${_window_skin_zip})
file(CONFIGURE OUTPUT ${_window_skin_rc} CONTENT "101 ZIPRES \"${_window_skin_zip}\"\n")
set_source_files_properties(${_window_skin_rc} PROPERTIES OBJECT_DEPENDS ${_window_skin_zip})
vexa_add_gtest(test_window_build SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowBuildTest.cpp ${_window_skin_rc}
  LIBS vexaui_controls)
add_dependencies(test_window_build window_skin_archive)

# The builder, with two layouts among its resources (data/builder).
vexa_add_gtest(test_dialog_builder SOURCES ${CMAKE_CURRENT_LIST_DIR}/DialogBuilderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogBuilderTest.rc LIBS vexaui_controls)
target_include_directories(test_dialog_builder PRIVATE ${CMAKE_CURRENT_LIST_DIR}/data/builder)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/DialogBuilderTest.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_CURRENT_LIST_DIR}/data/builder/outer.xml;${CMAKE_CURRENT_LIST_DIR}/data/builder/inner.xml")

# Receivers that destroy the control they were called for; the program's
# operator new and delete and the containers' storage poison freed memory on
# request (tests/ui/controls/FreedMemoryPoison.cpp).
vexa_add_gtest(test_window_listeners
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowListenersTest.cpp ${CMAKE_SOURCE_DIR}/tests/ui/controls/FreedMemoryPoison.cpp
  LIBS vexaui_controls)
