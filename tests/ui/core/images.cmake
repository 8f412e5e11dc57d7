# Images: the APNG decoder, image loading, HSL, clip scopes, DIB sections,
# the resource tables, image descriptions and blitting.
vexa_add_gtest(test_apng_decoder SOURCES ${CMAKE_CURRENT_LIST_DIR}/ApngDecoderTest.cpp LIBS vexaui)
vexa_add_gtest(test_image_loading SOURCES ${CMAKE_CURRENT_LIST_DIR}/ImageLoadingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImageLoadingTest.rc LIBS vexaui)
target_include_directories(test_image_loading PRIVATE ${CMAKE_CURRENT_LIST_DIR}/data)
vexa_add_gtest(test_hsl_clip_dib SOURCES ${CMAKE_CURRENT_LIST_DIR}/HslClipDibTest.cpp LIBS vexaui)
vexa_add_gtest(test_resource_tables SOURCES ${CMAKE_CURRENT_LIST_DIR}/ResourceTablesTest.cpp LIBS vexaui)
vexa_add_gtest(test_image_blit SOURCES ${CMAKE_CURRENT_LIST_DIR}/ImageBlitTest.cpp LIBS vexaui)
