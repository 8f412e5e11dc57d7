# The date field with the system date picker. SERIAL: the picker lives on
# the keyboard focus, which another test's window would take away.
vexa_add_gtest(test_date_time SOURCES ${CMAKE_CURRENT_LIST_DIR}/DateTimeTest.cpp LIBS vexaui_controls SERIAL)
