// The screens' lock as another thread sees it: a thread's nested holds keep the lock until the outermost
// ends; the application calls kept under it run only at a dispatch point with no lock held, in order,
// one at a time whatever the threads, and none is lost when the thread that kept it ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "shell/LCDUILock.h"

namespace {

using javax::microedition::lcdui::LCDUIGuard;
using javax::microedition::lcdui::LCDUILock;

// Whether another thread can take the lock now (it lets go at once when it can).
bool freeForAnotherThread() {
    bool taken = false;
    std::thread other([&taken] {
        if (LCDUILock::mutex().try_lock()) {
            taken = true;
            LCDUILock::mutex().unlock();
        }
    });
    other.join();
    return taken;
}

TEST(LCDUILockConcurrencyTest, NestedHoldsKeepTheLockUntilTheOutermostEnds) {
    ASSERT_TRUE(freeForAnotherThread());
    {
        LCDUIGuard outer(LCDUILock::mutex());
        {
            LCDUIGuard middle(LCDUILock::mutex());
            {
                LCDUIGuard inner(LCDUILock::mutex());
                EXPECT_TRUE(LCDUILock::mutex().try_lock());
                LCDUILock::mutex().unlock();
                EXPECT_FALSE(freeForAnotherThread());
            }
            EXPECT_FALSE(freeForAnotherThread());
        }
        EXPECT_FALSE(freeForAnotherThread());
        EXPECT_TRUE(LCDUILock::heldByCurrentThread());
    }
    EXPECT_FALSE(LCDUILock::heldByCurrentThread());
    EXPECT_TRUE(freeForAnotherThread());
}

TEST(LCDUILockConcurrencyTest, KeptCallsRunAtTheNextDispatchPointWithTheLockFree) {
    std::atomic<int> runs{0};
    bool freeWhenRun = false;
    {
        LCDUIGuard outer(LCDUILock::mutex());
        {
            LCDUIGuard inner(LCDUILock::mutex());
            LCDUILock::callOutside([&] {
                ++runs;
                freeWhenRun = !LCDUILock::heldByCurrentThread() && freeForAnotherThread();
            });
        }
        // Under a hold, a dispatch point is no dispatch point, and an ask is refused.
        LCDUILock::dispatch();
        bool asked = false;
        EXPECT_FALSE(LCDUILock::ask([&] { asked = true; }));
        EXPECT_FALSE(asked);
    }
    EXPECT_EQ(runs.load(), 0);
    LCDUILock::dispatch();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(freeWhenRun);
}

TEST(LCDUILockConcurrencyTest, CallsKeptByAnEndedThreadRunInOrderAndAThrowStopsNoneBehindIt) {
    std::vector<int> order;
    std::thread keeper([&order] {
        LCDUIGuard hold(LCDUILock::mutex());
        LCDUILock::callOutside([&order] { order.push_back(1); });
        LCDUILock::callOutside([] { throw std::runtime_error("the application's own fault"); });
        LCDUILock::callOutside([&order] {
            order.push_back(2);
            // Kept from inside a kept call: it runs in the same dispatch, after this one.
            LCDUILock::callOutside([&order] { order.push_back(3); });
        });
    });
    keeper.join();
    EXPECT_TRUE(LCDUILock::callsWaiting());
    LCDUILock::dispatch();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(LCDUILock::callsWaiting());
}

// A call made where no lock is held runs at once only when nothing waits: a call kept earlier by another
// thread runs first.
TEST(LCDUILockConcurrencyTest, ACallMadeAtOnceNeverRunsAheadOfKeptCalls) {
    std::vector<int> order;
    std::thread keeper([&order] {
        LCDUIGuard hold(LCDUILock::mutex());
        LCDUILock::callOutside([&order] { order.push_back(1); });
    });
    keeper.join();
    ASSERT_FALSE(LCDUILock::heldByCurrentThread());
    LCDUILock::callOutside([&order] { order.push_back(2); });
    EXPECT_TRUE(order.empty()) << "the call ran ahead of the one kept before it";
    LCDUILock::dispatch();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// A thread that ends inside a hold of the paint lock (its last hold never ended) hands the last
// references it let go of on: they go at the next dispatch point, on that thread, not while the ending
// thread still counts as holding a lock.
TEST(LCDUILockConcurrencyTest, AThreadThatEndsInsideAHoldHandsItsDropsOn) {
    struct Tracked {
        explicit Tracked(std::atomic<std::thread::id>& on) : destroyedOn(on) {}
        ~Tracked() { destroyedOn.store(std::this_thread::get_id()); }
        std::atomic<std::thread::id>& destroyedOn;
    };
    std::atomic<std::thread::id> destroyedOn{};
    std::thread ender([&destroyedOn] {
        auto last = std::make_shared<Tracked>(destroyedOn);
        LCDUILock::notePaintHold();
        LCDUILock::dropOutside(std::move(last));
        // Ends without the matching release.
    });
    ender.join();
    EXPECT_EQ(destroyedOn.load(), std::thread::id()) << "let go of while its thread still held a lock";
    EXPECT_TRUE(LCDUILock::callsWaiting());
    LCDUILock::dispatch();
    EXPECT_EQ(destroyedOn.load(), std::this_thread::get_id());
    EXPECT_FALSE(LCDUILock::callsWaiting());
}

// Threads that each keep calls and dispatch, and threads that ask, while every call counts how many
// run at once.
TEST(LCDUILockConcurrencyTest, KeptCallsAndAsksNeverRunTwoAtOnce) {
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> runs{0};
    auto body = [&] {
        if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        inside.fetch_sub(1);
        runs.fetch_add(1);
    };
    constexpr int kThreads = 4;
    constexpr int kCallsEach = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kCallsEach; ++i) {
                if (t % 2 == 0) {
                    {
                        LCDUIGuard hold(LCDUILock::mutex());
                        LCDUILock::callOutside(body);
                    }
                    LCDUILock::dispatch();
                } else {
                    EXPECT_TRUE(LCDUILock::ask(body));
                }
            }
        });
    }
    for (std::thread& t : threads) t.join();
    LCDUILock::dispatch();
    EXPECT_EQ(runs.load(), kThreads * kCallsEach);
    EXPECT_EQ(overlaps.load(), 0);
}

}  // namespace
