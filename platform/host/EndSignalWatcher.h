// Turns the end signals (see EndSignals) into the host's end, on a thread of its own: the one place that
// takes them. Held from the program's start, a signal that came before the watcher is taken as it starts.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace platform {

class EndSignalWatcher {
public:
    // onEnd runs on the watcher's thread with each signal taken: the host's terminate(), which must act on
    // an end asked before its loop runs as well.
    explicit EndSignalWatcher(std::function<void(int signal)> onEnd);
    ~EndSignalWatcher();
    EndSignalWatcher(const EndSignalWatcher&) = delete;
    EndSignalWatcher& operator=(const EndSignalWatcher&) = delete;

private:
    std::atomic<bool> m_stop{false};
    // The signal that ends the thread's wait, sent to it alone; 0 with no end signal to wait for.
    int m_wakeSignal = 0;
    std::thread m_thread;
};

}  // namespace platform
