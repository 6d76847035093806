// A stand-in for the sound device, put in place as the audio session's way of opening its output: each
// open is counted, waits until the test lets opens through, and answers a fresh fake output (or none,
// as on a machine where nothing opens).
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/audio/AudioSession.h"
#include "tests/support/Eventually.h"
#include "tests/support/FakeAudioOutput.h"

namespace testsupport {

class GatedAudioDevice {
public:
    GatedAudioDevice() {
        current().store(this);
        platform::AudioSession::setOutputOpener(&open);
    }
    // Lets a waiting open end and drops the session's output, before the session is given back its own
    // way of opening.
    ~GatedAudioDevice() {
        release();
        platform::AudioSession::shutdown();
        platform::AudioSession::setOutputOpener(nullptr);
        current().store(nullptr);
    }
    GatedAudioDevice(const GatedAudioDevice&) = delete;
    GatedAudioDevice& operator=(const GatedAudioDevice&) = delete;

    // Opens waiting now, and those to come, go through.
    void release() {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_released = true;
        }
        m_releasedSignal.notify_all();
    }
    // Opens from now on answer no output.
    void failOpens(bool fail) { m_fail.store(fail); }

    // Opens begun so far.
    int opens() { return m_opens.load(); }
    bool waitForOpens(int count) {
        return eventually([&] { return m_opens.load() >= count; });
    }
    // The output the last open answered, while anyone still holds it.
    std::shared_ptr<FakeAudioOutput> lastOpened() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_lastOpened.lock();
    }

private:
    static std::atomic<GatedAudioDevice*>& current() {
        static std::atomic<GatedAudioDevice*> device{nullptr};
        return device;
    }
    static std::shared_ptr<platform::AudioOutput> open() {
        GatedAudioDevice* self = current().load();
        if (self == nullptr) return nullptr;
        self->m_opens.fetch_add(1);
        std::unique_lock<std::mutex> guard(self->m_lock);
        self->m_releasedSignal.wait(guard, [self] { return self->m_released; });
        if (self->m_fail.load()) return nullptr;
        auto output = std::make_shared<FakeAudioOutput>();
        self->m_lastOpened = output;
        return output;
    }

    std::mutex m_lock;  // guards m_released and m_lastOpened
    std::condition_variable m_releasedSignal;
    bool m_released = false;
    std::weak_ptr<FakeAudioOutput> m_lastOpened;
    std::atomic<int> m_opens{0};
    std::atomic<bool> m_fail{false};
};

}  // namespace testsupport
