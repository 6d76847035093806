#pragma once

namespace platform {

// The one limit from the program's first end held when its main thread cannot keep it: held in a call
// to a display that stopped answering (a server stopped, not gone), the loop never sees the end asked,
// nor the tear-down's request to end. One per process. The limit starts only from an end that was asked
// of the program and that its host will act on (the host's own calls below); a signal the program leaves
// ignored starts nothing.
class EndBackstop {
public:
    // Watches from now: the process ends graceMs after the limit from the first end, if it is still
    // here.
    static void start(long long limitMs, long long graceMs);
    // An end has come; the first starts the limit. From any thread.
    static void endBegun();
    // The program was asked to end with this status, its line said by the one asking.
    static void quitAsked(int status);
    // Whether an end has come.
    static bool begun();
    // What is left of the limit from the first end (all of it before one came); -1 when not watching.
    static long long millisecondsLeft();
    // Says that the application did not finish within the limit, once for the process whoever finds
    // it (the tear-down's own watch or the backstop); false when it has been said.
    static bool sayTimedOut(long long limitMs);
};

}  // namespace platform
