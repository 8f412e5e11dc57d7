vexa_add_gtest(test_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/ServiceRecordsTest.cpp LIBS vexa_services)
