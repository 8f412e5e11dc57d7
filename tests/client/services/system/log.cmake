# The encrypted log; the written files are decrypted by log_decrypt.py with
# Debian's python3 and its cryptography package.
vexa_add_gtest(test_log_file
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LogFileTest.cpp
  LIBS vexa_services)
