#include "platform/wayland/message_box_window.h"

namespace platform::wayland_backend {

namespace {

constexpr int WidestBoxWithoutScreen = 1200;

} // namespace

MessageBoxWindow::MessageBoxWindow(WaylandConnection& connection, Seat& seat,
                                   PictureCache& pictures, FreeTypeFonts& fonts,
                                   linux_backend::AtspiBridge& accessibility, const Text& text,
                                   std::int32_t style, const Text& title, int dpi, int scale,
                                   Toplevel* owner) {
    const int screen = connection.screenWidth();
    const int widest = screen > 0 ? screen * 9 / 10 : WidestBoxWithoutScreen;
    measureText(fonts, [&](Canvas& measure) {
        layout_ = std::make_unique<MessageBoxForm>(measure, text, title, dpi, widest, style);
    });
    surface_ = std::make_unique<FormSurface>(
        connection, seat, pictures, fonts, accessibility, layout_->form(), dpi, scale,
        FormSurfaceSettings{title, WindowSettings{true, false, false}, owner, false},
        static_cast<WindowCore::Owner&>(*this));
}

} // namespace platform::wayland_backend
