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
// Application code is never called from beneath a hold of either lock. The screens reach it in two ways,
// and both run one call at a time (never two at once, whatever the threads):
// - Kept calls (callOutside): command, item command and item state listeners, an alert's timeout and
//   next screen, a custom item's keys, touches, traverse, traverseOut, sizeChanged, showNotify and
//   hideNotify. Library code under the lock keeps them; they run in the order kept at the next dispatch
//   point (dispatch): the LCDUI tick, before and after its locked work and after its buffered input, and
//   the start and end of each key or touch delivered (the chrome's handlers and the form canvas's), and a
//   screen switch before it tidies forms away. A call made where no lock is held (an application's thread
//   tells a listener) runs at once when no other call waits or runs, else it is kept as well, behind
//   those that wait.
//   A command the user chose is carried out once, in order, with the displayable it was chosen on,
//   whatever the display shows when its turn comes. A screen's own move (an alert's dismissal by its
//   timeout, an alert's next screen) kept while that screen was shown is carried out only if, when its
//   turn comes, the screen is still the one shown, or the one asked for when a switch is pending: a
//   switch the application asked for since wins.
//   Keys and touches belong to the screen they reach. Those that reach a screen while kept calls wait for
//   a turn another thread has are buffered behind them and replayed, in order and each once, after those
//   calls have run, while the screen is shown; what still waits when the screen is hidden is dropped,
//   never replayed on a later showing.
//   The destroy delivered to the application runs the kept calls it can first; after it, none runs, and
//   the display's tear-down lets go of them, so none runs against a later display either.
// - Serial calls (Display::callSerially, callInTurn): run by the thread that repaints, right after its
//   frame is flushed and never inside a paint (a repaint inside a paint or inside a serial call leaves
//   them to the next one), in the same turn: that thread runs the calls kept before first, then the
//   serial calls in the order asked; a throw reaches the repaint's caller. It never waits for the turn,
//   as it may hold a mutex of the application's that the thread with the turn wants: while another
//   thread has the turn, the calls are put off, in order, to the next repaint that finds it free.
// - Asks (ask): what the library needs an answer to before it can go on. A custom item's size queries are
//   asked by the tick before it lays its form out, its paint by the repaint before it takes either lock.
//   The answers are applied under the lock against the form's generation count: a change made meanwhile
//   leaves the form marked for another layout, or the frame for another paint; nothing falls back to
//   asking the application under a lock. A traverse is a kept call, asked only of an item still
//   highlighted when its turn comes, whose answer is applied only while the item is still highlighted
//   and the form's highlight has not moved since the key asked for it.
// Destructors of what a screen lets go of (dropped forms and their items, replaced listeners) run where
// the last reference goes once the thread holds no lock: at once, or when its last hold ends
// (dropOutside).
// The one exception is a Canvas's own paint, which draws into the shared screen and so runs inside the
// paint lock (never inside this one).
#pragma once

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
    // Runs the kept calls, one at a time and in order, when the calling thread holds neither lock and no
    // other thread is running them (that one runs these too). A throw is logged and the next call runs.
    static void dispatch();
    // Whether kept calls wait for a dispatch point.
    static bool callsWaiting();
    // The display's tear-down: lets go of the kept calls left unrun (their captures released on the
    // calling thread, which must hold neither lock) and answers how many there were.
    static int dropKeptCalls();
    // Runs call on the calling thread in the application's turn when the turn is free (a repaint's serial
    // calls): the calls kept before it run first, the calls it keeps follow it, and its throw reaches the
    // caller. Not run (false) while another thread has the turn, where the thread holds either lock, or
    // once the application has been told to destroy itself.
    static bool callInTurn(const std::function<void()>& call);
    // Threads blocked until the turn is theirs (callInTurn, ask).
    static int threadsWaitingForTurn();
    // The destroy delivered to the application ends its calls: it waits for the call in progress, if any,
    // none kept or serial runs after it, and the display's tear-down lets go of them. The screens' set-up
    // for the next application begins them again.
    static void endApplicationCalls();
    static void beginApplicationCalls();
    // Runs ask, application code that answers the library, now: with no lock held and never beside a kept
    // call or another ask. The caller must hold neither lock (false returned, ask not run, otherwise). A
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
