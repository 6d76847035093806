/*
 * Implements the runtime Thread over a pool of ThreadImp records. Each constructor body calls
 * initialiseTarget, which first reclaims finished records and then, under poolMutex, takes a slot
 * and stores a new record there. The pool array, its size and its slots are read and changed only
 * while poolMutex is held; currentThread, activeCount and join rely on that lock. Tear-down
 * reclaims, sets the remaining records aside and frees the array, after which currentThread
 * answers null.
 */
#include "library/Thread.h"

#include <cstdlib>
#include <new>

#include "library/ThreadImp.h"
#include "runtime/IllegalArgumentException.h"

constinit JavaPtr<java::lang::Thread> _mainThread;

namespace java::lang {

ThreadImp** Thread::ThreadImpPool = nullptr;
std::atomic<int32_t> Thread::threadPoolSize{0};
std::atomic<int32_t> Thread::numRunningThreads{0};
std::mutex Thread::poolMutex;

std::condition_variable& Thread::terminationSignal() {
    static auto* signal = new std::condition_variable();
    return *signal;
}

namespace {

// With poolMutex held: the lowest free slot, or a new last one (the pool grows one entry at a time
// and never shrinks).
int32_t chooseSlotLocked() {
    const int32_t size = Thread::threadPoolSize.load(std::memory_order_relaxed);
    if (Thread::ThreadImpPool == nullptr) {
        // calloc zeroes the single entry, so the first slot starts free; the first call sets the
        // size to 1 and answers slot 0.
        auto* pool = static_cast<ThreadImp**>(std::calloc(1, sizeof(ThreadImp*)));
        if (pool == nullptr) throw std::bad_alloc();
        Thread::ThreadImpPool = pool;
        Thread::threadPoolSize.store(1, std::memory_order_relaxed);
        return 0;
    }
    for (int32_t i = 0; i < size; ++i) {
        if (Thread::ThreadImpPool[i] == nullptr) return i;
    }
    // When every slot is taken, the array grows by one. For example, with slots 0 to 2 in use and
    // a size of 3, it is reallocated to 4 entries and answers 3.
    auto* grown = static_cast<ThreadImp**>(
        std::realloc(Thread::ThreadImpPool, sizeof(ThreadImp*) * static_cast<size_t>(size + 1)));
    if (grown == nullptr) throw std::bad_alloc();
    // realloc leaves the added entry unset; it must be null so that later scans treat it as free.
    grown[size] = nullptr;
    Thread::ThreadImpPool = grown;
    Thread::threadPoolSize.store(size + 1, std::memory_order_relaxed);
    return size;
}

}  // namespace

Thread::~Thread() {
    delete m_record;
    m_record = nullptr;
}

Thread* Thread::TESLinvokeconstructor() {
    Object::TESLinvokeconstructor();
    initialiseTarget(JavaPtr<Runnable>(this), nullptr);
    return this;
}

Thread* Thread::TESLinvokeconstructor(const JavaPtr<String>& threadName) {
    Object::TESLinvokeconstructor();
    initialiseTarget(JavaPtr<Runnable>(this), threadName);
    return this;
}

Thread* Thread::TESLinvokeconstructor(const JavaPtr<Runnable>& target) {
    Object::TESLinvokeconstructor();
    initialiseTarget(target, nullptr);
    return this;
}

Thread* Thread::TESLinvokeconstructor(const JavaPtr<Runnable>& target, const JavaPtr<String>& threadName) {
    Object::TESLinvokeconstructor();
    initialiseTarget(target, threadName);
    return this;
}

void Thread::initialiseTarget(const JavaPtr<Runnable>& target, const JavaPtr<String>& threadName) {
    priority.store(NORM_PRIORITY, std::memory_order_relaxed);
    // Finished threads go first, so that their slots can be reused.
    ThreadImp::destroyTerminatedThreads();
    {
        std::lock_guard<std::mutex> lock(poolMutex);
        const int32_t chosen = chooseSlotLocked();
        m_record = new ThreadImp(target, chosen, this);
        // The slot is chosen and filled inside the same locked section, so another creation cannot
        // be handed the same slot in between.
        ThreadImpPool[chosen] = m_record;
        slot = chosen;
    }
    if (threadName) {
        name = threadName;
    } else {
        String prefix("Thread-");
        // The slot number becomes the default name: slot 2 gives "Thread-2".
        name = prefix + slot;
    }
}

void Thread::start() {
    if (m_record != nullptr) m_record->start();
}

JavaPtr<String> Thread::toString() {
    String prefix("Thread[");
    // A thread named "worker" with priority 5 gives "Thread[worker,5,main]".
    return prefix + JavaPtr<Object>(name) + "," + getPriority() + ",main]";
}

void Thread::setPriority(int32_t newPriority) {
    // Values such as 0 or 11 throw, and the stored priority stays as it was.
    if (newPriority < MIN_PRIORITY || newPriority > MAX_PRIORITY) throw IllegalArgumentException();
    priority.store(newPriority, std::memory_order_relaxed);
}

bool Thread::isAlive() const {
    return m_record != nullptr && m_record->started.load(std::memory_order_acquire) &&
           !m_record->terminated.load(std::memory_order_acquire);
}

void Thread::join() {
    if (m_record == nullptr) return;
    std::unique_lock<std::mutex> lock(poolMutex);
    // This check and the wait's predicate run under poolMutex, the mutex the termination is
    // signalled under, so a thread that ends between the check and the wait is not missed.
    if (!m_record->started.load(std::memory_order_relaxed)) return;
    terminationSignal().wait(lock, [this] { return m_record->terminated.load(std::memory_order_acquire); });
}

JavaPtr<Thread> Thread::currentThread() {
    std::lock_guard<std::mutex> lock(poolMutex);
    if (ThreadImpPool == nullptr) return nullptr;
    const int32_t size = threadPoolSize.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < size; ++i) {
        ThreadImp* record = ThreadImpPool[i];
        // The first record whose POSIX thread is the caller answers with its own Thread.
        if (record != nullptr && record->isCurrentThread()) return record->thread;
    }
    return _mainThread;
}

void Thread::yield() {
    ThreadImp::yield();
}

void Thread::sleep(long long ms) {
    ThreadImp::sleep(ms);
}

int32_t Thread::activeCount() {
    std::lock_guard<std::mutex> lock(poolMutex);
    if (ThreadImpPool == nullptr) return 0;
    int32_t count = 0;
    const int32_t size = threadPoolSize.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < size; ++i) {
        if (ThreadImpPool[i] != nullptr) ++count;
    }
    return count;
}

int32_t Thread::findUnusedSlot() {
    std::lock_guard<std::mutex> lock(poolMutex);
    // Reserves nothing: when every slot is full, the pool still grows by one free entry.
    return chooseSlotLocked();
}

void Thread::tidyUpNormal() {
    ThreadImp::destroyTerminatedThreads();
    std::lock_guard<std::mutex> lock(poolMutex);
    // Records still listed are set aside before the array goes, because free releases only the
    // array and not the records.
    ThreadImp::setAsidePoolLocked();
    std::free(ThreadImpPool);
    ThreadImpPool = nullptr;
}

void Thread::iterateThreads() {
    // Yielding first gives running threads a chance to finish before the reclaim pass.
    yield();
    ThreadImp::destroyTerminatedThreads();
}

}  // namespace java::lang
