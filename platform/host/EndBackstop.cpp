#include "platform/host/EndBackstop.h"

#include <semaphore.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/files/SavesAtStake.h"

namespace platform {
namespace {

sem_t endSeen;
std::atomic<bool> started{false};
std::atomic<bool> endHasBegun{false};
std::atomic<bool> quitWasAsked{false};
std::atomic<int> askedStatus{0};
std::atomic<long long> limitOfEnd{0};
// When the first end came, on the monotonic clock in milliseconds; 0 before.
std::atomic<long long> endBegunAtMs{0};
struct sigaction libraryHandlers[2];

constexpr int kTimedOut = 2;

// Read in a signal handler too: clock_gettime is safe there.
long long monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void noteSignal(int signal, siginfo_t* info, void* context) {
    EndBackstop::endBegun();
    const struct sigaction& next = libraryHandlers[signal == SIGINT ? 0 : 1];
    if ((next.sa_flags & SA_SIGINFO) != 0 && next.sa_sigaction != nullptr)
        next.sa_sigaction(signal, info, context);
    else if (next.sa_handler != SIG_DFL && next.sa_handler != SIG_IGN && next.sa_handler != nullptr)
        next.sa_handler(signal);
}

}  // namespace

void EndBackstop::start(long long limitMs, long long graceMs) {
    if (started.exchange(true)) return;
    limitOfEnd = limitMs;
    sem_init(&endSeen, 0, 0);
    int at = 0;
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction noted {};
        noted.sa_sigaction = &noteSignal;
        noted.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&noted.sa_mask);
        sigaction(signal, &noted, &libraryHandlers[at++]);
    }
    // Never joined: it ends the process, or the process ends around it.
    std::thread([limitMs, graceMs] {
        while (sem_wait(&endSeen) != 0) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(limitMs + graceMs));
        const bool asked = quitWasAsked.load();
        int status = askedStatus.load();
        if (!asked) {
            const std::string line = SavesAtStake::cutShortLine("the application did not finish within " +
                                                                std::to_string(limitMs) + " ms");
            std::fprintf(stderr, "quill: %s\n", line.c_str());
            status = kTimedOut;
        }
        std::fflush(nullptr);
        std::_Exit(status);
    }).detach();
}

void EndBackstop::endBegun() {
    if (!started.load()) return;
    // Only the first end starts the limit; a lock-free flag and a semaphore are what a signal handler
    // may touch.
    if (!endHasBegun.exchange(true)) {
        endBegunAtMs = std::max(monotonicMs(), 1LL);
        sem_post(&endSeen);
    }
}

bool EndBackstop::begun() {
    return endBegunAtMs.load() != 0;
}

long long EndBackstop::millisecondsLeft() {
    if (!started.load()) return -1;
    const long long begunAt = endBegunAtMs.load();
    if (begunAt == 0) return limitOfEnd.load();
    return std::max(limitOfEnd.load() - (monotonicMs() - begunAt), 0LL);
}

void EndBackstop::quitAsked(int status) {
    if (quitWasAsked.load()) return;
    askedStatus = status;
    quitWasAsked = true;
}

}  // namespace platform
