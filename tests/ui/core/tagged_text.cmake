# Tagged text: tags, links, line layout, ellipses, image strips and measuring.
vexa_add_gtest(test_tagged_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/TaggedTextTest.cpp LIBS vexaui)
# The escape check alone (also built natively under the sanitizers).
vexa_add_gtest(test_tagged_text_escape SOURCES ${CMAKE_CURRENT_LIST_DIR}/TaggedTextEscapeTest.cpp LIBS vexaui)
