# What both Linux back ends share: the run loop, the services of the run-time, the AT-SPI bridge.
# Then the two back ends (platform/x11, platform/wayland) and the program above them
# (platform/linux_program).
find_package(PkgConfig REQUIRED)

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
  platform/linux/desktop_portal.cpp
  platform/linux/linux_services.cpp
  platform/linux/linux_system.cpp
  platform/linux/said_once.cpp)
# Nothing of X: the bridge's display is told through AtspiDisplay (x11/x11_atspi_display.h).
target_link_libraries(pravelon_linux PUBLIC pravelon_platform pravelon_run_loop ${CMAKE_DL_LIBS})
# sd-bus's header only: libsystemd is loaded at run time, when an accessibility bus is there.
find_path(PRAVELON_SD_BUS_INCLUDE systemd/sd-bus.h REQUIRED)
target_include_directories(pravelon_linux PRIVATE ${PRAVELON_SD_BUS_INCLUDE})

include(platform/x11/x11.cmake)
include(platform/wayland/wayland.cmake)
include(platform/linux_program/linux_program.cmake)
