vexa_add_gtest(test_http_transport SOURCES ${CMAKE_CURRENT_LIST_DIR}/HttpTransportTest.cpp LIBS vexa_services)
