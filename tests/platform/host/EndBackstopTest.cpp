// The backstop as a process meets it: the limit runs from the first end only, the status is the one asked
// or 2 with one line, and neither a line held in its writing (a full pipe) nor a held main thread keeps
// the process past the limit, its grace and a second for the last words. The backstop is one per process,
// so each case runs in a child of its own.
#include "platform/host/EndBackstop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

using platform::EndBackstop;
using Clock = std::chrono::steady_clock;

constexpr long long kLimitMs = 300;
constexpr long long kGraceMs = 100;
// What the backstop allows its last words before it ends the process without them.
constexpr long long kLastWordsMs = 500;
const std::string kTimedOutLine = "quill: the application did not finish within 300 ms\n";

enum class Case {
    noEnd,            // started, never ended: the process ends by itself
    heldEnd,          // an end begun and the main thread held for good
    quitAskedClean,   // the tear-down over: the status asked, no line
    watchSaidFirst,   // the tear-down's own watch said the line and asked for 2
    fullPipe,         // the line can never be written: cut without it
    watchHeldInLine,  // the tear-down's watch is held writing its line to a full pipe
};

struct Seen {
    int status = -1;  // the exit status, or -1 when the process did not exit by itself
    std::string said;
    long long tookMs = 0;  // from the end (or the start without one) to the exit
};

[[noreturn]] void holdForGood() {
    for (;;) pause();
}

[[noreturn]] void child(Case which) {
    EndBackstop::start(kLimitMs, kGraceMs);
    switch (which) {
        case Case::noEnd:
            std::this_thread::sleep_for(std::chrono::milliseconds(kLimitMs + kGraceMs + 1500));
            std::_Exit(7);
        case Case::heldEnd:
        case Case::fullPipe:
            EndBackstop::endBegun();
            holdForGood();
        case Case::quitAskedClean:
            EndBackstop::endBegun();
            EndBackstop::quitAsked(0);
            holdForGood();
        case Case::watchSaidFirst:
            EndBackstop::endBegun();
            if (!EndBackstop::sayTimedOut(kLimitMs)) std::_Exit(9);
            EndBackstop::quitAsked(2);
            holdForGood();
        case Case::watchHeldInLine:
            EndBackstop::endBegun();
            std::thread([] { EndBackstop::sayTimedOut(kLimitMs); }).detach();
            holdForGood();
    }
    std::_Exit(8);
}

// Runs the case in a child whose stderr is a pipe, filled to the brim first where the case asks; the
// child is killed (status -1) if it is still there after a minute, far past any limit here.
Seen run(Case which) {
    Seen seen;
    int err[2];
    if (pipe(err) != 0) return seen;
    const bool full = which == Case::fullPipe || which == Case::watchHeldInLine;
    if (full) {
        fcntl(err[1], F_SETFL, O_NONBLOCK);
        const std::string block(4096, 'x');
        while (write(err[1], block.data(), block.size()) > 0) {
        }
        fcntl(err[1], F_SETFL, 0);
    }
    std::fflush(nullptr);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(err[1], 2);
        close(err[0]);
        close(err[1]);
        child(which);
    }
    close(err[1]);
    // The pipe is read only where it is not meant to stay full.
    if (!full) fcntl(err[0], F_SETFL, O_NONBLOCK);
    const auto drain = [&] {
        char buffer[256];
        for (ssize_t got; !full && (got = read(err[0], buffer, sizeof buffer)) > 0;)
            seen.said.append(buffer, got);
    };
    int status = 0;
    const auto giveUp = start + std::chrono::minutes(1);
    for (;;) {
        drain();
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (Clock::now() > giveUp) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            close(err[0]);
            return seen;
        }
        pollfd readable{err[0], POLLIN, 0};
        poll(&readable, full ? 0 : 1, 10);
        if (full) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    seen.tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    drain();
    close(err[0]);
    seen.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return seen;
}

TEST(EndBackstop, EndsTheProcessWithTheStatusAskedOrTwoAndOneLine) {
    struct Row {
        const char* name;
        Case which;
        int status;
        std::string said;
    };
    const Row rows[] = {
        {"no end: the process ends by itself", Case::noEnd, 7, ""},
        {"an end, held for good", Case::heldEnd, 2, kTimedOutLine},
        {"the tear-down over", Case::quitAskedClean, 0, ""},
        {"the watch said it first", Case::watchSaidFirst, 2, kTimedOutLine},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Seen seen = run(row.which);
        EXPECT_EQ(seen.status, row.status);
        EXPECT_EQ(seen.said, row.said);
        // Never before the limit and its grace from the end.
        if (row.which != Case::noEnd) {
            EXPECT_GE(seen.tookMs, kLimitMs + kGraceMs);
        }
    }
}

TEST(EndBackstop, ALineThatCanNeverBeWrittenDoesNotKeepTheProcess) {
    for (const Case which : {Case::fullPipe, Case::watchHeldInLine}) {
        SCOPED_TRACE(which == Case::fullPipe ? "the backstop's own line" : "the tear-down watch's line");
        const Seen seen = run(which);
        // Killed after a minute otherwise: held for good in the write.
        EXPECT_EQ(seen.status, 2);
        EXPECT_GE(seen.tookMs, kLimitMs + kGraceMs + kLastWordsMs);
    }
}

}  // namespace
