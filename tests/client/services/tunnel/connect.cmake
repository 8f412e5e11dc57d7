# Connecting, watching and disconnecting the tunnel with the stand-in
# core.exe of testbed/core. Port 10709 and the system proxy are machine-wide:
# SERIAL. The refusals start no tunnel program and touch no proxy.
vexa_add_gtest(test_connect
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConnectWorkerTest.cpp
  LIBS vexa_services wininet ws2_32
  SERIAL TIMEOUT 180)
add_dependencies(test_connect core)
# The wait for the tunnel program's port, with the stand-in core.exe: its
# port 10709 is machine-wide, SERIAL.
vexa_add_gtest(test_loopback_port_wait
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LoopbackPortWaitTest.cpp
  LIBS vexa_services
  SERIAL)
add_dependencies(test_loopback_port_wait core)
vexa_add_gtest(test_connect_refusals
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConnectRefusalTest.cpp
  LIBS vexa_services wininet ws2_32)
add_dependencies(test_connect_refusals core)
# The connect and close requests against every broken reply of the test
# service; each clean connect starts the stand-in: SERIAL.
vexa_add_gtest(test_connect_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConnectFuzzTest.cpp
  LIBS vexa_services wininet ws2_32
  SERIAL TIMEOUT 300)
add_dependencies(test_connect_fuzz core)
# A connect's attempt: its close taken once, and a worker's reference let go
# whatever becomes of the worker.
vexa_add_gtest(test_connect_attempt
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConnectAttemptTest.cpp
  LIBS vexa_services wininet ws2_32)
