// A mutex whose lock can give up after a bound, for test threads that stand for an application's own
// lock: a wait that reaches the bound shows a hang instead of being one. Built on a condition variable,
// as ThreadSanitizer does not follow std::timed_mutex's timed lock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace testsupport {

class TimedMutex {
public:
    void lock() {
        std::unique_lock<std::mutex> guard(m_mutex);
        m_free.wait(guard, [this] { return !m_held; });
        m_held = true;
    }
    template <class Rep, class Period>
    bool try_lock_for(const std::chrono::duration<Rep, Period>& limit) {
        std::unique_lock<std::mutex> guard(m_mutex);
        if (!m_free.wait_for(guard, limit, [this] { return !m_held; })) return false;
        m_held = true;
        return true;
    }
    bool try_lock() { return try_lock_for(std::chrono::seconds(0)); }
    void unlock() {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_held = false;
        }
        m_free.notify_one();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_free;
    bool m_held = false;
};

}  // namespace testsupport
