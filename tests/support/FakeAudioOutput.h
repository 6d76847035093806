// An audio output on a virtual clock: voices play only as the test advances time, and each answer
// can be made to fail. Shows what the platform player asked of its output.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include "platform/audio/AudioOutput.h"

namespace testsupport {

// Voices and buffers live in maps guarded by one mutex, so the test thread and the player's
// threads may call in at once. Voice and buffer names come from one counter that starts at 1, so 0
// is left for a failed creation and, in Voice::attached, for no buffer.
class FakeAudioOutput : public platform::AudioOutput {
public:
    // A voice's record; voice() hands the test a copy of it. playedMicroseconds is virtual time
    // into the attached buffer, gain stays empty until setGain, and starts counts the starts that
    // were accepted.
    struct Voice {
        platform::PcmFormat format;
        platform::AudioBuffer attached = 0;
        platform::VoiceState state = platform::VoiceState::Initial;
        long long playedMicroseconds = 0;
        std::optional<float> gain;
        int starts = 0;
    };

    // Plays every playing voice on by the given time; a voice whose buffer runs out stops.
    void advance(std::chrono::microseconds time) {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& [name, voice] : m_voices) {
            if (voice.state != platform::VoiceState::Playing) continue;
            voice.playedMicroseconds += time.count();
            // At 48000 Hz, 10000 microseconds played gives 480 frames, which stops a 480-frame
            // buffer. A voice with no buffer counts 0 frames and stops at its first advance.
            if (framesPlayed(voice) >= bufferFrames(voice)) voice.state = platform::VoiceState::Stopped;
        }
    }
    // Calls the disconnect handler, as an output's own thread would.
    void disconnect() {
        std::function<void()> handler;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // Once set, this flag is never cleared, so enqueue and start answer SessionNotActive
            // from then on.
            m_disconnected = true;
            // The handler is copied under the lock and called after the lock is released, so it
            // may call back into this output without deadlocking on the mutex.
            handler = m_disconnectHandler;
        }
        if (handler) handler();
    }

    // Failures to answer from now on.
    void failNewVoices(bool fail) {
        with([&] { m_failNewVoice = fail; });
    }
    void answerEnqueue(platform::AudioStatus status) {
        with([&] { m_enqueueAnswer = status; });
    }
    void answerStart(platform::AudioStatus status) {
        with([&] { m_startAnswer = status; });
    }

    std::optional<Voice> voice(platform::AudioVoice name) {
        std::lock_guard<std::mutex> guard(m_lock);
        auto found = m_voices.find(name);
        if (found == m_voices.end()) return std::nullopt;
        return found->second;
    }
    size_t voiceCount() {
        return with([&] { return m_voices.size(); });
    }
    size_t bufferCount() {
        return with([&] { return m_buffers.size(); });
    }
    bool isActive() {
        return with([&] { return m_active; });
    }
    size_t playingVoiceCount() {
        return with([&] {
            return static_cast<size_t>(std::count_if(m_voices.begin(), m_voices.end(), [](const auto& entry) {
                return entry.second.state == platform::VoiceState::Playing;
            }));
        });
    }

    platform::AudioVoice newVoice(const platform::PcmFormat& format) override {
        std::lock_guard<std::mutex> guard(m_lock);
        // Answers 0, the failed name, while failNewVoices(true) is in force; the counter does not
        // move.
        if (m_failNewVoice) return 0;
        platform::AudioVoice name = m_nextName++;
        m_voices[name].format = format;
        return name;
    }
    void disposeVoice(platform::AudioVoice voice) override {
        std::lock_guard<std::mutex> guard(m_lock);
        m_voices.erase(voice);
        // Disposing a voice also drops every buffer made for it.
        std::erase_if(m_buffers, [&](const auto& entry) { return entry.second.voice == voice; });
    }
    platform::AudioBuffer newBuffer(platform::AudioVoice voice, std::span<const int16_t> samples) override {
        std::lock_guard<std::mutex> guard(m_lock);
        auto found = m_voices.find(voice);
        if (found == m_voices.end() || samples.empty()) return 0;
        platform::AudioBuffer name = m_nextName++;
        // Frames are interleaved samples divided by channels: 960 stereo samples give 480 frames.
        m_buffers[name] = Buffer{voice, samples.size() / found->second.format.channels};
        return name;
    }
    void freeBuffer(platform::AudioVoice voice, platform::AudioBuffer buffer) override {
        std::lock_guard<std::mutex> guard(m_lock);
        auto found = m_buffers.find(buffer);
        // A buffer freed through a voice that did not make it is ignored. If the buffer is
        // attached, the voice drops back to Initial with nothing attached.
        if (found == m_buffers.end() || found->second.voice != voice) return;
        if (auto v = m_voices.find(voice); v != m_voices.end() && v->second.attached == buffer) {
            v->second.attached = 0;
            v->second.state = platform::VoiceState::Initial;
        }
        m_buffers.erase(found);
    }
    platform::AudioStatus enqueue(platform::AudioVoice voice, platform::AudioBuffer buffer) override {
        std::lock_guard<std::mutex> guard(m_lock);
        // The checks run in this order: an inactive or disconnected session first, then any forced
        // answer, then the names and the voice's state.
        if (!m_active || m_disconnected) return platform::AudioStatus::SessionNotActive;
        if (m_enqueueAnswer != platform::AudioStatus::Ok) return m_enqueueAnswer;
        auto v = m_voices.find(voice);
        auto b = m_buffers.find(buffer);
        if (v == m_voices.end() || b == m_buffers.end() || b->second.voice != voice ||
            v->second.state == platform::VoiceState::Playing ||
            v->second.state == platform::VoiceState::Paused)
            return platform::AudioStatus::Failed;
        // Attaching a buffer rewinds the voice to Initial at time zero. A playing or paused voice
        // was refused above.
        v->second.attached = buffer;
        v->second.state = platform::VoiceState::Initial;
        v->second.playedMicroseconds = 0;
        return platform::AudioStatus::Ok;
    }
    platform::AudioStatus start(platform::AudioVoice voice) override {
        std::lock_guard<std::mutex> guard(m_lock);
        auto v = m_voices.find(voice);
        // Unlike enqueue, start checks for an unknown voice before disconnection and ignores
        // whether the session is active.
        if (v == m_voices.end()) return platform::AudioStatus::Failed;
        if (m_disconnected) return platform::AudioStatus::SessionNotActive;
        if (m_startAnswer != platform::AudioStatus::Ok) return m_startAnswer;
        Voice& played = v->second;
        ++played.starts;
        // A stopped voice restarts from the beginning, while a paused one keeps its played time
        // and resumes.
        if (played.state == platform::VoiceState::Stopped) played.playedMicroseconds = 0;
        // A voice without a buffer has nothing to play and stops at once.
        played.state = played.attached != 0 ? platform::VoiceState::Playing : platform::VoiceState::Stopped;
        return platform::AudioStatus::Ok;
    }
    platform::AudioStatus pause(platform::AudioVoice voice) override {
        return change(voice, [](Voice& v) {
            // Only a playing voice pauses; any other state is left unchanged, and the call still
            // answers Ok.
            if (v.state == platform::VoiceState::Playing) v.state = platform::VoiceState::Paused;
        });
    }
    platform::AudioStatus stop(platform::AudioVoice voice) override {
        return change(voice, [](Voice& v) {
            // Stop rewinds the voice but keeps its attached buffer, so a later start plays it
            // again from zero.
            v.state = platform::VoiceState::Initial;
            v.playedMicroseconds = 0;
        });
    }
    platform::AudioStatus setGain(platform::AudioVoice voice, float gain) override {
        return change(voice, [&](Voice& v) { v.gain = gain; });
    }
    std::optional<platform::VoiceState> state(platform::AudioVoice voice) override {
        std::lock_guard<std::mutex> guard(m_lock);
        auto v = m_voices.find(voice);
        if (v == m_voices.end()) return std::nullopt;
        return v->second.state;
    }
    void setActive(bool active) override {
        with([&] { m_active = active; });
    }
    void setDisconnectHandler(std::function<void()> handler) override {
        with([&] { m_disconnectHandler = std::move(handler); });
    }

private:
    struct Buffer {
        platform::AudioVoice voice;
        size_t frames;
    };

    // Runs f under the lock and returns whatever f returns, so one-line readers and setters stay
    // short.
    template <class F>
    auto with(F f) -> decltype(f()) {
        std::lock_guard<std::mutex> guard(m_lock);
        return f();
    }
    template <class F>
    platform::AudioStatus change(platform::AudioVoice voice, F f) {
        std::lock_guard<std::mutex> guard(m_lock);
        auto v = m_voices.find(voice);
        if (v == m_voices.end()) return platform::AudioStatus::Failed;
        f(v->second);
        return platform::AudioStatus::Ok;
    }
    static long long framesPlayed(const Voice& v) {
        // Multiplying before dividing keeps whole frames exact: 10000 microseconds times 48000,
        // divided by 1000000, gives 480.
        return v.playedMicroseconds * v.format.sampleRate / 1000000;
    }
    long long bufferFrames(const Voice& v) const {
        auto b = m_buffers.find(v.attached);
        // An attached name that is missing from the map counts as zero frames.
        return b == m_buffers.end() ? 0 : static_cast<long long>(b->second.frames);
    }

    std::mutex m_lock;
    std::map<platform::AudioVoice, Voice> m_voices;
    std::map<platform::AudioBuffer, Buffer> m_buffers;
    platform::AudioVoice m_nextName = 1;
    bool m_failNewVoice = false;
    platform::AudioStatus m_enqueueAnswer = platform::AudioStatus::Ok;
    platform::AudioStatus m_startAnswer = platform::AudioStatus::Ok;
    // The session starts active, so enqueue works until the player calls setActive(false).
    bool m_active = true;
    bool m_disconnected = false;
    std::function<void()> m_disconnectHandler;
};

}  // namespace testsupport
