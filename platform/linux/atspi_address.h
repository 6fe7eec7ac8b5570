// Which D-Bus addresses the accessibility bridge connects to. An accessibility bus listens on a
// local socket; an address of any other kind (unixexec: runs a program, tcp: reaches another
// machine) is refused, since anyone who can set the root window's property, or take
// org.a11y.Bus on the session bus, chooses the address.
#pragma once

#include <string>
#include <string_view>

namespace platform::linux_backend::atspi {

// Empty when every transport of the address (they are separated by ';') is `unix:` with a
// `path=` or an `abstract=` key; else the reason (in the user's words), told on one line.
std::string refusedBusAddress(std::string_view address);

// Whether the session bus named by this address (DBUS_SESSION_BUS_ADDRESS) may be there: a
// `unix:path=` socket that exists, an `abstract=` one that is listening, or a kind that cannot
// be looked at without connecting.
bool sessionBusListening(std::string_view address);
// The same for the session bus of this program's environment: the one DBUS_SESSION_BUS_ADDRESS
// names, else $XDG_RUNTIME_DIR/bus where it exists.
bool sessionBusMayBeThere();

} // namespace platform::linux_backend::atspi
