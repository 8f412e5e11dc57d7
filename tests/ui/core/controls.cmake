# The control base: attributes, tree search, layout, events and names.
vexa_add_gtest(test_controls SOURCES ${CMAKE_CURRENT_LIST_DIR}/ControlTest.cpp LIBS vexaui)
