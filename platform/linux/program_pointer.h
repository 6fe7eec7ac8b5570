// The pointer over the program's windows: the busy (watch) pointer while the program works,
// else the one the window's parent shows.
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
    void showOn(Window window) const;

  private:
    Display* display_ = nullptr;
    Cursor busy_ = 0;
    std::int16_t code_ = 0;
};

} // namespace platform::linux_backend
