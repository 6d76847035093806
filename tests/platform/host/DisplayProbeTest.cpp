/*
 * Stands up a fake X display on an abstract local socket, with a thread playing whichever server
 * part a case asks for. It checks that DisplayProbe::answers is true on any reply to the
 * connection set-up, a refusal included, and false when nothing listens, nobody accepts, or the
 * server hangs up. It also checks the display name forms read as the DISPLAY variable writes them.
 * The fake display's destructor wakes and joins its thread before closing the socket.
 */
#include "platform/host/DisplayProbe.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <random>
#include <string>
#include <thread>

namespace {

using platform::DisplayProbe;

// What stands at a display's local socket (in the abstract namespace, as a server listens there too).
enum class Server {
    None,     // nothing listens: a server that has gone
    Answers,  // takes the set-up request and answers it
    Refuses,  // answers with a refusal (no credentials given)
    Silent,   // listens but never takes the connection: a server ending, or stopped
    HangsUp,  // takes the connection and closes it unanswered
};

class FakeDisplay {
public:
    // A random number from 10000 to 59999, to stay clear of a real display and of earlier runs.
    explicit FakeDisplay(Server server) : m_number(std::random_device{}() % 50000 + 10000) {
        if (server == Server::None) return;
        m_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(m_number);
        // sun_path[0] stays zero from the value-initialisation, which puts the name in the
        // abstract namespace; the path follows that byte.
        std::memcpy(address.sun_path + 1, path.data(), path.size());
        // The length covers the leading zero byte and the path but no terminator, since an
        // abstract name is exactly as long as the length given.
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
        if (bind(m_listener, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
            listen(m_listener, 4) != 0)
            ADD_FAILURE() << "cannot listen at " << path;
        // Listening with no accept: a connection waits in the backlog and is never answered.
        if (server == Server::Silent) return;
        m_server = std::thread([this, server] {
            const int client = accept(m_listener, nullptr, nullptr);
            if (client < 0) return;
            if (server != Server::HangsUp) {
                unsigned char request[12];
                size_t got = 0;
                // Reads until all 12 bytes of the set-up request arrive, or the peer closes or
                // fails.
                while (got < sizeof request) {
                    const ssize_t n = read(client, request + got, sizeof request - got);
                    if (n <= 0) break;
                    got += static_cast<size_t>(n);
                }
                // In the X11 set-up request, byte 0 'l' asks for little-endian order and byte 2 is
                // protocol major version 11.
                m_requestWellFormed = got == sizeof request && request[0] == 'l' && request[2] == 11;
                // The reply's first byte is 1 for success and 0 for failure, with major version 11
                // in byte 2.
                const unsigned char answer[8] = {
                    static_cast<unsigned char>(server == Server::Answers ? 1 : 0), 0, 11, 0, 0, 0, 0, 0};
                [[maybe_unused]] const ssize_t sent = write(client, answer, sizeof answer);
            }
            close(client);
        });
    }
    ~FakeDisplay() {
        // Shutting the listener down makes a thread still blocked in accept return, so the join
        // below cannot wait for good.
        if (m_listener >= 0) shutdown(m_listener, SHUT_RDWR);
        if (m_server.joinable()) m_server.join();
        if (m_listener >= 0) close(m_listener);
    }
    FakeDisplay(const FakeDisplay&) = delete;
    FakeDisplay& operator=(const FakeDisplay&) = delete;

    int number() const { return m_number; }
    bool requestWellFormed() const { return m_requestWellFormed; }

private:
    const int m_number;
    int m_listener = -1;
    std::thread m_server;
    // Written by the server thread and read by the test thread.
    std::atomic<bool> m_requestWellFormed{false};
};

TEST(DisplayProbeTest, AnyAnswerToTheSetUpShowsTheDisplayStillServes) {
    struct Case {
        const char* what;
        Server server;
        bool answers;
    } const cases[] = {
        {"a server that answers", Server::Answers, true},
        {"a server that refuses a client without credentials", Server::Refuses, true},
        {"nothing listening", Server::None, false},
        {"a listener that never takes the connection", Server::Silent, false},
        {"a server that hangs up unanswered", Server::HangsUp, false},
    };
    for (const Case& c : cases) {
        FakeDisplay display(c.server);
        // A 300 ms limit keeps the silent listener's case short.
        EXPECT_EQ(DisplayProbe::answers(":" + std::to_string(display.number()), 300), c.answers) << c.what;
        if (c.server == Server::Answers) {
            EXPECT_TRUE(display.requestWellFormed()) << c.what;
        }
    }
}

TEST(DisplayProbeTest, TheDisplaysNameIsReadAsDisplayWritesIt) {
    // Each form with the display's number where N stands.
    for (const std::string form : {":N", ":N.0", "unix:N", "unix/:N"}) {
        FakeDisplay display(Server::Answers);
        std::string name = form;
        name.replace(name.find('N'), 1, std::to_string(display.number()));
        // A longer limit, since every form here must succeed.
        EXPECT_TRUE(DisplayProbe::answers(name, 2000)) << name;
    }
    // An empty name, a name with no colon, a bare colon and a non-numeric display all give false.
    for (const std::string name : {"", "nonsense", ":", ":x1"})
        EXPECT_FALSE(DisplayProbe::answers(name, 300)) << "'" << name << "'";
}

}  // namespace
