# `cmake --install` on Linux: the program and what a desktop needs to show and describe it, by
# the freedesktop and Debian conventions.
#
#   bin/pravelon                                  the launcher, which starts one of:
#   libexec/pravelon/{pravelon-x11,pravelon-wayland}
#   share/applications/it.kov.Pravelon.desktop
#   share/icons/hicolor/<n>x<n>/apps/it.kov.Pravelon.png        (32, 48, 128, 256)
#   share/metainfo/it.kov.Pravelon.metainfo.xml
#   share/man/man1/pravelon.1.gz
#   share/doc/pravelon/{copyright,changelog.gz,README.md}

if(WIN32)
  return()
endif()

include(GNUInstallDirs)

set(PRAVELON_APP_ID it.kov.Pravelon)
set(PRAVELON_THEME_ICON_SIZES 32 48 128 256)
set(packaging ${PROJECT_SOURCE_DIR}/packaging/linux)
set(PRAVELON_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/pravelon)
# The changelog and the copyright are the Debian source package's own.
set(debian ${PROJECT_SOURCE_DIR}/debian)

# The manual page and the changelog compressed as Debian has them: gzip -9, no name nor time.
set(compressed)
foreach(file ${PRAVELON_VERSIONED_DIR}/pravelon.1 ${debian}/changelog)
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz
                     COMMAND sh -c "gzip -9 -n -c \"$0\" > \"$1\"" ${file}
                             ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz
                     DEPENDS ${file}
                     COMMENT "Compressing ${name}"
                     VERBATIM)
  list(APPEND compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_target(pravelon_compressed_docs ALL DEPENDS ${compressed})

install(TARGETS pravelon RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS pravelon-x11 pravelon-wayland RUNTIME DESTINATION ${PRAVELON_BACKENDS_DIR})
# The desktop entry starts the program by the path it is installed at, so that a menu finds it
# whatever the prefix (~/.local/bin, for one, is often not on PATH). The prefix is known only
# when installing (cmake --install --prefix), so the entry is written then.
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/install-desktop-entry.cmake @ONLY CONTENT [[
file(READ "@packaging@/@PRAVELON_APP_ID@.desktop" entry)
string(REPLACE "
Exec=pravelon
" "
Exec=${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_BINDIR@/pravelon
"
       entry "${entry}")
file(WRITE "@CMAKE_CURRENT_BINARY_DIR@/desktop-entry/@PRAVELON_APP_ID@.desktop" "${entry}")
file(INSTALL "@CMAKE_CURRENT_BINARY_DIR@/desktop-entry/@PRAVELON_APP_ID@.desktop"
     DESTINATION "${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_DATADIR@/applications")
]])
install(SCRIPT ${CMAKE_CURRENT_BINARY_DIR}/install-desktop-entry.cmake)
foreach(size IN LISTS PRAVELON_THEME_ICON_SIZES)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icon-theme/pravelon-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${PRAVELON_APP_ID}.png)
endforeach()
install(FILES ${PRAVELON_VERSIONED_DIR}/${PRAVELON_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/pravelon.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${debian}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
              ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${PRAVELON_INSTALL_DOCDIR})
