# Fails when the program built on the Wayland back end alone (wayland_alone.cpp) needs a library
# of X of its own: libX11, libXft, libXrender, libXrandr, libXinerama or libxcb. libXcursor,
# which reads the pointer's theme, is the one allowed (it needs libX11 itself).
#   cmake -DREADELF=... -DPROGRAM=... -P wayland_links_no_xlib.cmake
execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf -d ${PROGRAM} failed (${status})")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]]+\\]" needed "${dynamic}")
set(refused)
foreach(line IN LISTS needed)
  string(REGEX REPLACE ".*\\[([^]]+)\\].*" "\\1" library "${line}")
  if(library MATCHES "^lib(X11|Xft|Xrender|Xrandr|Xinerama|xcb)[.-]")
    list(APPEND refused ${library})
  endif()
endforeach()
if(refused)
  message(FATAL_ERROR "the Wayland back end alone needs ${refused}:\n${dynamic}")
endif()
message(STATUS "needed: ${needed}")
