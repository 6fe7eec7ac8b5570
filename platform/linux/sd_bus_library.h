// sd-bus as the Linux back ends find it at run time (libsystemd, loaded the first time a bus is
// there to talk to), and the time its timeouts count in.
#pragma once

#include <dlfcn.h>
#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace platform::linux_backend {

// sd-bus, found in libsystemd when a bus is there; never linked, so that a program with no bus
// to talk to does not load it.
#define PRAVELON_SD_BUS_CALLS(X)                                                                   \
    X(sd_bus_new)                                                                                  \
    X(sd_bus_set_address)                                                                          \
    X(sd_bus_set_bus_client)                                                                       \
    X(sd_bus_start)                                                                                \
    X(sd_bus_open_user)                                                                            \
    X(sd_bus_close_unref)                                                                          \
    X(sd_bus_get_fd)                                                                               \
    X(sd_bus_get_events)                                                                           \
    X(sd_bus_get_timeout)                                                                          \
    X(sd_bus_get_unique_name)                                                                      \
    X(sd_bus_process)                                                                              \
    X(sd_bus_is_ready)                                                                             \
    X(sd_bus_get_n_queued_write)                                                                   \
    X(sd_bus_add_fallback)                                                                         \
    X(sd_bus_add_object)                                                                           \
    X(sd_bus_slot_unref)                                                                           \
    X(sd_bus_call_async)                                                                           \
    X(sd_bus_send)                                                                                 \
    X(sd_bus_message_new_method_call)                                                              \
    X(sd_bus_message_new_method_return)                                                            \
    X(sd_bus_message_new_signal)                                                                   \
    X(sd_bus_message_unref)                                                                        \
    X(sd_bus_message_append)                                                                       \
    X(sd_bus_message_append_basic)                                                                 \
    X(sd_bus_message_open_container)                                                               \
    X(sd_bus_message_close_container)                                                              \
    X(sd_bus_message_read)                                                                         \
    X(sd_bus_message_read_basic)                                                                   \
    X(sd_bus_message_peek_type)                                                                    \
    X(sd_bus_message_skip)                                                                         \
    X(sd_bus_match_signal_async)                                                                   \
    X(sd_bus_message_enter_container)                                                              \
    X(sd_bus_message_exit_container)                                                               \
    X(sd_bus_message_is_method_call)                                                               \
    X(sd_bus_message_is_method_error)                                                              \
    X(sd_bus_message_get_errno)                                                                    \
    X(sd_bus_message_get_path)                                                                     \
    X(sd_bus_message_get_interface)                                                                \
    X(sd_bus_message_get_member)                                                                   \
    X(sd_bus_message_get_sender)                                                                   \
    X(sd_bus_message_has_signature)                                                                \
    X(sd_bus_reply_method_errorf)

struct SdBus {
#define PRAVELON_DECLARE(name) decltype(&::name) name = nullptr;
    PRAVELON_SD_BUS_CALLS(PRAVELON_DECLARE)
#undef PRAVELON_DECLARE
    bool loaded = false;

    static const SdBus& get() {
        static const SdBus library = load();
        return library;
    }

  private:
    static SdBus load() {
        SdBus calls;
        void* handle = dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            return calls;
        }
        bool all = true;
#define PRAVELON_FIND(name)                                                                        \
    calls.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                        \
    all = all && calls.name != nullptr;
        PRAVELON_SD_BUS_CALLS(PRAVELON_FIND)
#undef PRAVELON_FIND
        calls.loaded = all;
        return calls;
    }
};

inline const SdBus& sd() {
    return SdBus::get();
}

inline std::uint64_t nowMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

inline int millisecondsUntil(sd_bus* bus) {
    std::uint64_t when = 0;
    if (bus == nullptr || sd().sd_bus_get_timeout(bus, &when) <= 0 || when == UINT64_MAX) {
        return -1;
    }
    const std::uint64_t now = nowMicroseconds();
    return when <= now
               ? 0
               : static_cast<int>(std::min<std::uint64_t>((when - now + 999) / 1000, 60000));
}

} // namespace platform::linux_backend
