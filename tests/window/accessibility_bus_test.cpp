// Which accessibility bus addresses the bridge takes, and when it takes a session bus to be there.
#include "platform/linux/atspi_address.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using platform::linux_backend::atspi::refusedBusAddress;
using platform::linux_backend::atspi::sessionBusListening;

TEST(AccessibilityBusAddress, OnlyALocalSocketIsTaken) {
    struct Case {
        const char* address;
        bool taken;
    };
    const Case cases[] = {
        {"unix:path=/run/user/1000/at-spi/bus", true},
        {"unix:abstract=/tmp/dbus-Xq1,guid=0123456789abcdef", true},
        {"unix:path=/tmp/a;unix:abstract=b", true},
        {"unixexec:path=/usr/bin/touch,argv1=/tmp/ran", false},
        {"unix:path=/tmp/a;unixexec:path=/bin/sh", false},
        {"tcp:host=127.0.0.1,port=9", false},
        {"nonce-tcp:host=localhost,port=9,noncefile=/tmp/n", false},
        {"launchd:env=DBUS_LAUNCHD_SESSION_BUS_SOCKET", false},
        {"unix:tmpdir=/tmp", false},
        {"unix:runtime=yes", false},
        {"unix:path=/tmp/a,abstract=b", false},
        {"unix:path=", false},
        {"unix:", false},
        {"path=/tmp/a", false},
        {"", false},
        {";", false},
        {"tcp\n:host=x", false},
        {"unix:path=/a,\nkey=b", false},
    };
    for (const Case& c : cases) {
        const std::string refused = refusedBusAddress(c.address);
        EXPECT_EQ(refused.empty(), c.taken) << c.address << ": " << refused;
        EXPECT_EQ(refused.find('\n'), std::string::npos) << "one line";
    }
}

TEST(AccessibilityBusAddress, ASessionBusIsThereOnlyWhereItsSocketIs) {
    char folder[] = "/tmp/pravelon-bus-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string socketPath = std::string(folder) + "/bus";
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listening, 1), 0);
    // An abstract socket of a name no one else has.
    const std::string abstractName = std::string("pravelon-test-") + std::to_string(getpid());
    const int abstractSocket = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un abstract{};
    abstract.sun_family = AF_UNIX;
    std::memcpy(abstract.sun_path + 1, abstractName.data(), abstractName.size());
    ASSERT_EQ(
        bind(abstractSocket, reinterpret_cast<sockaddr*>(&abstract),
             static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + abstractName.size())),
        0);
    ASSERT_EQ(listen(abstractSocket, 1), 0);

    struct Case {
        std::string address;
        bool there;
    };
    const Case cases[] = {
        {"unix:path=" + socketPath, true},
        {"unix:path=" + std::string(folder) + "/none", false},
        {"unix:path=" + std::string(folder), false}, // a folder is no socket
        {"unix:path=/nonexistent/bus;unix:path=" + socketPath, true},
        {"unix:abstract=" + abstractName, true},
        {"unix:abstract=" + abstractName + "-none", false},
        {"tcp:host=127.0.0.1,port=9", true}, // not looked at
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sessionBusListening(c.address), c.there) << c.address;
    }
    close(abstractSocket);
    close(listening);
    unlink(socketPath.c_str());
    rmdir(folder);
}

} // namespace
