# Font matching and face metrics through fontconfig and FreeType, shared by the Linux back ends
# (X11 and Wayland), so that both open the same faces and measure text alike.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PRAVELON_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig freetype2)

add_library(pravelon_fontconfig STATIC
  ${CMAKE_CURRENT_LIST_DIR}/face_metrics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_pattern.cpp)
target_link_libraries(pravelon_fontconfig PUBLIC pravelon_drawing PkgConfig::PRAVELON_FONTCONFIG)
target_sources(pravelon_fontconfig PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/font_dependencies.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_preparation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_resolver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/full_configuration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resolved_fonts_file.cpp)
