#include "platform/linux/atspi_address.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace platform::linux_backend::atspi {

namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t at = std::min(text.find(separator, from), text.size());
        parts.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    return parts;
}

// The value of `key` in a transport's `key=value,...` part, and whether it is there.
bool valueOf(std::string_view options, std::string_view key, std::string_view& value) {
    for (const std::string_view option : split(options, ',')) {
        const std::size_t equals = option.find('=');
        if (equals != std::string_view::npos && option.substr(0, equals) == key) {
            value = option.substr(equals + 1);
            return true;
        }
    }
    return false;
}

// A part of the address as it may stand in a line of text: anything unprintable a '?'.
std::string printable(std::string_view part) {
    std::string out(part.substr(0, 40));
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    return out;
}

} // namespace

std::string refusedBusAddress(std::string_view address) {
    bool any = false;
    for (const std::string_view transport : split(address, ';')) {
        if (transport.empty()) {
            continue;
        }
        any = true;
        const std::size_t colon = transport.find(':');
        const std::string_view kind = transport.substr(0, colon);
        if (colon == std::string_view::npos || kind != "unix") {
            return "il trasporto \"" + printable(kind) + "\" non \u00e8 un socket locale";
        }
        std::string_view value;
        for (const std::string_view option : split(transport.substr(colon + 1), ',')) {
            const std::string_view key = option.substr(0, option.find('='));
            if (key != "path" && key != "abstract" && key != "guid") {
                return "la chiave \"" + printable(key) +
                       "\" del trasporto unix non \u00e8 path n\u00e9 abstract";
            }
        }
        const std::string_view options = transport.substr(colon + 1);
        const bool path = valueOf(options, "path", value) && !value.empty();
        const bool abstract = valueOf(options, "abstract", value) && !value.empty();
        if (path == abstract) {
            return "un trasporto unix indica uno solo tra path e abstract";
        }
    }
    return any ? std::string() : "l'indirizzo \u00e8 vuoto";
}

bool sessionBusListening(std::string_view address) {
    for (const std::string_view transport : split(address, ';')) {
        const std::size_t colon = transport.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        if (transport.substr(0, colon) != "unix") {
            return true; // nothing to look at short of connecting
        }
        const std::string_view options = transport.substr(colon + 1);
        std::string_view value;
        if (valueOf(options, "path", value)) {
            struct stat socket {};
            if (stat(std::string(value).c_str(), &socket) == 0 && S_ISSOCK(socket.st_mode)) {
                return true;
            }
        } else if (valueOf(options, "abstract", value)) {
            // The listening abstract sockets, each line's last field "@name".
            std::ifstream sockets("/proc/net/unix");
            const std::string wanted = "@" + std::string(value);
            for (std::string line; std::getline(sockets, line);) {
                const std::size_t last = line.rfind(' ');
                if (last != std::string::npos &&
                    line.compare(last + 1, std::string::npos, wanted) == 0) {
                    return true;
                }
            }
        } else {
            return true; // a unix kind that names no socket (runtime=, tmpdir=)
        }
    }
    return false;
}

bool sessionBusMayBeThere() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') {
        return sessionBusListening(address);
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat socket {};
    return runtime != nullptr && *runtime != '\0' &&
           stat((std::string(runtime) + "/bus").c_str(), &socket) == 0;
}

} // namespace platform::linux_backend::atspi
