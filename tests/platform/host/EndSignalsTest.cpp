// The end signals as the program takes them: each that is not started ignored is held from the start and
// handed to the watcher once; one started ignored (as a shell starts a background job, or nohup) stays
// ignored, for the program and for what it starts. The dispositions are noted once per process, so each
// case runs in a process of its own.
#include "platform/host/EndSignals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host/EndSignalWatcher.h"
#include "platform/host/FreshSignals.h"

extern char** environ;

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

bool among(const std::vector<int>& signals, int signal) {
    for (const int s : signals)
        if (s == signal) return true;
    return false;
}

std::string named(const std::vector<int>& signals) {
    std::string text;
    for (const int signal : signals) text += std::string(text.empty() ? "" : " ") + sigabbrev_np(signal);
    return "[" + text + "]";
}

// The signals ignored by a program started as the program starts what it runs, read from its status.
unsigned long long ignoredInAChild() {
    int out[2];
    if (pipe(out) != 0) return ~0ULL;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, out[1], 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes,
                             platform::setFreshSignals(attributes, {SIGINT, SIGTERM, SIGHUP, SIGPIPE}));
    char sh[] = "/bin/sh", c[] = "-c", line[] = "sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status";
    char* argv[] = {sh, c, line, nullptr};
    pid_t pid = -1;
    const int error = posix_spawn(&pid, sh, &files, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    close(out[1]);
    std::string said;
    char buffer[64];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, got);
    close(out[0]);
    if (error != 0) return ~0ULL;
    int status = 0;
    waitpid(pid, &status, 0);
    return std::strtoull(said.c_str(), nullptr, 16);
}

// In a process of its own: the signals in ignored set ignored as the program's parent would, then the
// program's start; each end signal sent before the watcher, while it waits and after it has gone. Exits 0
// when each signal not ignored was taken once, in the order sent, and none killed the process; else 1,
// with what was seen.
[[noreturn]] void startWith(const std::vector<int>& ignored) {
    for (const int each : ignored) signal(each, SIG_IGN);
    // The program itself ignores a write to a closed pipe; what it starts must not.
    signal(SIGPIPE, SIG_IGN);
    platform::EndSignals::holdFromStart();
    bool right = true;
    // Before the watcher: an ignored signal is dropped, one held waits for it.
    for (const int signal : ignored) kill(getpid(), signal);
    std::mutex lock;  // guards taken
    std::condition_variable tookOne;
    std::vector<int> taken;
    std::vector<int> sent;
    {
        platform::EndSignalWatcher watcher([&](int signal) {
            {
                std::lock_guard<std::mutex> guard(lock);
                taken.push_back(signal);
            }
            tookOne.notify_all();
        });
        for (const int signal : ignored) kill(getpid(), signal);
        for (const int signal : kEndSignals) {
            if (among(ignored, signal)) continue;
            kill(getpid(), signal);
            sent.push_back(signal);
            std::unique_lock<std::mutex> guard(lock);
            // Only a hang takes this long.
            if (!tookOne.wait_for(guard, std::chrono::seconds(60),
                                  [&] { return taken.size() >= sent.size(); }))
                break;
        }
    }
    // After the watcher has gone, the signals are still held: nothing kills the process.
    for (const int signal : kEndSignals) kill(getpid(), signal);
    if (taken != sent) {
        std::fprintf(stderr, "taken %s, want %s\n", named(taken).c_str(), named(sent).c_str());
        right = false;
    }
    const unsigned long long ignoredThere = ignoredInAChild();
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
        const bool want = among(ignored, signal);
        if (((ignoredThere >> (signal - 1)) & 1) != (want ? 1U : 0U)) {
            std::fprintf(stderr, "%s is %s in a program started, want %s (SigIgn %llx)\n",
                         sigabbrev_np(signal), want ? "not ignored" : "ignored",
                         want ? "ignored" : "at its default", ignoredThere);
            right = false;
        }
    }
    std::fflush(stderr);
    std::_Exit(right ? 0 : 1);
}

TEST(EndSignals, OneStartedIgnoredStaysIgnoredAndEachOtherIsTakenOnce) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const std::vector<int>& ignored : std::vector<std::vector<int>>{
             {}, {SIGINT}, {SIGHUP}, {SIGTERM}, {SIGINT, SIGHUP}, {SIGTERM, SIGINT, SIGHUP}}) {
        SCOPED_TRACE("started ignored: " + named(ignored));
        EXPECT_EXIT(startWith(ignored), testing::ExitedWithCode(0), "^$");
    }
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
