# The Linux back end (Xlib + Xft) and the programs built on it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PRAVELON_X11 REQUIRED IMPORTED_TARGET x11 xcursor xft xrender xrandr xinerama fontconfig freetype2)

# The one run loop of the Linux back ends (run_loop.h): X11 and Wayland alike link it.
add_library(pravelon_run_loop STATIC platform/linux/run_loop.cpp)
target_include_directories(pravelon_run_loop PUBLIC ${PROJECT_SOURCE_DIR})

add_library(pravelon_linux STATIC
  platform/linux/atspi_address.cpp
  platform/linux/atspi_answers.cpp
  platform/linux/atspi_bridge.cpp
  platform/linux/atspi_events.cpp
  platform/linux/atspi_interface_xml.cpp
  platform/linux/atspi_keys.cpp
  platform/linux/atspi_objects.cpp
  platform/linux/drawing.cpp
  platform/linux/form_window.cpp
  platform/linux/linux_services.cpp
  platform/linux/linux_system.cpp
  platform/linux/main_window.cpp
  platform/linux/message_box_window.cpp
  platform/linux/program_pointer.cpp
  platform/linux/window_fitting.cpp
  platform/linux/window_properties.cpp
  platform/linux/work_area.cpp
  platform/linux/x11_backend.cpp
  platform/linux/x11_connection.cpp
  platform/linux/x11_events.cpp
  platform/linux/xft_canvas.cpp
  platform/linux/xft_fonts.cpp
  platform/linux/xsettings.cpp
  platform/linux/xsettings_watch.cpp)
target_link_libraries(pravelon_linux PUBLIC pravelon_platform pravelon_fontconfig pravelon_run_loop
                                            PkgConfig::PRAVELON_X11)
# sd-bus's header only: libsystemd is loaded at run time, when an accessibility bus is there.
find_path(PRAVELON_SD_BUS_INCLUDE systemd/sd-bus.h REQUIRED)
target_include_directories(pravelon_linux PRIVATE ${PRAVELON_SD_BUS_INCLUDE})

include(platform/wayland/wayland.cmake)

# One program for both: Wayland where a compositor is there, X11 otherwise.
add_executable(pravelon platform/linux/main.cpp)
target_link_libraries(pravelon PRIVATE pravelon_program pravelon_linux pravelon_wayland)

# A failing start for the window tests: the error routine's message box, shown for real.
add_executable(pravelon_errorbox tests/errorbox/errorbox_linux.cpp tests/errorbox/errorbox_scenario.cpp)
target_link_libraries(pravelon_errorbox PRIVATE pravelon_program pravelon_linux pravelon_wayland)
