# Fails when a C++ source of the project is not in the style of .clang-format.
#   cmake -DCLANG_FORMAT=<path> -DSOURCE_DIR=<dir> -P CheckFormat.cmake
set(folders bench errors platform startup tests ui)
set(sources)
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE found "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
  list(APPEND sources ${found})
endforeach()
execute_process(COMMAND "${CLANG_FORMAT}" --dry-run -Werror ${sources}
                RESULT_VARIABLE result ERROR_VARIABLE findings)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Sources not formatted as .clang-format says (run clang-format -i):\n${findings}")
endif()
