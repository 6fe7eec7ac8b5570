# What the window tests (Python unittest files run by CTest) share on both systems.

# The window's layout for the window tests: `prefix.layout` writes it from the program's
# own table (pravelon_layout) before any of TESTS runs, and they find it through
# PRAVELON_LAYOUT.
#   pravelon_window_layout(prefix LABELS label... TESTS test...)
function(pravelon_window_layout prefix)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LABELS;TESTS")
  set(layout ${CMAKE_CURRENT_BINARY_DIR}/layout.json)
  set(layout_seen_by_tool ${layout})
  if(WIN32)
    set(layout_seen_by_tool "Z:${layout}") # under Wine the Linux file system is drive Z:
  endif()
  add_test(NAME ${prefix}.layout COMMAND pravelon_layout ${layout_seen_by_tool})
  set_tests_properties(${prefix}.layout PROPERTIES FIXTURES_SETUP ${prefix}.layout
                       LABELS "${arg_LABELS}")
  set(tests ${arg_TESTS})
  set_property(TEST ${tests} APPEND PROPERTY FIXTURES_REQUIRED ${prefix}.layout)
  set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT "PRAVELON_LAYOUT=${layout}")
endfunction()
