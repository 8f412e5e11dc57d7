# The container base, the scroll bar and container scrolling.
vexa_add_gtest(test_container SOURCES ${CMAKE_CURRENT_LIST_DIR}/ContainerTest.cpp LIBS vexaui_controls)
vexa_add_gtest(test_scroll_bar SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScrollBarTest.cpp LIBS vexaui_controls)
vexa_add_gtest(test_container_scroll SOURCES ${CMAKE_CURRENT_LIST_DIR}/ContainerScrollTest.cpp LIBS vexaui_controls)
