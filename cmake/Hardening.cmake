# The hardening a Debian package is built with (stack protector, fortified functions, read-only
# relocations bound at start, and what is below), for builds that ask for it: the presets'
# Linux build, whose program the `deb` target packs. A Debian package build gets the same flags
# from debhelper in the environment, and a plain build gets whatever its builder gives it.
#
# The optimisation and debug levels stay the build type's, and the file prefix maps
# cmake/Reproducible.cmake's.

option(PRAVELON_DPKG_BUILDFLAGS "Add the hardening flags of dpkg-buildflags" OFF)
# What Debian 12's dpkg-buildflags leaves out though GCC 12 has it, and hardening-check asks
# for: probes of the stack as it grows (stack clash) and control-flow protection (x86's CET),
# each where the compiler has it. And position-independent code spelt out in every command
# (Debian's GCC makes it by default, unasked), as blhc looks for it. On in the presets' build
# and in the Debian package's (debian/rules).
option(PRAVELON_WHOLE_HARDENING
       "Add -fstack-clash-protection and -fcf-protection where the compiler has them, and -fPIE"
       ${PRAVELON_DPKG_BUILDFLAGS})
if(WIN32 OR PRAVELON_SANITIZE)
  return()
endif()
if(PRAVELON_WHOLE_HARDENING)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES C CXX)
  include(CheckCXXCompilerFlag)
  include(CheckLinkerFlag)
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "PRAVELON_HAS${flag}" has_flag)
    check_cxx_compiler_flag(${flag} ${has_flag})
    if(${has_flag})
      add_compile_options(${flag})
    endif()
  endforeach()
  # The linker marks a program as protected (IBT and SHSTK in its GNU property note) only when
  # every object in it is marked, and Debian 12's glibc start files (Scrt1.o, crti.o, crtn.o)
  # are built without the note. Their few instructions keep to plain calls and returns, which is
  # what the shadow stack needs; their _init and _fini lack an end-branch mark, which matters
  # only where user-space IBT is enforced (Linux does not). So the mark is given by hand.
  if(PRAVELON_HAS_fcf_protection)
    check_linker_flag(CXX "-Wl,-z,ibt,-z,shstk" PRAVELON_HAS_ld_ibt_shstk)
    if(PRAVELON_HAS_ld_ibt_shstk)
      add_link_options(-Wl,-z,ibt,-z,shstk)
    endif()
  endif()
endif()
if(NOT PRAVELON_DPKG_BUILDFLAGS)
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
