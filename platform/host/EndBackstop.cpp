#include "platform/host/EndBackstop.h"

#include <semaphore.h>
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

constexpr int kTimedOut = 2;

long long monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

void EndBackstop::start(long long limitMs, long long graceMs) {
    if (started.exchange(true)) return;
    limitOfEnd = limitMs;
    sem_init(&endSeen, 0, 0);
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
    // Only the first end starts the limit.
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
