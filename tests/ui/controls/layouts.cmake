# The layouts: arrangement tables without a window, separator drags, tab and
# child layouts with real windows.
vexa_add_gtest(test_linear_layouts
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/VerticalLayoutTest.cpp ${CMAKE_CURRENT_LIST_DIR}/HorizontalLayoutTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/SeparatorDragTest.cpp
  LIBS vexaui_controls)
# The tab layout's program poisons freed memory on request
# (FreedMemoryPoison.cpp).
vexa_add_gtest(test_tab_child_layouts
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TabLayoutTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ChildLayoutTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FreedMemoryPoison.cpp
  LIBS vexaui_controls)
vexa_add_gtest(test_tile_layout SOURCES ${CMAKE_CURRENT_LIST_DIR}/TileLayoutTest.cpp LIBS vexaui_controls)

# Every layout in one window, built from main.xml and tiles.xml in a
# password-protected archive that the build zips from data/layout_skin and
# embeds as resource ZIPRES 101.
set(_layout_skin_src ${CMAKE_CURRENT_LIST_DIR}/data/layout_skin)
set(_layout_skin_zip ${CMAKE_CURRENT_BINARY_DIR}/layout_skin.zip)
set(_layout_skin_rc ${CMAKE_CURRENT_BINARY_DIR}/layout_skin.rc)
find_program(VEXA_ZIP zip REQUIRED)
add_custom_command(OUTPUT ${_layout_skin_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${_layout_skin_zip}
  COMMAND ${VEXA_ZIP} -q -X -P vexa-layout-test ${_layout_skin_zip} main.xml tiles.xml
  WORKING_DIRECTORY ${_layout_skin_src}
  DEPENDS ${_layout_skin_src}/main.xml ${_layout_skin_src}/tiles.xml
  COMMENT "Zipping the layout test archive"
  VERBATIM)
add_custom_target(layout_skin_archive DEPENDS ${_layout_skin_zip})
file(CONFIGURE OUTPUT ${_layout_skin_rc} CONTENT "101 ZIPRES \"${_layout_skin_zip}\"\n")
set_source_files_properties(${_layout_skin_rc} PROPERTIES OBJECT_DEPENDS ${_layout_skin_zip})
vexa_add_gtest(test_layout_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/LayoutWindowTest.cpp ${_layout_skin_rc}
  LIBS vexaui_controls)
add_dependencies(test_layout_window layout_skin_archive)
