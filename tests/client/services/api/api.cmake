# The API envelope, host list and status workers against the test service.
vexa_add_gtest(test_api_request SOURCES ${CMAKE_CURRENT_LIST_DIR}/ApiRequestTest.cpp LIBS vexa_services)
vexa_add_gtest(test_api_hosts SOURCES ${CMAKE_CURRENT_LIST_DIR}/ApiHostsTest.cpp LIBS vexa_services)
vexa_add_gtest(test_update_check SOURCES ${CMAKE_CURRENT_LIST_DIR}/UpdateCheckTest.cpp LIBS vexa_services)
# The app-data copy of config.dat and the registry value "token" are shared
# by the whole prefix.
vexa_add_gtest(test_status_worker SOURCES ${CMAKE_CURRENT_LIST_DIR}/StatusWorkerTest.cpp LIBS vexa_services SERIAL)
# Every API worker against every broken reply of the test service; the
# registry values and the app-data config.dat are machine-wide.
vexa_add_gtest(test_envelope_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/EnvelopeFuzzTest.cpp LIBS vexa_services SERIAL TIMEOUT 600)
