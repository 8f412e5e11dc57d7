# Tagged text: tags, links, line layout, ellipses, image strips and measuring.
vexa_add_gtest(test_tagged_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/TaggedTextTest.cpp LIBS vexaui)
