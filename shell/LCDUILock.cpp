#include "shell/LCDUILock.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <exception>
#include <thread>
#include <utility>

#include "platform/host/Host.h"
#include "runtime/String.h"
#include "runtime/Throwable.h"
#include "shell/TickerWake.h"

namespace javax::microedition::lcdui {

namespace {

// What one thread knows of its own holds; no other thread reads it.
struct ThreadHolds {
    int depth = 0;
    // Holds of the paint lock.
    int paintDepth = 0;
    // The thread runs application code for the screens (a kept call or an ask).
    bool inApplication = false;
    // Last references let go under a hold, dropped when the thread's last hold of either lock ends. A
    // plain pointer, so that it outlives the thread's other thread_locals.
    std::deque<std::function<void()>>* drops = nullptr;
    bool dropping = false;
    // While a call made where no lock was held runs at once: the calls it keeps, which follow it.
    std::deque<std::function<void()>>* followers = nullptr;
};

thread_local ThreadHolds perThread;

ThreadHolds& holds() {
    return perThread;
}

void keepCall(std::function<void()> call);

// A thread that ends with drops waiting (inside a hold it never ended) hands them on to the kept calls.
struct DropsOwner {
    ~DropsOwner() {
        std::deque<std::function<void()>>* drops = std::exchange(perThread.drops, nullptr);
        if (drops == nullptr) return;
        for (std::function<void()>& drop : *drops) keepCall(std::move(drop));
        delete drops;
    }
};

void runDropsIfFree(ThreadHolds& mine) {
    if (mine.depth > 0 || mine.paintDepth > 0 || mine.dropping || mine.drops == nullptr) return;
    mine.dropping = true;
    while (mine.drops != nullptr && !mine.drops->empty()) {
        std::function<void()> drop = std::move(mine.drops->front());
        mine.drops->pop_front();
        // A destructor that throws is the application's fault; the other drops still run.
        try {
            drop();
        } catch (...) {
            std::fprintf(stderr, "quill: a destructor of the application's threw\n");
        }
    }
    mine.dropping = false;
}

// The kept calls, in order. A plain mutex kept only for a push or a pop: application code never runs
// under it. Never destroyed, so that a call kept while statics are torn down finds it.
struct KeptCalls {
    std::mutex mutex;
    std::deque<std::function<void()>> calls;
    // How many were ever kept, and taken off (run or let go).
    std::atomic<uint64_t> keptSoFar{0};
    std::atomic<uint64_t> takenSoFar{0};
};

KeptCalls& kept() {
    static KeptCalls* calls = new KeptCalls();
    return *calls;
}

// Held while application code runs for the screens: one call at a time.
std::mutex& applicationTurn() {
    static std::mutex* turn = new std::mutex();
    return *turn;
}

// Set once the application has been told to destroy itself: no kept call runs after that, and the
// display's tear-down lets go of them. Cleared when the screens are set up for the next application.
std::atomic<bool> applicationEnded{false};

// Threads blocked until the application's turn is theirs.
std::atomic<int> turnWaiters{0};

// Takes the application's turn, waiting while another thread has it.
void takeTurn(std::unique_lock<std::mutex>& turn) {
    if (turn.try_lock()) return;
    turnWaiters.fetch_add(1);
    struct Waited {
        ~Waited() { turnWaiters.fetch_sub(1); }
    } waited;
    turn.lock();
}

void logThrown(const char* what, const char* message) {
    std::fprintf(stderr, "quill: an application call threw %s: %s\n", what, message);
}

void keepCall(std::function<void()> call) {
    KeptCalls& k = kept();
    std::lock_guard<std::mutex> lock(k.mutex);
    k.calls.push_back(std::move(call));
    k.keptSoFar.fetch_add(1);
}

bool popKept(std::function<void()>& call) {
    KeptCalls& k = kept();
    std::lock_guard<std::mutex> lock(k.mutex);
    if (k.calls.empty()) return false;
    call = std::move(k.calls.front());
    k.calls.pop_front();
    k.takenSoFar.fetch_add(1);
    return true;
}

// Marks the thread as in application code for as long as it lives.
struct InApplicationScope {
    ThreadHolds& mine;
    bool was;
    explicit InApplicationScope(ThreadHolds& m) : mine(m), was(m.inApplication) { mine.inApplication = true; }
    ~InApplicationScope() { mine.inApplication = was; }
    InApplicationScope(const InApplicationScope&) = delete;
    InApplicationScope& operator=(const InApplicationScope&) = delete;
};

// Runs a call whose throw nobody waits for: the user's key or the tick that caused it has been handled
// already. The throw is told, and the calls behind it still run.
void runLogged(std::function<void()>& call) {
    try {
        call();
    } catch (java::lang::Throwable& e) {
        JavaPtr<java::lang::String> message = e.getMessage();
        logThrown(e.getClassTypeName(), message ? toUtf8(message).c_str() : "(no message)");
    } catch (std::exception& e) {
        logThrown("a C++ exception", e.what());
    } catch (...) {
        logThrown("an unknown exception", "(no message)");
    }
}

// A call kept by the call in progress follows it unless the destroy came meanwhile (a call past the
// destroy's wait): then the tear-down lets go of it with the rest.
void runOrLeave(std::function<void()>& call) {
    if (applicationEnded.load()) {
        keepCall(std::move(call));
        return;
    }
    runLogged(call);
}

// Runs a call, then the calls it kept in turn, in order.
void runWithFollowers(ThreadHolds& mine, std::function<void()>& call) {
    std::deque<std::function<void()>> followers;
    std::deque<std::function<void()>>* outer = std::exchange(mine.followers, &followers);
    runLogged(call);
    while (!followers.empty()) {
        std::function<void()> next = std::move(followers.front());
        followers.pop_front();
        runOrLeave(next);
    }
    mine.followers = outer;
}

// Runs a call whose throw reaches the caller, then the calls it kept in turn, in order (those run
// however it ends).
void runThenFollowers(ThreadHolds& mine, const std::function<void()>& call) {
    std::deque<std::function<void()>> followers;
    struct RunFollowers {
        ThreadHolds& mine;
        std::deque<std::function<void()>>& followers;
        ~RunFollowers() {
            while (!followers.empty()) {
                std::function<void()> next = std::move(followers.front());
                followers.pop_front();
                runOrLeave(next);
            }
            mine.followers = nullptr;
        }
    } run{mine, followers};
    mine.followers = &followers;
    call();
}

// Runs the calls kept so far, in order, each followed by the calls it keeps; calls others keep meanwhile
// wait for the next dispatch point, so that no dispatcher is held for good by a steady stream. The caller
// has the application's turn.
void runKept(ThreadHolds& mine) {
    // Left for the display's tear-down, which lets go of them.
    if (applicationEnded.load()) return;
    InApplicationScope inside(mine);
    size_t count = 0;
    {
        KeptCalls& k = kept();
        std::lock_guard<std::mutex> lock(k.mutex);
        count = k.calls.size();
    }
    std::function<void()> call;
    for (size_t i = 0; i < count && !applicationEnded.load() && popKept(call); ++i) {
        runWithFollowers(mine, call);
        // Its captures (the last reference to an item or a listener, maybe) go here, still outside.
        call = nullptr;
    }
}

}  // namespace

LCDUILock& LCDUILock::mutex() {
    static LCDUILock lock;
    return lock;
}

// A thread holds the mutex once however deep its holds nest: a nested hold only counts, so that the
// many small operations a layout or a paint calls under its own hold cost no mutex call each.
void LCDUILock::lock() {
    ThreadHolds& mine = holds();
    if (mine.depth == 0) m_mutex.lock();
    ++mine.depth;
}

bool LCDUILock::try_lock() {
    ThreadHolds& mine = holds();
    if (mine.depth == 0 && !m_mutex.try_lock()) return false;
    ++mine.depth;
    return true;
}

void LCDUILock::unlock() {
    ThreadHolds& mine = holds();
    if (--mine.depth > 0) return;
    m_mutex.unlock();
    runDropsIfFree(mine);
}

bool LCDUILock::heldByCurrentThread() {
    return holds().depth > 0;
}

bool LCDUILock::anyHeldByCurrentThread() {
    const ThreadHolds& mine = holds();
    return mine.depth > 0 || mine.paintDepth > 0;
}

void LCDUILock::callOutside(std::function<void()> call) {
    if (!call) return;
    if (applicationEnded.load()) {
        // Never run: the display's tear-down lets go of it.
        keepCall(std::move(call));
        return;
    }
    ThreadHolds& mine = holds();
    if (mine.depth == 0 && mine.paintDepth == 0 && !mine.inApplication) {
        // Kept where no lock is held (an application's thread tells a listener), it runs now, in turn,
        // when nothing waits ahead of it. Only this call: the thread may hold a mutex of the
        // application's that calls kept by others want.
        std::unique_lock<std::mutex> turn(applicationTurn(), std::try_to_lock);
        if (turn.owns_lock() && !callsWaiting() && !applicationEnded.load()) {
            // The calls it keeps in turn (a command's listener, then the item's own handling) follow it,
            // and only those: the calls others keep meanwhile wait for their dispatch point. Its own
            // throw reaches the caller.
            InApplicationScope inside(mine);
            runThenFollowers(mine, call);
            return;
        }
    }
    if (mine.followers != nullptr) {
        mine.followers->push_back(std::move(call));
        return;
    }
    keepCall(std::move(call));
    // The next dispatch point runs it: the tick's among them, so the ticker is woken.
    TickerWake::wake();
}

void LCDUILock::keepDrop(std::function<void()> drop) {
    ThreadHolds& mine = holds();
    if (mine.drops == nullptr) {
        thread_local DropsOwner owner;
        (void)owner;
        mine.drops = new std::deque<std::function<void()>>();
    }
    mine.drops->push_back(std::move(drop));
}

bool LCDUILock::callsWaiting() {
    KeptCalls& k = kept();
    std::lock_guard<std::mutex> lock(k.mutex);
    return !k.calls.empty();
}

void LCDUILock::dispatch() {
    ThreadHolds& mine = holds();
    // Inside application code the outer run picks up what this thread keeps.
    if (mine.depth > 0 || mine.paintDepth > 0 || mine.inApplication || applicationEnded.load() ||
        !callsWaiting())
        return;
    {
        std::unique_lock<std::mutex> turn(applicationTurn(), std::try_to_lock);
        // Another thread runs the calls; what it leaves waits for the next point.
        if (turn.owns_lock()) runKept(mine);
    }
    if (callsWaiting()) TickerWake::wake();
}

uint64_t LCDUILock::callsKeptSoFar() {
    return kept().keptSoFar.load();
}

uint64_t LCDUILock::callsTakenSoFar() {
    return kept().takenSoFar.load();
}

int LCDUILock::dropKeptCalls() {
    std::deque<std::function<void()>> dropped;
    {
        KeptCalls& k = kept();
        std::lock_guard<std::mutex> lock(k.mutex);
        dropped.swap(k.calls);
        k.takenSoFar.fetch_add(dropped.size());
    }
    // Their captures go here, outside the queue's mutex.
    return static_cast<int>(dropped.size());
}

bool LCDUILock::callInTurn(const std::function<void()>& call) {
    ThreadHolds& mine = holds();
    if (mine.depth > 0 || mine.paintDepth > 0 || applicationEnded.load()) return false;
    if (mine.inApplication) {
        // The turn is this thread's already (a kept call repaints on the ticker, say).
        call();
        return true;
    }
    struct WakeForWaiting {
        ~WakeForWaiting() {
            if (callsWaiting()) TickerWake::wake();
        }
    } wakeAfter;
    // Never waited for: the caller (a repainting thread) may hold a mutex of the application's that the
    // thread with the turn wants. Nor does it run the kept calls: they are listeners, and this thread may
    // be the application's, inside its own repaint and under its own mutex; the ticker runs them, and
    // this call waits behind them.
    std::unique_lock<std::mutex> turn(applicationTurn(), std::try_to_lock);
    if (!turn.owns_lock() || callsWaiting() || applicationEnded.load()) return false;
    // What the call keeps waits for the ticker as well.
    InApplicationScope inside(mine);
    call();
    return true;
}

int LCDUILock::threadsWaitingForTurn() {
    return turnWaiters.load();
}

void LCDUILock::endApplicationCalls() {
    applicationEnded.store(true);
    // A call that found the calls open just before may be starting on another thread: the destroy waits
    // until it is over, so that none begins after it. Every call looks at the flag again in the turn.
    ThreadHolds& mine = holds();
    if (mine.inApplication || mine.depth > 0 || mine.paintDepth > 0) return;
    std::unique_lock<std::mutex> turn(applicationTurn(), std::defer_lock);
    if (turn.try_lock()) return;
    // A host's close arrives on its main thread, and the call in progress may wait for that thread (a
    // listener that shows a native view, say): the main thread goes on running the tasks posted to it.
    platform::Host* host = platform::currentHost();
    if (host != nullptr && !host->isMainThread()) host = nullptr;
    // A call stuck for good (a listener in a network call that never returns) must not keep the program
    // from ending: past the limit the destroy goes on beside it, and the tear-down's own limits end it.
    const auto limit = std::chrono::milliseconds(destroyWaitLimitMs.load());
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    turnWaiters.fetch_add(1);
    while (!turn.try_lock()) {
        if (std::chrono::steady_clock::now() >= giveUp) {
            std::fprintf(stderr, "quill: an application call did not end within %lld ms of the destroy\n",
                         static_cast<long long>(limit.count()));
            break;
        }
        if (host != nullptr) host->runMainTasks();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    turnWaiters.fetch_sub(1);
}

bool LCDUILock::applicationCallsEnded() {
    return applicationEnded.load();
}

void LCDUILock::beginApplicationCalls() {
    applicationEnded.store(false);
}

bool LCDUILock::ask(const std::function<void()>& ask) {
    ThreadHolds& mine = holds();
    if (mine.depth > 0 || mine.paintDepth > 0 || applicationEnded.load()) return false;
    if (mine.inApplication) {
        // Already the application's turn on this thread (a kept call repaints, say).
        ask();
        return true;
    }
    // Whoever has the turn runs application code with no lock of the screens held, so it never waits for
    // this thread, which holds none either.
    {
        std::unique_lock<std::mutex> turn(applicationTurn(), std::defer_lock);
        takeTurn(turn);
        // The destroy may have come while this thread waited: the application may have freed what its
        // item answers from, and the library keeps the item's last answers instead.
        if (applicationEnded.load()) return false;
        InApplicationScope inside(mine);
        ask();
    }
    // Calls kept while the ask had the turn wait for a dispatch point: this thread may be the
    // application's, inside a platform call.
    if (callsWaiting()) TickerWake::wake();
    return true;
}

void LCDUILock::notePaintHold() {
    ++holds().paintDepth;
}

void LCDUILock::notePaintRelease() {
    ThreadHolds& mine = holds();
    --mine.paintDepth;
    runDropsIfFree(mine);
}

}  // namespace javax::microedition::lcdui
