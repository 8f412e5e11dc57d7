# Strings, arrays, maps, geometry and delegates of the UI framework.
vexa_add_gtest(test_ui_foundations
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/UIStringTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UIContainerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DelegateTest.cpp
  LIBS vexaui)
