#include "platform/host/EndBackstop.h"

#include <semaphore.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace platform {
namespace {

sem_t endSeen;
std::atomic<bool> started{false};
std::atomic<bool> begun{false};
std::atomic<bool> quitWasAsked{false};
std::atomic<int> askedStatus{0};

constexpr int kTimedOut = 2;

}  // namespace

void EndBackstop::start(long long limitMs, long long graceMs) {
    if (started.exchange(true)) return;
    sem_init(&endSeen, 0, 0);
    // Never joined: it ends the process, or the process ends around it.
    std::thread([limitMs, graceMs] {
        while (sem_wait(&endSeen) != 0) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(limitMs + graceMs));
        const bool asked = quitWasAsked.load();
        int status = askedStatus.load();
        if (!asked) {
            std::fprintf(stderr, "quill: the application did not finish within %lld ms\n", limitMs);
            status = kTimedOut;
        }
        std::fflush(nullptr);
        std::_Exit(status);
    }).detach();
}

void EndBackstop::endBegun() {
    if (!started.load()) return;
    // Only the first end starts the limit.
    if (!begun.exchange(true)) sem_post(&endSeen);
}

void EndBackstop::quitAsked(int status) {
    if (quitWasAsked.load()) return;
    askedStatus = status;
    quitWasAsked = true;
}

}  // namespace platform
