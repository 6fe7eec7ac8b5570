# The Wayland back end's canvas: against the X back end's on an X server of the test's own.
add_executable(pravelon_canvas_comparison_tests ${CMAKE_CURRENT_LIST_DIR}/canvas_comparison_test.cpp)
target_link_libraries(pravelon_canvas_comparison_tests PRIVATE pravelon_program pravelon_x11
                      pravelon_wayland_canvas pravelon_testing GTest::gtest GTest::gtest_main)
add_test(NAME wayland.canvas_matches_x
         COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tests/window/on_display.py
                 $<TARGET_FILE:pravelon_canvas_comparison_tests>)
set_tests_properties(wayland.canvas_matches_x PROPERTIES TIMEOUT 120 LABELS window
                     ENVIRONMENT "PRAVELON_WINDOW_TEST_PICTURES=${CMAKE_CURRENT_BINARY_DIR}")

# The canvas in memory, with the system's fonts and on a system without any.
add_executable(pravelon_canvas_tests ${CMAKE_CURRENT_LIST_DIR}/canvas_test.cpp)
target_link_libraries(pravelon_canvas_tests PRIVATE pravelon_wayland_canvas pravelon_program
                      pravelon_testing GTest::gtest GTest::gtest_main)
gtest_discover_tests(pravelon_canvas_tests DISCOVERY_MODE PRE_TEST TEST_PREFIX wayland.
                     TEST_FILTER -*WithoutAnyFont*)
add_test(NAME wayland.canvas_without_fonts
         COMMAND pravelon_canvas_tests --gtest_filter=*WithoutAnyFont*)
set_tests_properties(wayland.canvas_without_fonts PROPERTIES
                     ENVIRONMENT "FONTCONFIG_FILE=${PROJECT_SOURCE_DIR}/tests/window/no_fonts.conf")
