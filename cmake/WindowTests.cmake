# What the window tests (Python unittest files run by CTest) share on both systems.

# The unittest cases of a Python test file, `Class.test_name` in the file's order, found when
# CMake configures (the file is read, not run); CMake configures again whenever it changes.
function(pravelon_unittest_cases variable file)
  set(lister ${PROJECT_SOURCE_DIR}/tests/support/unittest_cases.py)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${lister} ${file}
                  OUTPUT_VARIABLE cases ERROR_VARIABLE error RESULT_VARIABLE result
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The test cases of ${file} cannot be listed: ${error}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file} ${lister})
  string(REPLACE "\n" ";" cases "${cases}")
  set(${variable} ${cases} PARENT_SCOPE)
endfunction()

# The window's layout for the window tests of FILE: `prefix.layout` writes it from the program's
# own table (pravelon_layout) before any of TESTS runs, and they find it through
# PRAVELON_LAYOUT. `prefix.cases_listed` checks that every case unittest loads from FILE has its
# test here.
#   pravelon_window_layout(prefix FILE file LABELS label... TESTS test...)
function(pravelon_window_layout prefix)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FILE" "LABELS;TESTS")
  set(layout ${CMAKE_CURRENT_BINARY_DIR}/layout.json)
  set(layout_seen_by_tool ${layout})
  if(WIN32)
    set(layout_seen_by_tool "Z:${layout}") # under Wine the Linux file system is drive Z:
  endif()
  add_test(NAME ${prefix}.layout COMMAND pravelon_layout ${layout_seen_by_tool})
  set_tests_properties(${prefix}.layout PROPERTIES FIXTURES_SETUP ${prefix}.layout
                       LABELS "${arg_LABELS}")
  add_test(NAME ${prefix}.cases_listed
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/support/unittest_cases.py
                   --check ${arg_FILE})
  set_tests_properties(${prefix}.cases_listed PROPERTIES LABELS "${arg_LABELS}")
  set(tests ${prefix}.cases_listed ${arg_TESTS})
  set_property(TEST ${tests} APPEND PROPERTY FIXTURES_REQUIRED ${prefix}.layout)
  set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT "PRAVELON_LAYOUT=${layout}")
endfunction()
