// What a system must give the run-time. Three back ends implement it, and a scripted double for
// the tests (platform/testing/scripted_backend.h). The program never calls a back end directly:
// it goes through the operations of runtime.h, which is all its modules include.
//
//   Win32 (platform/windows/windows_backend.h): user32, gdi32, kernel32 and oleaut32; the box
//     is the system's own MessageBoxW; screen readers get an IAccessible (WM_GETOBJECT).
//   X11 (platform/x11/x11_backend.h): Xlib and Xft; the box is a window of the program's own,
//     drawn by the same renderer; screen readers through AT-SPI2 (platform/linux), extents in
//     screen coordinates; the bell is XBell; DPI and high contrast follow XSETTINGS.
//   Wayland (platform/wayland/wayland_backend.h): xdg-shell, libdecor where the compositor
//     draws no frame, the box a second toplevel with the main window as its parent. What it
//     does not do: the bell is silent (no protocol offered to a client rings one); no
//     xdg-dialog (the box is modal by the program's own hold, not by the compositor); no
//     window position (the compositor places both windows, the box too); AT-SPI2
//     extents are in window coordinates, screen ones being unknown to a client; no desktop
//     setting for high contrast is read yet (only PRAVELON_HIGH_CONTRAST=1).
//
// Where the three behave alike, they do because the behaviour is written once: the window's
// in platform/window/window_core.h (activation and the first showing, the hold while a box is
// up, Escape, close requests, what screen readers are told), the drawing in platform/drawing.
//
// Errors. An operation that fails raises a run-time error (a RuntimeError carrying its number,
// runtime_error.h) into the caller's step, where the program's error routine takes it like any
// other. Each operation below says which numbers it raises on each system; one that says
// nothing never raises. Where the systems differ, the comment says so.
//
// Handlers. The back end runs the program's handlers (the form's onActivate and onClick) from
// its event loop through runEntryPoint, which reports an error that escapes them and ends the
// program. The close button of the frame runs no handler: the window goes and the loop ends.
//
// Lifetimes. The back end keeps a reference to the FormDescription given to loadForm, and reads
// it (controls, captions, handlers) until terminate: that form must outlive the back end's use
// of it, as the program's static tables do. Only the first loadForm builds a window; runtime.h
// calls it again only when formLoaded() is false.
#pragma once

#ifdef PRAVELON_PROGRAM_MODULE
#error "the program's modules use runtime.h, never the back end"
#endif

#include "platform/form.h"
#include "platform/runtime/date.h"
#include "platform/runtime/error_state.h"
#include "platform/runtime/exit_status.h"
#include "platform/runtime/text.h"

#include <cstdint>
#include <string>

namespace platform {

class Backend {
  public:
    virtual ~Backend() = default;

    virtual void beep() = 0;
    // Modal: shows the box (one OK button; the style's icon part chooses the sign, the stop
    // sign for 16, the exclamation sign for the others) and returns when the user has closed
    // it. It runs a nested event loop meanwhile: the main window keeps painting, but its input
    // is held, its close button does nothing and no handler of the program runs. As the box
    // closes the main window becomes active again and its activation handler runs (inside
    // messageBox, or from the event loop once the focus is back): an activation handler that
    // shows a box is so entered again. A box shown from within a box's loop nests in it.
    // Escape, Enter, Space, the OK button and closing the box's frame all close it.
    // Win32: raises 7 (out of memory) when the system cannot show the box.
    // X, Wayland: never raise: without a display or compositor, or when the box cannot be made
    // (no font, the server refused its window), they write the title and text to standard
    // error instead.
    virtual void messageBox(const Text& text, std::int32_t style, const Text& title) = 0;
    // A pointer code of the program's (0 the default, 11 busy); an unknown one shows the
    // default.
    virtual void setPointer(std::int16_t code) = 0;
    // The folder of the running executable, without a closing separator.
    // Win32: raises 5 (invalid call) when the system does not give the path.
    // X, Wayland: raise 76 (path not found) when /proc/self/exe cannot be read.
    virtual Text executableFolder() = 0;
    virtual Date today() = 0;

    // The user's regional short date. Both raise 6 (overflow) for a date out of range; Win32
    // also 7 when oleaut32 runs out of memory.
    virtual Text dateToText(Date date) = 0;
    // Both raise 13 (type mismatch) for a text that is no date; Win32 also 6 and 7 as oleaut32
    // reports them.
    virtual Date dateFromText(const Text& text) = 0;

    // The system's query of its Windows directory in the ANSI code page: writes the directory
    // and a NUL into the buffer and returns its length, or returns 0 on failure.
    // Win32: at the first call, raises 48 (library load failed) when kernel32 is not in the
    // process and 453 (entry point not found) when it has no GetWindowsDirectoryA.
    // X, Wayland: there is none; always return 0.
    virtual std::uint32_t windowsDirectoryA(char* buffer, std::uint32_t size) = 0;
    // The ANSI code page. Win32: CP_ACP, raises 5 for a text the system cannot convert. The
    // default (X, Wayland, the double): Windows-1252, never raises.
    virtual std::string toAnsi(const Text& text) { return toWindows1252(text); }
    virtual Text fromAnsi(const std::string& bytes) { return fromWindows1252(bytes); }

    // The main window: load builds it hidden; show makes it visible and active.
    // loadForm raises 481 (invalid picture) for a picture of the form that does not decode,
    // before any window exists, and 7 when the window cannot be made (on X and Wayland also when
    // no font at all can be opened).
    virtual void loadForm(const FormDescription& form) = 0;
    virtual bool formLoaded() const = 0;
    // Shows the window and activates it (on X and Wayland it waits, a bounded time, until the
    // window shows). The first showing is the window's first activation on every system,
    // whether or not the desktop activates it: the activation handler runs then (Win32 and X:
    // within showForm; Wayland: from the event loop), unless a box is up, and again at every
    // later activation.
    virtual void showForm() = 0;
    // Paints the window again now.
    virtual void repaintForm() = 0;
    // Raises 91 (object not set) for a control the form does not have (runtime.h checks this
    // first) and, on X and Wayland, when no window was loaded.
    virtual void setCaption(TextView control, const Text& caption) = 0;
    virtual bool anyWindowOpen() const = 0;
    // Runs the events until no window of the program is open. When the events can no longer be
    // read the program ends with ExitStatus::EndedByError (Win32: the queue fails; X, Wayland:
    // the connection to the display or the compositor is lost).
    virtual void runEventLoop() = 0;

    // Destroys the windows and exits the process (the test double throws ProgramEnded).
    [[noreturn]] virtual void terminate(ExitStatus status) = 0;
    // Tells the user of an error that no handler took, through messageBox (and raising as it
    // does); terminate follows.
    virtual void reportUnhandledError(const ErrorInfo& error) = 0;
};

Backend& backend();
// The back end in use, or null before one is installed.
Backend* installedBackend();
void installBackend(Backend* backend);

} // namespace platform
