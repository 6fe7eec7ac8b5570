# The packages, made from a build with the same bytes each time (cmake/Reproducible.cmake):
#   Linux:   `cmake --build --preset linux --target deb`   -> pravelon_<version>_<arch>.deb
#   Windows: `cmake --build --preset windows --target zip` -> Pravelon-<version>-win64.zip
# The .deb is made with the Debian tools (dpkg-shlibdeps, dpkg-deb) from the tree that
# `cmake --install` lays out; the zip holds Pravelon.exe, the licence and a read-me.

set(PRAVELON_PACKAGE_VERSION ${PRAVELON_VERSION})

if(WIN32)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(PRAVELON_ZIP ${CMAKE_BINARY_DIR}/Pravelon-${PRAVELON_PACKAGE_VERSION}-win64.zip)
  set(readme ${PRAVELON_VERSIONED_DIR}/LEGGIMI-README.txt)
  add_custom_command(
    OUTPUT ${PRAVELON_ZIP}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/packaging/windows/make-zip.py
            ${PRAVELON_ZIP} ${PRAVELON_SOURCE_DATE_EPOCH} Pravelon.exe=$<TARGET_FILE:Pravelon>
            --text LICENSE.txt=${PROJECT_SOURCE_DIR}/LICENSE LEGGIMI-README.txt=${readme}
    DEPENDS Pravelon ${PROJECT_SOURCE_DIR}/packaging/windows/make-zip.py
            ${PROJECT_SOURCE_DIR}/LICENSE ${readme}
    COMMENT "Packing ${PRAVELON_ZIP}"
    VERBATIM)
  add_custom_target(zip DEPENDS ${PRAVELON_ZIP})
  return()
endif()

# A package of a build with the sanitizers would be of no use to anyone.
find_program(PRAVELON_DPKG dpkg)
if(PRAVELON_SANITIZE OR NOT PRAVELON_DPKG)
  return()
endif()
execute_process(COMMAND ${PRAVELON_DPKG} --print-architecture OUTPUT_VARIABLE arch
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(PRAVELON_DEB_NAME pravelon_${PRAVELON_PACKAGE_VERSION}_${arch}.deb)
set(PRAVELON_DEB ${CMAKE_BINARY_DIR}/${PRAVELON_DEB_NAME})
set(packaging ${PROJECT_SOURCE_DIR}/packaging/linux)
file(GLOB theme_icons ${PROJECT_SOURCE_DIR}/resources/icon-theme/*.png)
add_custom_command(
  OUTPUT ${PRAVELON_DEB}
  COMMAND ${packaging}/build-deb.sh ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${PRAVELON_DEB}
          ${PRAVELON_SOURCE_DATE_EPOCH}
  DEPENDS pravelon pravelon_compressed_docs ${packaging}/build-deb.sh
          ${packaging}/${PRAVELON_APP_ID}.desktop ${PRAVELON_VERSIONED_DIR}/${PRAVELON_APP_ID}.metainfo.xml
          ${PROJECT_SOURCE_DIR}/debian/control ${PROJECT_SOURCE_DIR}/debian/changelog
          ${PROJECT_SOURCE_DIR}/debian/copyright ${PROJECT_SOURCE_DIR}/README.md ${theme_icons}
          ${CMAKE_BINARY_DIR}/pravelon.1.gz ${CMAKE_BINARY_DIR}/changelog.gz
  COMMENT "Packing ${PRAVELON_DEB}"
  VERBATIM)
add_custom_target(deb DEPENDS ${PRAVELON_DEB})
