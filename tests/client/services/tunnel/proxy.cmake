vexa_add_gtest(test_proxy SOURCES ${CMAKE_CURRENT_LIST_DIR}/SystemProxyTest.cpp LIBS vexa_services SERIAL)
