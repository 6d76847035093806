#include "platform/host/EndBackstop.h"

#include <semaphore.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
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
// When the first end came, in CLOCK_MONOTONIC nanoseconds (0 before): the limit runs from there, not
// from when the watching thread got to run.
std::atomic<long long> begunAtNs{0};
std::atomic<long long> limitOfEnd{0};
std::atomic<bool> quitWasAsked{false};
std::atomic<int> askedStatus{0};
std::atomic<bool> timedOutClaimed{false};
std::atomic<bool> timedOutSaid{false};
// When the backstop began its last words (0 before): only a line or a flush held from then on is cut.
std::atomic<long long> lastWordsFromNs{0};

constexpr int kTimedOut = 2;
// How long the backstop's line and the flush of what the program wrote may take before the process ends
// without them: a terminal whose output is held, or a pipe nobody reads, would hold them for good.
constexpr long long kLastWordsMs = 500;

long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void sleepUntilNs(long long whenNs) {
    const timespec when{static_cast<time_t>(whenNs / 1000000000LL), static_cast<long>(whenNs % 1000000000LL)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr) == EINTR) {
    }
}

void waitForTheFirstEnd() {
    while (sem_wait(&endSeen) != 0) {
    }
}

int endingStatus() {
    return quitWasAsked.load() ? askedStatus.load() : kTimedOut;
}

}  // namespace

void EndBackstop::start(long long limitMs, long long graceMs) {
    static std::atomic<bool> once{false};
    if (once.exchange(true)) return;
    limitOfEnd = limitMs;
    sem_init(&endSeen, 0, 0);
    // Only now may an end post to the semaphore.
    started = true;
    // Never joined: they end the process, or the process ends around them. The second ends it without a
    // word when the first is held in its line or its flush.
    std::thread([limitMs, graceMs] {
        waitForTheFirstEnd();
        sleepUntilNs(begunAtNs.load() + (limitMs + graceMs) * 1000000LL);
        lastWordsFromNs = monotonicNs();
        if (!quitWasAsked.load()) sayTimedOut(limitMs);
        // A line the tear-down's watch has begun is let out before the process ends under it.
        while (timedOutClaimed.load() && !timedOutSaid.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const int status = endingStatus();
        std::fflush(nullptr);
        std::_Exit(status);
    }).detach();
    std::thread([limitMs, graceMs] {
        waitForTheFirstEnd();
        sleepUntilNs(begunAtNs.load() + (limitMs + graceMs) * 1000000LL);
        // A backstop only late to run (a loaded machine) is let say its line; one held in it is not.
        while (lastWordsFromNs.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sleepUntilNs(lastWordsFromNs.load() + kLastWordsMs * 1000000LL);
        std::_Exit(endingStatus());
    }).detach();
}

void EndBackstop::endBegun() {
    if (!started.load()) return;
    // Only the first end starts the limit.
    if (endHasBegun.exchange(true)) return;
    begunAtNs = std::max(monotonicNs(), 1LL);
    // One for each watching thread.
    sem_post(&endSeen);
    sem_post(&endSeen);
}

bool EndBackstop::begun() {
    return begunAtNs.load() != 0;
}

long long EndBackstop::millisecondsLeft() {
    if (!started.load()) return -1;
    const long long begunAt = begunAtNs.load();
    if (begunAt == 0) return limitOfEnd.load();
    return std::max(limitOfEnd.load() - (monotonicNs() - begunAt) / 1000000LL, 0LL);
}

void EndBackstop::quitAsked(int status) {
    if (quitWasAsked.load()) return;
    askedStatus = status;
    quitWasAsked = true;
}

bool EndBackstop::sayTimedOut(long long limitMs) {
    if (timedOutClaimed.exchange(true)) return false;
    const std::string line =
        SavesAtStake::cutShortLine("the application did not finish within " + std::to_string(limitMs) + " ms");
    std::fprintf(stderr, "quill: %s\n", line.c_str());
    timedOutSaid = true;
    return true;
}

}  // namespace platform
