vexa_add_gtest(test_worker_threads
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WorkerThreadsTest.cpp
  LIBS vexa_services)
