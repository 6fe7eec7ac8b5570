# The Wayland back end (libwayland-client, xdg-shell, xkbcommon, libdecor where the compositor
# draws no frame; the pointer's pictures read by libXcursor), linked into the one `pravelon`
# beside the X back end (platform/linux_program).
enable_language(C) # the protocols' generated glue
pkg_check_modules(PRAVELON_WAYLAND REQUIRED IMPORTED_TARGET
  wayland-client xkbcommon libdecor-0)
# libXcursor only reads the cursor theme's files; it links libX11 itself, nothing of ours does.
pkg_check_modules(PRAVELON_XCURSOR REQUIRED IMPORTED_TARGET xcursor)
pkg_get_variable(PRAVELON_WAYLAND_PROTOCOLS wayland-protocols pkgdatadir)
pkg_get_variable(PRAVELON_WAYLAND_SCANNER wayland-scanner wayland_scanner)
if(NOT PRAVELON_WAYLAND_PROTOCOLS OR NOT PRAVELON_WAYLAND_SCANNER)
  message(FATAL_ERROR "wayland-protocols and wayland-scanner (libwayland-dev) are needed")
endif()

# Each protocol's client header and glue code, generated at build time from Debian's files.
set(PRAVELON_PROTOCOL_DIR ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
set(PRAVELON_PROTOCOL_SOURCES)
function(pravelon_wayland_protocol name xml)
  set(header ${PRAVELON_PROTOCOL_DIR}/${name}-client-protocol.h)
  set(code ${PRAVELON_PROTOCOL_DIR}/${name}-protocol.c)
  add_custom_command(OUTPUT ${header} ${code}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PRAVELON_PROTOCOL_DIR}
    COMMAND ${PRAVELON_WAYLAND_SCANNER} client-header ${xml} ${header}
    COMMAND ${PRAVELON_WAYLAND_SCANNER} private-code ${xml} ${code}
    DEPENDS ${xml} VERBATIM)
  list(APPEND PRAVELON_PROTOCOL_SOURCES ${header} ${code})
  set(PRAVELON_PROTOCOL_SOURCES ${PRAVELON_PROTOCOL_SOURCES} PARENT_SCOPE)
endfunction()
pravelon_wayland_protocol(xdg-shell ${PRAVELON_WAYLAND_PROTOCOLS}/stable/xdg-shell/xdg-shell.xml)
pravelon_wayland_protocol(xdg-decoration
  ${PRAVELON_WAYLAND_PROTOCOLS}/unstable/xdg-decoration/xdg-decoration-unstable-v1.xml)
pravelon_wayland_protocol(viewporter ${PRAVELON_WAYLAND_PROTOCOLS}/stable/viewporter/viewporter.xml)
pravelon_wayland_protocol(fractional-scale
  ${PRAVELON_WAYLAND_PROTOCOLS}/staging/fractional-scale/fractional-scale-v1.xml)
pravelon_wayland_protocol(gtk-shell ${PROJECT_SOURCE_DIR}/platform/wayland/protocols/gtk-shell.xml)

# A library of the protocols generated since PRAVELON_PROTOCOL_SOURCES was last emptied: their
# C glue, compiled as C without the project's C++ warnings, and their headers for its users.
function(pravelon_wayland_protocol_library target)
  add_library(${target} STATIC ${PRAVELON_PROTOCOL_SOURCES})
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE C)
  target_compile_options(${target} PRIVATE -w)
  target_include_directories(${target} SYSTEM PUBLIC ${PRAVELON_PROTOCOL_DIR})
  target_link_libraries(${target} PUBLIC PkgConfig::PRAVELON_WAYLAND)
endfunction()
pravelon_wayland_protocol_library(pravelon_wayland_protocols)

add_library(pravelon_wayland STATIC
  platform/wayland/form_surface.cpp
  platform/wayland/gtk_shell.cpp
  platform/wayland/keyboard.cpp
  platform/wayland/libdecor_toplevel.cpp
  platform/wayland/main_window.cpp
  platform/wayland/message_box_window.cpp
  platform/wayland/pointer_pictures.cpp
  platform/wayland/seat.cpp
  platform/wayland/shm_buffer.cpp
  platform/wayland/toplevel.cpp
  platform/wayland/wayland_backend.cpp
  platform/wayland/wayland_connection.cpp
  platform/wayland/wayland_events.cpp)
target_link_libraries(pravelon_wayland PUBLIC pravelon_linux pravelon_wayland_canvas
                                              pravelon_wayland_protocols PkgConfig::PRAVELON_XCURSOR)
