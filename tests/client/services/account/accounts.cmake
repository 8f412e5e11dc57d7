# Sign-in, account and line workers, flag images and the invitation code.
vexa_add_gtest(test_flag_images
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FlagImagesTest.cpp
  LIBS vexa_services gdiplus)

vexa_add_gtest(test_account_workers
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AccountWorkersTest.cpp
  LIBS vexa_services)

vexa_add_gtest(test_node_list
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NodeListTest.cpp
  LIBS vexa_services gdiplus)

# Reads and writes the client's registry values and the clipboard: SERIAL.
vexa_add_gtest(test_sign_in
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/InviteCodeTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SignInWorkersTest.cpp
  LIBS vexa_services SERIAL)
