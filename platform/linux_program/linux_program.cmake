# The Linux program: the back-end choice and main(), above the X and the Wayland back ends.
add_library(pravelon_backend_choice STATIC platform/linux_program/backend_choice.cpp)
target_link_libraries(pravelon_backend_choice PUBLIC pravelon_x11 pravelon_wayland)

# One program for both: Wayland where a compositor is there, X11 otherwise.
add_executable(pravelon platform/linux_program/main.cpp)
target_link_libraries(pravelon PRIVATE pravelon_program pravelon_backend_choice)

# A failing start for the window tests: the error routine's message box, shown for real.
add_executable(pravelon_errorbox tests/errorbox/errorbox_linux.cpp tests/errorbox/errorbox_scenario.cpp)
target_link_libraries(pravelon_errorbox PRIVATE pravelon_program pravelon_backend_choice)
