// The per-thread pools of freed blocks behind String: a block is never handed out while a string still
// lives in it, strings cross threads and outlive the thread that made them, and a thread's pool goes back
// to the heap when the thread ends, strings dropped during its end included.
#include "runtime/ThreadBlockPool.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/Long.h"
#include "runtime/String.h"
#include "tests/support/StringText.h"

namespace {

using java::lang::Long;
using java::lang::String;
using java::lang::StringBlockPool;
using testsupport::narrow;

// Values of one to a dozen digits, some negative, so that some texts live outside the string's own storage.
long long sampleValue(int thread, int round, int index) {
    const long long value = (static_cast<long long>(thread) * 1000 + round) * 100 + index;
    return index % 3 == 0 ? -value : value * (index % 2 == 0 ? 1 : 100003);
}

using SmallPool = ThreadBlockPool<48, 4>;

TEST(ThreadBlockPool, AFreedBlockIsTheNextOneHandedOutOnItsThread) {
    if (!SmallPool::kPools) GTEST_SKIP() << "no pools under the address sanitizer";
    const int pooled = SmallPool::pooledOnThisThread();
    void* block = SmallPool::allocate(48);
    SmallPool::release(block, 48);
    void* again = SmallPool::allocate(48);
    EXPECT_EQ(again, block);
    EXPECT_EQ(SmallPool::pooledOnThisThread(), pooled);
    SmallPool::release(again, 48);
}

TEST(ThreadBlockPool, AThreadKeepsAtMostItsCapacityAndHandsEachBlockOutOnce) {
    if (!SmallPool::kPools) GTEST_SKIP() << "no pools under the address sanitizer";
    std::vector<void*> blocks;
    for (int i = 0; i < 7; ++i) blocks.push_back(SmallPool::allocate(48));
    for (void* block : blocks) SmallPool::release(block, 48);
    EXPECT_EQ(SmallPool::pooledOnThisThread(), 4);
    std::vector<void*> again;
    for (int i = 0; i < 7; ++i) again.push_back(SmallPool::allocate(48));
    EXPECT_EQ(SmallPool::pooledOnThisThread(), 0);
    for (size_t i = 0; i < again.size(); ++i) {
        for (size_t j = 0; j < i; ++j) EXPECT_NE(again[i], again[j]) << "blocks " << i << " and " << j;
    }
    for (void* block : again) SmallPool::release(block, 48);
}

TEST(ThreadBlockPool, BlocksOfAnotherSizeAreNotPooled) {
    // A subclass inherits the pool's operators with a larger size: its block must not be handed out as one
    // of the pool's size.
    using Pool = ThreadBlockPool<40, 4>;
    void* larger = Pool::allocate(96);
    Pool::release(larger, 96);
    EXPECT_EQ(Pool::pooledOnThisThread(), 0);
    void* block = Pool::allocate(40);
    Pool::release(block, 40);
    EXPECT_EQ(Pool::pooledOnThisThread(), Pool::kPools ? 1 : 0);
}

TEST(ThreadBlockPool, ADroppedStringsBlockMakesTheNextString) {
    if (!StringBlockPool::kPools) GTEST_SKIP() << "no pools under the address sanitizer";
    JavaPtr<String> first = Long::toString(12345);
    const void* block = first.get();
    first = nullptr;
    JavaPtr<String> second = Long::toString(-6);
    EXPECT_EQ(static_cast<const void*>(second.get()), block);
    EXPECT_EQ(narrow(second), "-6");
}

// Each thread holds more strings than its pool keeps, drops some in an order that changes every round and
// makes new ones in their place: a block handed out twice, or shared between threads, shows as a wrong text.
TEST(ThreadBlockPoolConcurrency, StringsMadeAndDroppedOnManyThreadsKeepTheirText) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 60;
    constexpr size_t kHeld = 48;
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            std::vector<JavaPtr<String>> held(kHeld);
            std::vector<long long> values(kHeld);
            for (int round = 0; round < kRounds; ++round) {
                for (size_t step = 0; step < kHeld; ++step) {
                    const size_t i = (step * 7 + static_cast<size_t>(round) * 5) % kHeld;
                    if ((i + static_cast<size_t>(round)) % 3 != 0) held[i] = nullptr;
                }
                for (size_t i = 0; i < kHeld; ++i) {
                    if (held[i]) continue;
                    values[i] = sampleValue(t, round, static_cast<int>(i));
                    held[i] = Long::toString(values[i]);
                }
                for (size_t i = 0; i < kHeld; ++i) {
                    const std::string seen = narrow(held[i]);
                    const std::string expected = std::to_string(values[i]);
                    if (seen != expected && failures[static_cast<size_t>(t)].empty())
                        failures[static_cast<size_t>(t)] =
                            "round " + std::to_string(round) + " slot " + std::to_string(i) + ": " + seen;
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[static_cast<size_t>(t)], "") << "thread " << t;
}

// Producers make strings that consumers check and drop: every consumer's pool fills with blocks made on
// other threads, which its own strings then reuse while the producers go on making theirs.
TEST(ThreadBlockPoolConcurrency, StringsDroppedOnAnotherThreadKeepTheirText) {
    constexpr int kProducers = 4;
    constexpr int kConsumers = 4;
    constexpr int kPerProducer = 3000;
    struct Made {
        JavaPtr<String> text;
        long long value = 0;
    };
    // Guards queue and producersLeft.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Made> queue;
    int producersLeft = kProducers;
    std::vector<std::string> failures(kConsumers);
    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p) {
        threads.emplace_back([p, &mutex, &changed, &queue, &producersLeft] {
            for (int i = 0; i < kPerProducer; ++i) {
                const long long value = sampleValue(p, i / 100, i % 100);
                Made made{Long::toString(value), value};
                std::lock_guard<std::mutex> lock(mutex);
                queue.push_back(std::move(made));
                changed.notify_one();
            }
            std::lock_guard<std::mutex> lock(mutex);
            --producersLeft;
            changed.notify_all();
        });
    }
    for (int c = 0; c < kConsumers; ++c) {
        threads.emplace_back([c, &mutex, &changed, &queue, &producersLeft, &failures] {
            std::string& failure = failures[static_cast<size_t>(c)];
            std::vector<JavaPtr<String>> own;
            for (long long count = 0;; ++count) {
                Made made;
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    changed.wait(lock, [&] { return !queue.empty() || producersLeft == 0; });
                    if (queue.empty()) break;
                    made = std::move(queue.front());
                    queue.pop_front();
                }
                if (narrow(made.text) != std::to_string(made.value) && failure.empty())
                    failure = "received " + narrow(made.text) + " for " + std::to_string(made.value);
                made.text = nullptr;
                // The consumer's own strings come from the blocks just given back.
                own.push_back(Long::toString(count * 7 + c));
                if (own.size() == 16) {
                    for (size_t i = 0; i < own.size(); ++i) {
                        const long long expected = (count - 15 + static_cast<long long>(i)) * 7 + c;
                        if (narrow(own[i]) != std::to_string(expected) && failure.empty())
                            failure = "own " + narrow(own[i]) + " for " + std::to_string(expected);
                    }
                    own.clear();
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int c = 0; c < kConsumers; ++c) EXPECT_EQ(failures[static_cast<size_t>(c)], "") << "consumer " << c;
}

TEST(ThreadBlockPoolConcurrency, StringsOutliveTheThreadsThatMadeThem) {
    constexpr int kThreads = 8;
    constexpr int kEach = 100;
    std::vector<std::vector<JavaPtr<String>>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &made] {
            // The thread's pool fills first, so the kept strings partly live in blocks it had pooled.
            for (int i = 0; i < kEach; ++i) Long::toString(i);
            for (int i = 0; i < kEach; ++i)
                made[static_cast<size_t>(t)].push_back(Long::toString(sampleValue(t, 0, i)));
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kEach; ++i) {
            ASSERT_EQ(narrow(made[static_cast<size_t>(t)][static_cast<size_t>(i)]),
                      std::to_string(sampleValue(t, 0, i)))
                << "thread " << t << " string " << i;
        }
    }
    made.clear();
    for (int i = 0; i < kEach; ++i)
        EXPECT_EQ(narrow(Long::toString(sampleValue(99, 1, i))), std::to_string(sampleValue(99, 1, i)));
}

// Waves of threads that fill their pools and end, counted by the pool itself. Each thread also holds strings
// in a thread-local object made before its pool was opened, so they are dropped after the pool was given
// back: they must go to the heap, not into a pool nobody will empty, and that object sees the pool's count
// on the ending thread once the pool is gone.
TEST(ThreadBlockPoolConcurrency, EndingThreadsGiveTheirPooledBlocksBack) {
    if (!StringBlockPool::kPools) GTEST_SKIP() << "no pools under the address sanitizer";
    constexpr int kThreads = 16;
    constexpr int kRounds = 3;
    constexpr size_t kLate = 8;
    struct Seen {
        int pooledAtEnd = -1;
        int pooledAfterPoolWasGivenBack = -1;
    };
    struct LateStrings {
        std::vector<JavaPtr<String>> strings;
        int* pooledAfter = nullptr;
        ~LateStrings() {
            strings.clear();
            if (pooledAfter != nullptr) *pooledAfter = StringBlockPool::pooledOnThisThread();
        }
    };
    std::vector<Seen> seen(kThreads * kRounds);
    const long long givenBackBefore = StringBlockPool::givenBackAtThreadEnds();
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            Seen& mine = seen[static_cast<size_t>(round * kThreads + t)];
            threads.emplace_back([t, round, &mine] {
                thread_local LateStrings late;
                late.pooledAfter = &mine.pooledAfterPoolWasGivenBack;
                {
                    std::vector<JavaPtr<String>> held;
                    for (int i = 0; i < 100; ++i) held.push_back(Long::toString(sampleValue(t, round, i)));
                    for (size_t i = 0; i < kLate; ++i) late.strings.push_back(std::move(held[i]));
                }
                mine.pooledAtEnd = StringBlockPool::pooledOnThisThread();
            });
        }
        for (std::thread& thread : threads) thread.join();
    }
    long long pooledAtEnds = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        // The strings dropped in the body fill the pool: a pool that was never used would prove nothing.
        EXPECT_GT(seen[i].pooledAtEnd, 0) << "thread " << i;
        EXPECT_EQ(seen[i].pooledAfterPoolWasGivenBack, 0) << "thread " << i;
        pooledAtEnds += seen[i].pooledAtEnd;
    }
    EXPECT_EQ(StringBlockPool::givenBackAtThreadEnds() - givenBackBefore, pooledAtEnds);
}

}  // namespace
