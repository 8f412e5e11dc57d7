# The tests' freed-memory poisoning (FreedMemoryPoison.cpp): freed blocks of
# operator delete and of the framework's containers become unreadable.
vexa_add_gtest(test_freed_memory_poison
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FreedMemoryPoisonTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FreedMemoryPoison.cpp
  LIBS vexaui)
