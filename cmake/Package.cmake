# The packages, made from a build with the same bytes each time (cmake/Reproducible.cmake):
#   Linux:   `cmake --build --preset linux --target deb`   -> pravelon_<version>_<arch>.deb
#   Windows: `cmake --build --preset windows --target zip` -> Pravelon-<version>-win64.zip
#            `cmake --build --preset windows --target msi` -> Pravelon-<version>-win64.msi
#            `cmake --build --preset windows --target sign` -> signed/ (both, signed)
# The .deb is made with the Debian tools (dpkg-shlibdeps, dpkg-gencontrol, dpkg-deb) from the
# tree that `cmake --install` lays out and the package's description in debian/control. The zip
# holds one folder with Pravelon.exe, the licence, a read-me and the third-party notices, and
# has its SHA-256 beside it.

set(PRAVELON_PACKAGE_VERSION ${PRAVELON_VERSION})

if(WIN32)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(PRAVELON_ZIP_FOLDER Pravelon-${PRAVELON_PACKAGE_VERSION}-win64)
  set(PRAVELON_ZIP ${CMAKE_BINARY_DIR}/${PRAVELON_ZIP_FOLDER}.zip)
  set(readme ${PRAVELON_VERSIONED_DIR}/LEGGIMI-README.txt)
  set(notices ${PROJECT_SOURCE_DIR}/packaging/windows/THIRD-PARTY-NOTICES.txt)
  # What the linker put into Pravelon.exe, which the notices must cover (tests/package).
  set(PRAVELON_LINK_MAP ${CMAKE_BINARY_DIR}/Pravelon.map)
  target_link_options(Pravelon PRIVATE -Wl,-Map=${PRAVELON_LINK_MAP})
  add_custom_command(
    OUTPUT ${PRAVELON_ZIP} ${PRAVELON_ZIP}.sha256
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/packaging/windows/make-zip.py
            ${PRAVELON_ZIP} ${PRAVELON_SOURCE_DATE_EPOCH} ${PRAVELON_ZIP_FOLDER}
            Pravelon.exe=$<TARGET_FILE:Pravelon>
            --text LICENSE.txt=${PROJECT_SOURCE_DIR}/LICENSE LEGGIMI-README.txt=${readme}
                   THIRD-PARTY-NOTICES.txt=${notices}
    DEPENDS Pravelon ${PROJECT_SOURCE_DIR}/packaging/windows/make-zip.py
            ${PROJECT_SOURCE_DIR}/LICENSE ${readme} ${notices}
    COMMENT "Packing ${PRAVELON_ZIP}"
    VERBATIM)
  add_custom_target(zip DEPENDS ${PRAVELON_ZIP})

  # The Windows Installer package, for a roll-out to many PCs (packaging/windows/make-msi.py).
  set(PRAVELON_MSI ${CMAKE_BINARY_DIR}/${PRAVELON_ZIP_FOLDER}.msi)
  set(windows ${PROJECT_SOURCE_DIR}/packaging/windows)
  set(desktop_entry ${PROJECT_SOURCE_DIR}/packaging/linux/it.kov.Pravelon.desktop)
  set(icon ${PROJECT_SOURCE_DIR}/resources/pravelon.ico)
  add_custom_command(
    OUTPUT ${PRAVELON_MSI}
    COMMAND Python3::Interpreter ${windows}/make-msi.py ${PRAVELON_MSI}
            --epoch ${PRAVELON_SOURCE_DATE_EPOCH} --version ${PROJECT_VERSION}
            --display-version ${PRAVELON_PACKAGE_VERSION} --wxs ${windows}/pravelon.wxs
            --desktop-entry ${desktop_entry} --icon ${icon} --program $<TARGET_FILE:Pravelon>
            --text LICENSE.txt=${PROJECT_SOURCE_DIR}/LICENSE
            --text THIRD-PARTY-NOTICES.txt=${notices}
    DEPENDS Pravelon ${windows}/make-msi.py ${windows}/msi_summary.py ${windows}/pravelon.wxs
            ${desktop_entry} ${icon} ${PROJECT_SOURCE_DIR}/LICENSE ${notices}
    COMMENT "Packing ${PRAVELON_MSI}"
    VERBATIM)
  add_custom_target(msi DEPENDS ${PRAVELON_MSI})

  # The release manager's signing of both (packaging/windows/sign.sh), with the certificate and
  # key that PRAVELON_SIGNING_CERT and PRAVELON_SIGNING_KEY name: build/windows/signed/ gets
  # the signed Pravelon.exe and MSI and their detached signatures. Never part of `all`.
  add_custom_target(sign
    COMMAND ${windows}/sign.sh --out ${CMAKE_BINARY_DIR}/signed $<TARGET_FILE:Pravelon> ${PRAVELON_MSI}
    DEPENDS ${PRAVELON_MSI}
    COMMENT "Signing Pravelon.exe and ${PRAVELON_ZIP_FOLDER}.msi"
    VERBATIM)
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
  DEPENDS pravelon pravelon-x11 pravelon-wayland pravelon_compressed_docs ${packaging}/build-deb.sh
          ${packaging}/${PRAVELON_APP_ID}.desktop ${PRAVELON_VERSIONED_DIR}/${PRAVELON_APP_ID}.metainfo.xml
          ${PROJECT_SOURCE_DIR}/debian/control ${PROJECT_SOURCE_DIR}/debian/changelog
          ${PROJECT_SOURCE_DIR}/debian/copyright ${PROJECT_SOURCE_DIR}/README.md ${theme_icons}
          ${CMAKE_BINARY_DIR}/pravelon.1.gz ${CMAKE_BINARY_DIR}/changelog.gz
  COMMENT "Packing ${PRAVELON_DEB}"
  VERBATIM)
add_custom_target(deb DEPENDS ${PRAVELON_DEB})
