// The one lock of the high-level screens, and the one point from which they call the application.
//
// The platform main thread (input), the ticker thread (the LCDUI tick: layout, paint, buffered input) and
// the application's threads (titles, commands, items, tickers, touch areas) all change the same screen
// state; each takes this lock around its work.
//
// Lock order, the one statement of it (shell/Canvas.h and the screens refer here):
//   the paint lock (Canvas::paintMutex, shell/PaintLock.h), then this lock, then the display's own
//   mutexes and the host's; never the other way round. So nothing that holds this lock paints: a
//   repaint asked for under it waits for the next tick.
//
// How the screens call the application, the one statement of it. Never from beneath a hold of either
// lock, and one call at a time (the application's turn):
// - Kept calls (callOutside): listeners (command, item command, item state), an alert's timeout and next
//   screen, a custom item's keys, touches, traverse, traverseOut, sizeChanged, showNotify, hideNotify.
//   They run in the order kept, only on the screens' dispatch threads: the LCDUI tick, before and after
//   its locked work, and the start and end of each key or touch delivered (dispatch). Never on an
//   application's thread inside a platform call (repaint, serviceRepaints, callSerially, setCurrent, an
//   item's setter): what such a call keeps waits for the ticker, which it wakes. An application's thread
//   that tells a listener itself (notifyStateChanged) runs it at once when nothing waits.
//   A command the user chose is carried out once, in order, with the displayable it was chosen on. A
//   screen's own move (an alert's timeout or next screen) lapses when the application has switched since.
//   Keys and touches that reach a screen while kept calls wait are buffered behind them and replayed in
//   order while the screen is shown; what waits when it is hidden is dropped.
// - Serial calls (Display::callSerially, callInTurn): run by the thread that repaints, after its frame, in
//   the order asked, and only when the turn is free and no kept call waits; it never waits for the turn
//   (it may hold a mutex of the application's that a listener wants). Never inside a paint on the thread
//   that runs them, and by the ticker only while a high-level screen is shown (so never while a canvas
//   of the application's is): another thread of the application's may meanwhile be inside the paint of
//   a canvas not shown (or, its own doing, of the shown one beside a repaint of it). Otherwise they are put
//   off, at most Display::kPutOffLimit of them, to the next repaint, or the next tick while a high-level
//   screen is shown (the ticker repaints those). One run takes only those asked before it.
// - Asks (ask): what the library needs answered before it goes on (a custom item's sizes, asked by the
//   tick; its paint, asked before the frame takes a lock); the answers are applied under the lock against
//   the form's generation count, so a change meanwhile asks again.
// - The first setCurrent swaps on the caller's thread, and runs no kept call there: the notifications it
//   keeps wait for the ticker, which it wakes.
// - The destroy (endApplicationCalls) waits for the call in progress; no kept call, serial call or ask
//   begins after it (an item keeps its last sizes and paints no new content), and the display's
//   tear-down lets go of what is left. A call stuck for good: from the destroy to the program's end is
//   one limit, destroyWaitLimitMs (30 s), the destroy's wait and the tear-down's together.
// Destructors of what a screen lets go of run where no lock is held (dropOutside). The one exception is a
// Canvas's own paint, which runs inside the paint lock (never inside this one).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <type_traits>
#include <utility>

namespace javax::microedition::lcdui {

class LCDUILock {
public:
    // The lock itself: recursive, as a screen operation calls others that lock too; a thread's nested
    // holds are counted, and only its outermost takes the mutex. Lockable, so std::lock_guard and
    // std::unique_lock take it.
    static LCDUILock& mutex();

    void lock();
    bool try_lock();
    void unlock();

    // Whether the calling thread holds the lock.
    static bool heldByCurrentThread();
    // Whether the calling thread holds this lock or the paint lock.
    static bool anyHeldByCurrentThread();

    // Keeps an application call for the next dispatch point, and wakes the ticker for it. Kept where the
    // thread holds neither lock and no call waits or runs, it runs at once instead (a throw reaches the
    // caller).
    static void callOutside(std::function<void()> call);
    // A dispatch point (the tick, delivered input, the destroy and the tear-down only): runs the kept
    // calls, one at a time and in order, when the calling thread holds neither lock and no other thread
    // is running them (that one runs these too). A throw is logged and the next call runs.
    static void dispatch();
    // Whether kept calls wait for a dispatch point.
    static bool callsWaiting();
    // How many calls were ever kept for a dispatch point, and how many of them were taken off (run or
    // let go): a call kept before the first count was read is taken once the second reaches it.
    static uint64_t callsKeptSoFar();
    static uint64_t callsTakenSoFar();
    // The display's tear-down: lets go of the kept calls left unrun (their captures released on the
    // calling thread, which must hold neither lock) and answers how many there were.
    static int dropKeptCalls();
    // Runs call on the calling thread in the application's turn (a repaint's serial calls) when the turn
    // is free and no kept call waits; the calls it keeps wait for the ticker, and its throw reaches the
    // caller. Not run (false) otherwise, where the thread holds either lock, or once the application has
    // been told to destroy itself.
    static bool callInTurn(const std::function<void()>& call);
    // Threads blocked until the turn is theirs (an ask, the destroy).
    static int threadsWaitingForTurn();
    // The destroy delivered to the application ends its calls: it waits for the call in progress, if any
    // (at most destroyWaitLimitMs), no kept call, serial call or ask begins after it, and the display's
    // tear-down lets go of them. The screens' set-up for the next application begins them again.
    static void endApplicationCalls();
    // Whether the destroy has ended the application's calls.
    static bool applicationCallsEnded();
    // The one limit from the destroy to the program's end, the destroy's wait for a call stuck for good
    // and the tear-down's together (the delegate's watchdog counts from the destroy): only a stuck call
    // reaches it.
    static constexpr long long kEndLimitMs = 30000;
    static inline std::atomic<long long> destroyWaitLimitMs{kEndLimitMs};
    static void beginApplicationCalls();
    // Runs ask, application code that answers the library, now: with no lock held and never beside a kept
    // call or another ask. The caller must hold neither lock, and the application must not have been told
    // to destroy itself (false returned, ask not run, otherwise: the caller keeps its last answer). A
    // throw reaches the caller.
    static bool ask(const std::function<void()>& ask);
    // Lets the last reference in held go where no lock is held: at once, or when the thread's last hold
    // ends (handed on to the kept calls when the thread ends first).
    template <class T>
    static void dropOutside(T held) {
        if constexpr (requires { held.empty(); }) {
            if (held.empty()) return;
        } else {
            if (!held) return;
        }
        if (!anyHeldByCurrentThread()) return;
        keepDrop([kept = std::move(held)]() mutable { kept = T(); });
    }

    // The paint lock's side (PaintLock only): a hold taken, a hold ended.
    static void notePaintHold();
    static void notePaintRelease();

private:
    LCDUILock() = default;

    static void keepDrop(std::function<void()> drop);

    // Held by the thread whose holds (counted per thread) are above zero.
    std::mutex m_mutex;
};

using LCDUIGuard = std::lock_guard<LCDUILock>;

}  // namespace javax::microedition::lcdui
