# The one version number, project(VERSION), and every file that carries it.
#
# PRAVELON_VERSION is how the program and its packages spell it: the minor number in two
# digits and the patch level only when there is one (1.0.0 is 1.00, 1.2.3 is 1.02.3).
# PRAVELON_RELEASE_DATE is the day of the newest entry of debian/changelog, whose version must
# be the same (tests/package checks it). The version block of Pravelon.exe
# (resources/pravelon.rc) keeps the numbers the program's description gives it.

set(PRAVELON_VERSION ${PROJECT_VERSION_MAJOR}.)
if(PROJECT_VERSION_MINOR LESS 10)
  string(APPEND PRAVELON_VERSION 0)
endif()
string(APPEND PRAVELON_VERSION ${PROJECT_VERSION_MINOR})
if(PROJECT_VERSION_PATCH GREATER 0)
  string(APPEND PRAVELON_VERSION .${PROJECT_VERSION_PATCH})
endif()

pravelon_changelog_time(${PROJECT_SOURCE_DIR}/debian/changelog release_time)
if(release_time STREQUAL "")
  set(release_time ${PRAVELON_SOURCE_DATE_EPOCH})
endif()
# string(TIMESTAMP) writes the time SOURCE_DATE_EPOCH gives, when it is set.
set(epoch_before "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${release_time})
string(TIMESTAMP PRAVELON_RELEASE_DATE "%Y-%m-%d" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${epoch_before}")

# What the program's modules and the back ends report as their version.
add_compile_definitions(PRAVELON_VERSION="${PRAVELON_VERSION}")

set(PRAVELON_VERSIONED_DIR ${CMAKE_BINARY_DIR}/versioned)
foreach(file packaging/linux/pravelon.1 packaging/linux/it.kov.Pravelon.metainfo.xml
             packaging/windows/LEGGIMI-README.txt)
  get_filename_component(name ${file} NAME)
  configure_file(${PROJECT_SOURCE_DIR}/${file}.in ${PRAVELON_VERSIONED_DIR}/${name} @ONLY)
endforeach()
# Beside the split icon, where pravelon.rc finds it.
configure_file(${PROJECT_SOURCE_DIR}/resources/pravelon.manifest.in
               ${CMAKE_BINARY_DIR}/resources/pravelon.manifest @ONLY)
