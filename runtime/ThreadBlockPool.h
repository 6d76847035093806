// Per-thread pools of freed blocks of one size, for classes whose objects are made and freed at a high
// rate (a String for every number turned into text, a monitor token for every synchronized block). A block
// freed on any thread joins that thread's pool; a thread's pool goes back to the heap when the thread ends.
#pragma once

#include <atomic>
#include <cstddef>
#include <new>

// Under the address sanitizer every block comes from the heap and goes back to it at once, so that a use
// after free or a leak is still reported for each object. The thread sanitizer keeps the pools: a block
// changes threads only in the order the reference count sets, which it sees, and the threaded tests that
// run under it are the ones that exercise the pools.
#if defined(__SANITIZE_ADDRESS__)
#define QUILL_THREAD_BLOCK_POOLS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILL_THREAD_BLOCK_POOLS 0
#endif
#endif
#ifndef QUILL_THREAD_BLOCK_POOLS
#define QUILL_THREAD_BLOCK_POOLS 1
#endif

template <std::size_t BlockSize, int MaxPooled>
class ThreadBlockPool {
public:
    static constexpr bool kPools = QUILL_THREAD_BLOCK_POOLS != 0;

    // Never null (it throws instead), which the optimiser must know to see the new object as a whole one.
    [[gnu::returns_nonnull]] static void* allocate(std::size_t size) {
        if constexpr (kPools) {
            State& pool = s_state;
            if (size == BlockSize && pool.head != nullptr) {
                FreeBlock* block = pool.head;
                pool.head = block->next;
                --pool.count;
                return block;
            }
        }
        return ::operator new(size);
    }

    static void release(void* block, std::size_t size) noexcept {
        if constexpr (kPools) {
            State& pool = s_state;
            if (size == BlockSize && pool.count < MaxPooled && (pool.phase == Phase::kOpen || open())) {
                pool.head = new (block) FreeBlock{pool.head};
                ++pool.count;
                return;
            }
        }
        ::operator delete(block);
    }

    // The blocks the calling thread holds.
    static int pooledOnThisThread() noexcept { return s_state.count; }
    // The blocks that ended threads' pools gave back to the heap, over the life of the process.
    static long long givenBackAtThreadEnds() noexcept { return s_givenBack.load(std::memory_order_relaxed); }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    // A pool is opened by the first block its thread frees and closed when the thread ends: blocks freed
    // after that (by thread-local objects destroyed later) go back to the heap.
    enum class Phase : unsigned char { kUnused, kOpen, kClosed };
    // Trivial, so that the fast paths read it without an initialisation check.
    struct State {
        FreeBlock* head;
        int count;
        Phase phase;
    };
    struct ExitDrain {
        ~ExitDrain() {
            State& pool = s_state;
            pool.phase = Phase::kClosed;
            long long givenBack = 0;
            while (pool.head != nullptr) {
                FreeBlock* block = pool.head;
                pool.head = block->next;
                ::operator delete(block);
                ++givenBack;
            }
            pool.count = 0;
            s_givenBack.fetch_add(givenBack, std::memory_order_relaxed);
        }
    };

    // Registers the drain for the thread's exit the first time; false once the thread is ending.
    static bool open() noexcept {
        State& pool = s_state;
        if (pool.phase == Phase::kClosed) return false;
        static thread_local ExitDrain drain;
        (void)drain;
        pool.phase = Phase::kOpen;
        return true;
    }

    static inline thread_local State s_state{};
    // Touched once per ending thread, never on the paths that hand out and take back blocks.
    static inline std::atomic<long long> s_givenBack{0};
};
