vexa_add_gtest(test_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/ServiceRecordsTest.cpp LIBS vexa_services)

# Replaces the global operator delete to watch a block: a program of its own.
vexa_add_gtest(test_sign_in_results SOURCES ${CMAKE_CURRENT_LIST_DIR}/SignInResultsTest.cpp LIBS vexa_services)
