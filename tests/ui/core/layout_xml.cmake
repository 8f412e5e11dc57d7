# The layout XML parser.
vexa_add_gtest(test_layout_xml SOURCES ${CMAKE_CURRENT_LIST_DIR}/LayoutXmlTest.cpp LIBS vexaui)
