// Pravelon.exe: the Win32 back end runs the program.
#include "platform/runtime/runtime.h"
#include "platform/windows/windows_backend.h"
#include "startup/MainPravel.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    static platform::windows::WindowsBackend backend(instance);
    platform::runProgram(Main);
}
