vexa_add_gtest(test_cipher SOURCES ${CMAKE_CURRENT_LIST_DIR}/PayloadCipherTest.cpp LIBS vexa_services)
