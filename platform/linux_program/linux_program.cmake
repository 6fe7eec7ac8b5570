# The Linux program: `pravelon`, a small launcher that chooses the back end (backend_order.h)
# and starts its program in its place, pravelon-x11 or pravelon-wayland; each of these links its
# own back end's libraries only, so that an X start maps nothing of Wayland and the reverse.
include(GNUInstallDirs)
add_library(pravelon_backend_order STATIC platform/linux_program/backend_order.cpp)
target_include_directories(pravelon_backend_order PUBLIC ${PROJECT_SOURCE_DIR})

# Where the back ends' programs are installed, as the launcher finds them from its own folder.
set(PRAVELON_BACKENDS_DIR ${CMAKE_INSTALL_LIBEXECDIR}/pravelon)
file(RELATIVE_PATH PRAVELON_BACKENDS_FROM_BIN
     ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${PRAVELON_BACKENDS_DIR})
add_library(pravelon_backend_programs STATIC platform/linux_program/backend_programs.cpp)
target_compile_definitions(pravelon_backend_programs PRIVATE
  PRAVELON_BACKENDS_FROM_BIN="${PRAVELON_BACKENDS_FROM_BIN}/")
target_link_libraries(pravelon_backend_programs PUBLIC pravelon_backend_order)

# Nothing is loaded for the choice: the program is whole in itself (a static PIE), so that the
# step before the back end costs next to nothing.
add_executable(pravelon platform/linux_program/launcher.cpp)
target_link_libraries(pravelon PRIVATE pravelon_backend_programs)
target_link_options(pravelon PRIVATE -static-libstdc++ -static-libgcc)

add_executable(pravelon-x11 platform/linux_program/x11_main.cpp)
target_link_libraries(pravelon-x11 PRIVATE pravelon_program pravelon_x11)

# The libraries of the X back end that the Wayland one has no use for are not loaded with it.
add_executable(pravelon-wayland platform/linux_program/wayland_main.cpp)
target_link_libraries(pravelon-wayland PRIVATE pravelon_program pravelon_wayland
                      pravelon_backend_programs)
target_link_options(pravelon-wayland PRIVATE -Wl,--as-needed)
add_dependencies(pravelon pravelon-x11 pravelon-wayland)

# Both back ends in one program: the choice as the launcher makes it, tried in-process.
add_library(pravelon_backend_choice STATIC platform/linux_program/backend_choice.cpp)
target_link_libraries(pravelon_backend_choice PUBLIC pravelon_backend_order pravelon_x11
                      pravelon_wayland)

# A failing start for the window tests: the error routine's message box, shown for real.
add_executable(pravelon_errorbox tests/errorbox/errorbox_linux.cpp tests/errorbox/errorbox_scenario.cpp)
target_link_libraries(pravelon_errorbox PRIVATE pravelon_program pravelon_backend_choice)
