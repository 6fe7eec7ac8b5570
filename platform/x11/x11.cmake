# The X back end: Xlib, Xft, XRandR, Xinerama, XSETTINGS.
add_library(pravelon_x11 STATIC
  platform/x11/drawing.cpp
  platform/x11/form_window.cpp
  platform/x11/main_window.cpp
  platform/x11/message_box_window.cpp
  platform/x11/own_windows.cpp
  platform/x11/program_pointer.cpp
  platform/x11/window_fitting.cpp
  platform/x11/window_manager_hints.cpp
  platform/x11/window_properties.cpp
  platform/x11/work_area.cpp
  platform/x11/x11_backend.cpp
  platform/x11/x11_connection.cpp
  platform/x11/x11_events.cpp
  platform/x11/xft_canvas.cpp
  platform/x11/xft_fonts.cpp
  platform/x11/xsettings.cpp
  platform/x11/xsettings_watch.cpp)
target_link_libraries(pravelon_x11 PUBLIC pravelon_linux pravelon_fontconfig PkgConfig::PRAVELON_X11)
