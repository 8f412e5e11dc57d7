# The animation controls: the description parser and byte sources, the GIF
# and APNG players with their frames, the animated buttons, the spinner and
# the rotating image, and a window that shows them all.
vexa_add_gtest(test_animation_loading SOURCES ${CMAKE_CURRENT_LIST_DIR}/AnimationLoadingTest.cpp LIBS vexaui_lists)
vexa_add_gtest(test_apng_composer SOURCES ${CMAKE_CURRENT_LIST_DIR}/ApngComposerTest.cpp LIBS vexaui_lists)
vexa_add_gtest(test_animation_players SOURCES ${CMAKE_CURRENT_LIST_DIR}/AnimationPlayerTest.cpp
  LIBS vexaui_lists psapi)
target_include_directories(test_animation_players PRIVATE ${CMAKE_SOURCE_DIR}/tests/ui/core)
# Its operator new and delete poison freed memory on request.
vexa_add_gtest(test_animated_buttons
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AnimatedButtonTest.cpp ${CMAKE_SOURCE_DIR}/tests/ui/controls/FreedMemoryPoison.cpp
  LIBS vexaui_lists)
target_include_directories(test_animated_buttons PRIVATE ${CMAKE_SOURCE_DIR}/tests/ui/core)
vexa_add_gtest(test_spinner_rotate SOURCES ${CMAKE_CURRENT_LIST_DIR}/SpinnerRotateTest.cpp LIBS vexaui_lists)
vexa_add_gtest(test_animation_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/AnimationWindowTest.cpp LIBS vexaui_lists)
target_include_directories(test_animation_window PRIVATE ${CMAKE_SOURCE_DIR}/tests/ui/core)
