// The signals that ask the program to end: SIGINT, SIGTERM and SIGHUP (the terminal it was started from
// hung up). One the program was started with ignored (a shell's background job gets SIGINT so, nohup
// SIGHUP) stays ignored: it is neither held nor waited for, and what the program starts keeps it ignored.
#pragma once

#include <signal.h>

namespace platform {

class EndSignals {
public:
    // At the program's first code, before any thread: notes the dispositions it was started with and
    // blocks the rest on this thread, and so on every thread started later, until a watcher takes them.
    static void holdFromStart();
    // The end signals not started ignored. Without holdFromStart, the dispositions are noted at the first
    // look.
    static sigset_t set();
    static bool startedIgnored(int signal);
};

}  // namespace platform
