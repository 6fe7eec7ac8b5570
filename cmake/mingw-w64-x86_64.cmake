# Cross build of the Windows program with Debian's mingw-w64 (g++-mingw-w64-x86-64): 64-bit,
# linked statically so that Pravelon.exe needs only the DLLs that Windows itself ships. The
# programs built here (the unit tests too) run under Wine through wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PRAVELON_MINGW_PREFIX x86_64-w64-mingw32)
# The posix threading variant gives the whole C++ standard library; -static puts its thread
# support into the executable as well.
set(PRAVELON_MINGW_THREADS posix CACHE STRING "mingw-w64 threading variant (posix or win32)")

find_program(CMAKE_C_COMPILER NAMES ${PRAVELON_MINGW_PREFIX}-gcc-${PRAVELON_MINGW_THREADS}
             ${PRAVELON_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${PRAVELON_MINGW_PREFIX}-g++-${PRAVELON_MINGW_THREADS}
             ${PRAVELON_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${PRAVELON_MINGW_PREFIX}-windres REQUIRED)
find_program(CMAKE_AR NAMES ${PRAVELON_MINGW_PREFIX}-gcc-ar-${PRAVELON_MINGW_THREADS}
             ${PRAVELON_MINGW_PREFIX}-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES ${PRAVELON_MINGW_PREFIX}-gcc-ranlib-${PRAVELON_MINGW_THREADS}
             ${PRAVELON_MINGW_PREFIX}-ranlib REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${PRAVELON_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GCC 12 warns falsely of overlapping copies inside libstdc++'s string concatenation when it
# inlines at -O2 and above (GCC bug 105329); every other warning stays an error.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")

# No DLL of the compiler's own (libstdc++, libgcc, libwinpthread) at run time.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Windows programs built here run under Wine, in the build's own prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh --prefix
                                   ${CMAKE_BINARY_DIR}/wine-prefix)
