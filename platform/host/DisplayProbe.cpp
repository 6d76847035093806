/*
 * Decides whether an X display answers by parsing its name into a host and a number. For a local
 * display it tries the abstract socket and then the socket file; for a host it tries each resolved
 * address on the display's TCP port. Each try opens a non-blocking socket, connects, sends the
 * set-up request and takes any first byte back as an answer. One deadline, fixed at the start of
 * answers(), bounds every poll, retry and address, so all the tries together stay within limitMs.
 */
#include "platform/host/DisplayProbe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// The clamp at 0 makes a passed deadline poll without waiting, since a negative timeout would make
// poll wait with no limit.
int millisLeft(Clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until the socket is ready for events; false at the limit or on a failure.
bool waitFor(int fd, short events, Clock::time_point until) {
    for (;;) {
        pollfd watched{fd, events, 0};
        // The timeout is worked out again on each turn, so a signal that interrupts poll does not
        // stretch the wait past until.
        const int ready = poll(&watched, 1, millisLeft(until));
        // revents that carry only POLLERR or POLLHUP count as not ready.
        if (ready > 0) return (watched.revents & events) != 0;
        if (ready == 0 || errno != EINTR) return false;
    }
}

// Sends the set-up request and waits for the first byte of any answer.
bool askedAndAnswered(int fd, Clock::time_point until) {
    // A non-blocking connect's outcome is known only once the socket turns writable; SO_ERROR then
    // tells whether it was refused.
    if (!waitFor(fd, POLLOUT, until)) return false;
    int failure = 0;
    socklen_t length = sizeof failure;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length) != 0 || failure != 0) return false;
    // Byte order 'l', protocol 11.0, no authorisation name or data.
    const unsigned char request[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (send(fd, request, sizeof request, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof request)) return false;
    // A wake that finds nothing to read (EAGAIN, EINTR) polls again, and the loop gives up at the
    // deadline.
    while (waitFor(fd, POLLIN, until)) {
        unsigned char answer = 0;
        const ssize_t got = recv(fd, &answer, 1, 0);
        if (got == 1) return true;
        // A return of 0 means the server closed the connection without sending a byte.
        if (got == 0 || (errno != EINTR && errno != EAGAIN)) return false;
    }
    return false;
}

bool tried(int domain, const sockaddr* address, socklen_t length, Clock::time_point until) {
    for (;;) {
        const int fd = socket(domain, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        const int connected = connect(fd, address, length);
        const int failure = connected == 0 ? 0 : errno;
        // A local server whose queue of connections is full refuses for now, not for good.
        if (failure == EAGAIN && millisLeft(until) > 0) {
            // A socket whose connect failed is not reused: each retry closes it, pauses 20 ms and
            // opens a fresh one, until the deadline.
            close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        // EINPROGRESS is the usual outcome of a non-blocking connect; any other failure gives up
        // on this address without asking.
        const bool answered = (failure == 0 || failure == EINPROGRESS) && askedAndAnswered(fd, until);
        close(fd);
        return answered;
    }
}

bool localAnswers(int number, Clock::time_point until) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    // The server listens in the abstract namespace as well as on the file; either answers for it.
    for (const bool abstract : {true, false}) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The abstract name follows a leading zero byte (sun_path was zeroed) and its length
        // counts no terminator, while the file form counts its trailing zero. For
        // "/tmp/.X11-unix/X0" (17 bytes) that is offsetof plus 18 either way.
        const size_t offset = abstract ? 1 : 0;
        // A path too long for sun_path gives up on both forms.
        if (path.size() + offset >= sizeof address.sun_path) return false;
        std::memcpy(address.sun_path + offset, path.data(), path.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() +
                                                   (abstract ? 0 : 1));
        if (tried(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length, until)) return true;
    }
    return false;
}

bool remoteAnswers(const std::string& host, int number, Clock::time_point until) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // With the family left unset, both IPv4 and IPv6 addresses may come back. The service is the
    // port 6000 plus the number, so ":2" asks port 6002. A failed lookup answers false.
    if (getaddrinfo(host.c_str(), std::to_string(6000 + number).c_str(), &hints, &found) != 0) return false;
    bool answered = false;
    for (addrinfo* at = found; at != nullptr && !answered && millisLeft(until) > 0; at = at->ai_next)
        answered = tried(at->ai_family, at->ai_addr, at->ai_addrlen, until);
    freeaddrinfo(found);
    return answered;
}

}  // namespace

bool DisplayProbe::answers(const std::string& displayName, int limitMs) {
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(limitMs);
    std::string name = displayName;
    // A protocol prefix ("unix/", "tcp/") names how to connect; only the local socket differs.
    std::string protocol;
    // A slash counts as a prefix only before the last colon: "tcp/host:0" gives the protocol "tcp"
    // and the name "host:0".
    if (const size_t slash = name.find('/'); slash != std::string::npos && slash < name.rfind(':')) {
        protocol = name.substr(0, slash);
        name = name.substr(slash + 1);
    }
    const size_t colon = name.rfind(':');
    // A name with no colon, or with nothing after it such as "host:", cannot be reached.
    if (colon == std::string::npos || colon + 1 >= name.size()) return false;
    const std::string host = name.substr(0, colon);
    int number = 0;
    // Digits stop at '.', so ":1.0" gives display 1 and the screen is ignored. Any other
    // character, or a number past 100000, refuses the name before it can overflow.
    for (size_t at = colon + 1; at < name.size() && name[at] != '.'; ++at) {
        if (name[at] < '0' || name[at] > '9' || number > 100000) return false;
        number = number * 10 + (name[at] - '0');
    }
    // An empty host or "unix" means the local socket unless "tcp/" was given; "tcp/:0" and any
    // named host go over TCP, with an empty host meaning localhost.
    if ((host.empty() || host == "unix") && protocol != "tcp") return localAnswers(number, until);
    return remoteAnswers(host.empty() ? "localhost" : host, number, until);
}

}  // namespace platform
