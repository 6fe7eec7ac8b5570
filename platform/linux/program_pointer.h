// The pointer over the program's windows: the busy (watch) pointer while the program works,
// else the one the window's parent shows.
//
// The busy pointer is made the first time a window shows it. While the program works it is the
// first picture of the theme's pointer (one image, of the size the display asks for), which is
// all of an animated pointer that can show in the moments the program works; the theme's whole
// pointer, every picture of it, is made once the program waits with the busy pointer showing.
#pragma once

#include <cstdint>

#include <X11/Xlib.h>

namespace platform::linux_backend {

class ProgramPointer {
  public:
    void open(Display* display);
    void close();

    void set(std::int16_t code) { code_ = code; }
    // Gives the window the pointer last set, and sends it to the server.
    void showOn(Window window);
    // The same, before the program waits for the user or the server: a busy pointer moves.
    void showWhileWaitingOn(Window window);

  private:
    void makeBusy(bool whole);

    Display* display_ = nullptr;
    Cursor busy_ = 0;
    bool busyWhole_ = false;
    std::int16_t code_ = 0;
};

} // namespace platform::linux_backend
