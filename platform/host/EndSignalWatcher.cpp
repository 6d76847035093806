#include "platform/host/EndSignalWatcher.h"

#include <pthread.h>
#include <signal.h>

#include <utility>

#include "platform/host/EndSignals.h"

namespace platform {

EndSignalWatcher::EndSignalWatcher(std::function<void(int signal)> onEnd) {
    const sigset_t ends = EndSignals::set();
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        if (sigismember(&ends, signal) == 1) {
            m_wakeSignal = signal;
            break;
        }
    }
    // Every end signal started ignored: nothing to wait for.
    if (m_wakeSignal == 0) return;
    pthread_sigmask(SIG_BLOCK, &ends, nullptr);
    // The wait has no time limit (an idle program should not wake ten times a second to look for a
    // signal); the destructor ends it with a signal sent to this thread alone.
    m_thread = std::thread([this, ends, onEnd = std::move(onEnd)] {
        while (!m_stop.load()) {
            const int signal = sigwaitinfo(&ends, nullptr);
            if (signal > 0 && !m_stop.load()) onEnd(signal);
        }
    });
}

EndSignalWatcher::~EndSignalWatcher() {
    if (!m_thread.joinable()) return;
    m_stop.store(true);
    // Blocked on that thread as on every other, so it stays pending there until its wait takes it.
    pthread_kill(m_thread.native_handle(), m_wakeSignal);
    m_thread.join();
}

}  // namespace platform
