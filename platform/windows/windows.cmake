# The Windows build: the Win32 back end and Pravelon.exe (included by the top CMakeLists.txt
# when WIN32).

# The system services alone (no window); the Windows unit tests use them directly.
add_library(pravelon_windows_system STATIC platform/windows/system_calls.cpp)
target_link_libraries(pravelon_windows_system PUBLIC pravelon_platform oleaut32)
target_compile_definitions(pravelon_windows_system PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                                                          _WIN32_WINNT=0x0A00 WINVER=0x0A00)
