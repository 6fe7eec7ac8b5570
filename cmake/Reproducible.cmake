# Builds that give the same bytes from the same sources wherever they are built.
#
# PRAVELON_SOURCE_DATE_EPOCH is the one time the packages carry (their files' times): the
# environment's SOURCE_DATE_EPOCH when set, else the time of the last commit.

if(NOT DEFINED PRAVELON_SOURCE_DATE_EPOCH)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(PRAVELON_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
  else()
    find_package(Git QUIET)
    set(result 1)
    if(GIT_FOUND)
      execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE PRAVELON_SOURCE_DATE_EPOCH ERROR_QUIET
                      RESULT_VARIABLE result OUTPUT_STRIP_TRAILING_WHITESPACE)
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE git_dir ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
      # A new commit or another checkout configures again, for the new time.
      if(EXISTS "${git_dir}/logs/HEAD")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${git_dir}/logs/HEAD")
      endif()
    endif()
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "The time the packages carry is unknown: this is no git clone. "
                          "Set SOURCE_DATE_EPOCH (seconds since 1970) or "
                          "-DPRAVELON_SOURCE_DATE_EPOCH=...")
    endif()
  endif()
endif()
if(NOT PRAVELON_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "PRAVELON_SOURCE_DATE_EPOCH is not a number of seconds: "
                      "${PRAVELON_SOURCE_DATE_EPOCH}")
endif()
# For the test that builds again elsewhere: a new commit configures this build again when it is
# next built, which a test list written at the last configure would not know.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/source-date-epoch CONTENT "${PRAVELON_SOURCE_DATE_EPOCH}\n")

# No folder of the build in what the compiler writes (debug information, file names): the
# sources are "." and the build folder "build" (the longer prefix, named last, wins).
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
if(WIN32)
  # No link time in the PE header.
  add_link_options(-Wl,--no-insert-timestamp)
endif()
