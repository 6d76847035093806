#include "runtime/LockObject.h"

#include <cassert>

#include "runtime/ObjectMonitor.h"
#include "runtime/ThreadBlockPool.h"

// Tokens live for one synchronized block, so each thread keeps a few freed ones for its next blocks
// instead of going to the heap each time.
using TokenPool = ThreadBlockPool<sizeof(LockObject), 8>;

void* LockObject::operator new(std::size_t size) {
    return TokenPool::allocate(size);
}

void LockObject::operator delete(void* storage, std::size_t size) noexcept {
    TokenPool::release(storage, size);
}

LockObject::~LockObject() {
    java::lang::Smart* locked = m_lockedObject.get();
    if (locked == nullptr) return;
    const uint64_t me = java::lang::ObjectMonitor::currentThreadToken();
    assert(locked->m_monitorOwner.load(std::memory_order_relaxed) == me &&
           "a monitor token was released on a thread that does not hold the monitor; keep tokens local");
    locked->leaveMonitor(me);
    m_lockedObject = nullptr;
}
