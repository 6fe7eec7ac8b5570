# The Wayland back end's canvas: against the X back end's on an X server of the test's own.
add_executable(pravelon_canvas_comparison_tests ${CMAKE_CURRENT_LIST_DIR}/canvas_comparison_test.cpp)
target_link_libraries(pravelon_canvas_comparison_tests PRIVATE pravelon_program pravelon_linux
                      pravelon_wayland_canvas pravelon_testing GTest::gtest GTest::gtest_main)
add_test(NAME wayland.canvas_matches_x
         COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tests/window/on_display.py
                 $<TARGET_FILE:pravelon_canvas_comparison_tests>)
set_tests_properties(wayland.canvas_matches_x PROPERTIES TIMEOUT 120 LABELS window
                     ENVIRONMENT "PRAVELON_WINDOW_TEST_PICTURES=${CMAKE_CURRENT_BINARY_DIR}")
