# Builds that give the same bytes from the same sources wherever they are built.
#
# PRAVELON_SOURCE_DATE_EPOCH is the one time the packages carry (their files' times): the
# environment's SOURCE_DATE_EPOCH when set, else the time of the last commit, else (a source
# tarball, or no git on the machine) the time of the newest entry of debian/changelog, as
# Debian's own tools take it.

# The time of the newest entry of a Debian changelog, in seconds since 1970, into `out`; empty
# when the file has no trailer line with an RFC 5322 date.
function(pravelon_changelog_time changelog out)
  set(${out} "" PARENT_SCOPE)
  if(NOT EXISTS "${changelog}")
    return()
  endif()
  file(STRINGS "${changelog}" trailers REGEX "^ -- .*  " LIMIT_COUNT 1)
  set(date_pattern "([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([-+])([0-9][0-9])([0-9][0-9])")
  if(NOT trailers MATCHES "${date_pattern}")
    return()
  endif()
  set(day ${CMAKE_MATCH_1})
  set(year ${CMAKE_MATCH_3})
  set(clock ${CMAKE_MATCH_4}*3600+${CMAKE_MATCH_5}*60+${CMAKE_MATCH_6})
  set(offset "${CMAKE_MATCH_7}(${CMAKE_MATCH_8}*3600+${CMAKE_MATCH_9}*60)")
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months "${CMAKE_MATCH_2}" month)
  if(month LESS 0)
    return()
  endif()
  math(EXPR month "${month} + 1")
  # Days since 1970-01-01 of a civil date, counted in years that begin on 1 March.
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 9")
  else()
    math(EXPR month "${month} - 3")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  math(EXPR seconds "${days} * 86400 + ${clock} - ${offset}")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

if(NOT DEFINED PRAVELON_SOURCE_DATE_EPOCH)
  set(PRAVELON_SOURCE_DATE_EPOCH "")
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(PRAVELON_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
  else()
    find_package(Git QUIET)
    if(GIT_FOUND)
      execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE commit_time ERROR_QUIET
                      RESULT_VARIABLE result OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(result EQUAL 0)
        set(PRAVELON_SOURCE_DATE_EPOCH "${commit_time}")
      endif()
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE git_dir ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
      # A new commit or another checkout configures again, for the new time.
      if(EXISTS "${git_dir}/logs/HEAD")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${git_dir}/logs/HEAD")
      endif()
    endif()
    if(PRAVELON_SOURCE_DATE_EPOCH STREQUAL "")
      pravelon_changelog_time(${PROJECT_SOURCE_DIR}/debian/changelog PRAVELON_SOURCE_DATE_EPOCH)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog)
    endif()
    if(PRAVELON_SOURCE_DATE_EPOCH STREQUAL "")
      message(WARNING "No git history and no date in debian/changelog: the packages carry "
                      "the time 0 (1970). Set SOURCE_DATE_EPOCH for another.")
      set(PRAVELON_SOURCE_DATE_EPOCH 0)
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
