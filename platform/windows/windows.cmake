# The Windows build: the Win32 back end and Pravelon.exe (included by the top CMakeLists.txt
# when WIN32).
enable_language(RC)

set(PRAVELON_WINDOWS_DEFINITIONS UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)

# The system services alone (no window); the Windows unit tests use them directly.
add_library(pravelon_windows_system STATIC platform/windows/date_conversions.cpp platform/windows/system_calls.cpp)
target_link_libraries(pravelon_windows_system PUBLIC pravelon_platform oleaut32)
target_compile_definitions(pravelon_windows_system PUBLIC ${PRAVELON_WINDOWS_DEFINITIONS})

# The back end: the window, its GDI canvas and fonts, the pointer, the message box, the end.
add_library(pravelon_windows STATIC
  platform/windows/accessible.cpp
  platform/windows/dpi.cpp
  platform/windows/fonts.cpp
  platform/windows/gdi_canvas.cpp
  platform/windows/main_window.cpp
  platform/windows/main_window_accessibility.cpp
  platform/windows/main_window_button.cpp
  platform/windows/main_window_frame.cpp
  platform/windows/main_window_paint.cpp
  platform/windows/main_window_procedure.cpp
  platform/windows/main_window_settings.cpp
  platform/windows/message_box.cpp
  platform/windows/pointer.cpp
  platform/windows/system_colours.cpp
  platform/windows/windows_backend.cpp
  platform/windows/work_area.cpp)
target_link_libraries(pravelon_windows PUBLIC pravelon_windows_system pravelon_platform user32 gdi32 kernel32)

# The program's icon as icon group 1 with icons numbered 30001 (48x48) and 30002 (32x32).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(PRAVELON_ICON_RESOURCES ${CMAKE_BINARY_DIR}/resources)
set(PRAVELON_ICON_FILES ${PRAVELON_ICON_RESOURCES}/icons.rc ${PRAVELON_ICON_RESOURCES}/group.bin
                        ${PRAVELON_ICON_RESOURCES}/30001.bin ${PRAVELON_ICON_RESOURCES}/30002.bin)
add_custom_command(
  OUTPUT ${PRAVELON_ICON_FILES}
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/resources/split_icon.py
          ${PROJECT_SOURCE_DIR}/resources/pravelon.ico ${PRAVELON_ICON_RESOURCES} 1 48=30001 32=30002
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/split_icon.py ${PROJECT_SOURCE_DIR}/resources/pravelon.ico
  COMMENT "Splitting pravelon.ico into icon group 1")
# Every executable built from pravelon.rc, in any folder, waits for the split icon: a custom
# command's outputs are known only in its own folder, a target's everywhere.
add_custom_target(pravelon_icon_resources DEPENDS ${PRAVELON_ICON_FILES})
set(PRAVELON_RC_DEPENDS ${PRAVELON_ICON_FILES} ${CMAKE_BINARY_DIR}/resources/pravelon.manifest)
set_source_files_properties(resources/pravelon.rc PROPERTIES OBJECT_DEPENDS "${PRAVELON_RC_DEPENDS}")

# Pravelon.exe: 64-bit, GUI subsystem, Unicode entry point, no DLL beyond the system's.
add_executable(Pravelon WIN32 platform/windows/wwinmain.cpp resources/pravelon.rc)
target_include_directories(Pravelon PRIVATE ${PRAVELON_ICON_RESOURCES} ${PROJECT_SOURCE_DIR}/resources)
target_link_libraries(Pravelon PRIVATE pravelon_program pravelon_windows)
target_link_options(Pravelon PRIVATE -municode -mwindows -s)
set_target_properties(Pravelon PROPERTIES OUTPUT_NAME Pravelon RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_dependencies(Pravelon pravelon_icon_resources)
