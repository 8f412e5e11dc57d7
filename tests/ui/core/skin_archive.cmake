# The skin archive: the build zips the layouts in data/skin with a password
# (one entry stored, the rest deflated) and embeds the archive in the test
# programs as resource ZIPRES 101.
set(_skin_src ${CMAKE_CURRENT_LIST_DIR}/data/skin)
set(_skin_zip ${CMAKE_CURRENT_BINARY_DIR}/skin_test.zip)
set(_skin_header ${CMAKE_CURRENT_BINARY_DIR}/skin_test_passwords.h)
set(_skin_rc ${CMAKE_CURRENT_BINARY_DIR}/skin_test.rc)
set(_skin_password vexa-skin-test)
find_program(VEXA_ZIP zip REQUIRED)
add_custom_command(OUTPUT ${_skin_zip} ${_skin_header}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${_skin_zip}
  COMMAND ${VEXA_ZIP} -q -X -0 -P ${_skin_password} ${_skin_zip} stored.xml
  COMMAND ${VEXA_ZIP} -q -X -P ${_skin_password} ${_skin_zip} main.xml empty.xml dialogs/about.xml
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/skin_test_passwords.py
          ${_skin_zip} ${_skin_password} ${_skin_header}
  WORKING_DIRECTORY ${_skin_src}
  DEPENDS ${_skin_src}/main.xml ${_skin_src}/stored.xml ${_skin_src}/empty.xml ${_skin_src}/dialogs/about.xml
          ${CMAKE_CURRENT_LIST_DIR}/skin_test_passwords.py
  COMMENT "Zipping the skin test archive"
  VERBATIM)
add_custom_target(skin_test_archive DEPENDS ${_skin_zip} ${_skin_header})
file(CONFIGURE OUTPUT ${_skin_rc} CONTENT "101 ZIPRES \"${_skin_zip}\"\n")
set_source_files_properties(${_skin_rc} PROPERTIES OBJECT_DEPENDS ${_skin_zip})

foreach(_t test_skin_archive test_skin_archive_wrong_password)
  if(_t STREQUAL test_skin_archive)
    set(_src ${CMAKE_CURRENT_LIST_DIR}/SkinArchiveTest.cpp)
  else()
    set(_src ${CMAKE_CURRENT_LIST_DIR}/SkinArchiveWrongPasswordTest.cpp)
  endif()
  vexa_add_gtest(${_t} SOURCES ${_src} ${_skin_rc} LIBS vexaui)
  target_include_directories(${_t} PRIVATE ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_CURRENT_LIST_DIR})
  add_dependencies(${_t} skin_test_archive)
endforeach()
