# The hardening a Debian package is built with (stack protector, fortified functions, read-only
# relocations bound at start), for builds that ask for it: the presets' Linux build, whose
# program the `deb` target packs. A Debian package build gets the same flags from debhelper
# in the environment, and a plain build gets whatever its builder gives it.
#
# The optimisation and debug levels stay the build type's, and the file prefix maps
# cmake/Reproducible.cmake's.

option(PRAVELON_DPKG_BUILDFLAGS "Add the hardening flags of dpkg-buildflags" OFF)
if(NOT PRAVELON_DPKG_BUILDFLAGS OR WIN32 OR PRAVELON_SANITIZE)
  return()
endif()
find_program(PRAVELON_DPKG_BUILDFLAGS_PROGRAM dpkg-buildflags)
if(NOT PRAVELON_DPKG_BUILDFLAGS_PROGRAM)
  message(WARNING "dpkg-buildflags is missing (Debian's dpkg-dev): the build is not hardened.")
  return()
endif()

foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                          ${PRAVELON_DPKG_BUILDFLAGS_PROGRAM} --get ${kind}
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(O[0-9s]?|g[0-9]?|f(file|debug|macro)-prefix-map=.*)$")
  if(kind STREQUAL "LDFLAGS")
    add_link_options(${flags})
  else()
    add_compile_options(${flags})
  endif()
endforeach()
