# The Wayland back end's canvas: pixman drawing into shared-memory buffers, with FreeType glyphs
# of the fonts fontconfig picks (platform/fontconfig/, shared with the X back end).
find_package(PkgConfig REQUIRED)
pkg_check_modules(PRAVELON_PIXMAN REQUIRED IMPORTED_TARGET pixman-1 freetype2 fontconfig)

add_library(pravelon_wayland_canvas STATIC
  ${CMAKE_CURRENT_LIST_DIR}/freetype_fonts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/glyph_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pixman_canvas.cpp)
target_link_libraries(pravelon_wayland_canvas PUBLIC pravelon_fontconfig PkgConfig::PRAVELON_PIXMAN)
