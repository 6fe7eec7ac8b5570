// The pointer over the program's windows: the busy (watch) pointer while the program works,
// else the one the window's parent shows.
//
// The busy pointer is made when a window first shows it. While the program works between two
// waits, the window shows the first picture of the theme's watch, one image of the size the
// display asks for: an animated pointer shows no more than that in so short a time. Before the
// program waits with the busy pointer showing (a message box, the event loop), the theme's whole
// watch, every picture of it, takes its place.
#pragma once

#include <cstdint>

#include <X11/Xlib.h>

namespace platform::x11_backend {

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

} // namespace platform::x11_backend
