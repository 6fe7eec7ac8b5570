// The seat's pointer and keyboard, each event handed to the window whose surface it is for,
// in that window's buffer pixels; and the pointer's picture over the program's windows.
#pragma once

#include "platform/linux/atspi_bridge.h"
#include "platform/wayland/keyboard.h"
#include "platform/wayland/pointer_pictures.h"
#include "platform/wayland/wayland_connection.h"

#include <cstdint>
#include <functional>
#include <map>

struct wl_seat;
struct wl_pointer;
struct wl_keyboard;
struct wl_surface;

namespace platform::wayland_backend {

// What a window does with the seat's input. Points are in the window's buffer pixels.
class InputTarget {
  public:
    virtual ~InputTarget() = default;
    virtual void pointerPressed(int x, int y) = 0; // the primary button
    virtual void pointerMoved(int x, int y) = 0;
    virtual void pointerReleased(int x, int y) = 0;
    virtual void keyPressed(std::uint32_t symbol, bool alt) = 0;
    virtual void keyReleased(std::uint32_t symbol) = 0;
    // The keyboard went to another surface: keys held here are let go.
    virtual void keyboardLeft() = 0;
    // The number screen readers know the window by.
    virtual linux_backend::AccessibleWindowId spokenId() const = 0;
};

class Seat {
  public:
    explicit Seat(WaylandConnection& connection);
    ~Seat();
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;

    // Input on `surface` goes to `target`, its points multiplied by `scale` (buffer pixels a
    // surface unit, fractional with a viewport), until removed. Over a surface that is not
    // `busyShows` (a box, which waits for the user) the pointer is the default one always.
    void add(wl_surface* surface, InputTarget* target, double scale, bool busyShows);
    void remove(wl_surface* surface);

    // The program's pointer code (11 busy, else the default): the theme's watch or left_ptr.
    void setPointer(std::int16_t code);

    // wl_seat, wl_pointer and wl_keyboard events.
    void capabilities(std::uint32_t which);
    void pointerEntered(std::uint32_t serial, wl_surface* surface, double x, double y);
    void pointerLeft(wl_surface* surface);
    void pointerMoved(double x, double y);
    void pointerButton(std::uint32_t button, bool pressed);
    void keymap(int fd, std::uint32_t size);
    void keyboardEntered(wl_surface* surface);
    void keyboardLeft(wl_surface* surface);
    void key(std::uint32_t key, bool pressed, std::uint32_t time);
    // Each key is offered to `hold` first (the screen reader's registry, atspi_bridge.h); one
    // it holds comes back, if it lets it pass, through deliverHeld.
    void holdKeysWith(std::function<bool(const linux_backend::AccessibleKey&)> hold) {
        holdKey_ = std::move(hold);
    }
    void deliverHeld(const linux_backend::AccessibleKey& key);
    void modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                   std::uint32_t group);

  private:
    struct Entry {
        InputTarget* target = nullptr;
        double scale = 1;
        bool busyShows = true;
    };
    Entry* entryOf(wl_surface* surface);
    void showPointer();
    static void deliver(InputTarget& target, const linux_backend::AccessibleKey& key);

    WaylandConnection& wayland_;
    wl_seat* seat_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    Keyboard keys_;
    std::function<bool(const linux_backend::AccessibleKey&)> holdKey_;
    std::map<wl_surface*, Entry> targets_;
    wl_surface* pointerSurface_ = nullptr;
    wl_surface* keyboardSurface_ = nullptr;
    std::uint32_t enterSerial_ = 0;
    int pointerX_ = 0; // in the pointer surface's buffer pixels
    int pointerY_ = 0;

    std::int16_t pointerCode_ = 0;
    PointerPictures pictures_;
    wl_surface* cursor_ = nullptr;
};

} // namespace platform::wayland_backend
