#pragma once

namespace platform {

// The one limit from the program's first end held when its main thread cannot keep it: held in a call
// to a display that stopped answering (a server stopped, not gone), the loop never sees the signal, nor
// the tear-down's request to end. One per process, as the signals are.
class EndBackstop {
public:
    // Watches from now: the process ends graceMs after the limit from the first end, if it is still
    // here. SIGINT and SIGTERM are noted before the handlers in place (the windowing library's) run.
    static void start(long long limitMs, long long graceMs);
    // An end has come (safe in a signal handler); the first starts the limit.
    static void endBegun();
    // The program was asked to end with this status, its line said by the one asking.
    static void quitAsked(int status);
    // Says that the application did not finish within the limit, once for the process whoever finds
    // it (the tear-down's own watch or the backstop); false when it has been said.
    static bool sayTimedOut(long long limitMs);
};

}  // namespace platform
