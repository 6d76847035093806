#include "platform/host/EndSignals.h"

namespace platform {
namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Written once, before any other thread can look (a function's static, made on the first call).
const sigset_t& startedIgnoredSet() {
    static const sigset_t ignored = [] {
        sigset_t found;
        sigemptyset(&found);
        for (const int signal : kEndSignals) {
            struct sigaction current {};
            if (sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
                current.sa_handler == SIG_IGN)
                sigaddset(&found, signal);
        }
        return found;
    }();
    return ignored;
}

}  // namespace

void EndSignals::holdFromStart() {
    // Left unblocked, an ignored signal is dropped as it comes; blocked, it would wait for a watcher.
    const sigset_t held = set();
    pthread_sigmask(SIG_BLOCK, &held, nullptr);
}

sigset_t EndSignals::set() {
    sigset_t ends;
    sigemptyset(&ends);
    for (const int signal : kEndSignals)
        if (!startedIgnored(signal)) sigaddset(&ends, signal);
    return ends;
}

bool EndSignals::startedIgnored(int signal) {
    return sigismember(&startedIgnoredSet(), signal) == 1;
}

}  // namespace platform
