// The sound device's own threads while nothing plays, and a sound started after they went quiet.
// Runs on OpenAL's null device, chosen by the test itself, whose mixer is a thread of this process that
// wakes for every period it mixes, as a sound card's would.
#include <AL/alc.h>
#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "platform/audio/OpenALOutput.h"
#include "tests/support/SoundClips.h"

namespace {

using namespace std::chrono_literals;
using platform::AudioStatus;
using platform::OpenALOutput;
using platform::VoiceState;

std::set<std::string> threadIds() {
    std::set<std::string> ids;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.') ids.insert(entry->d_name);
        closedir(tasks);
    }
    return ids;
}

long long contextSwitchesOf(const std::string& tid) {
    std::ifstream status("/proc/self/task/" + tid + "/status");
    std::string line;
    long long total = 0;
    while (std::getline(status, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
            line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            total += std::stoll(line.substr(line.find(':') + 1));
    }
    return total;
}

// Times the threads made since `before` were switched in during a window of 300 ms: a mixer playing
// silence is switched in every few milliseconds, a quiet one not at all.
long long wakeUpsOfNewThreads(const std::set<std::string>& before) {
    auto sum = [&] {
        long long total = 0;
        for (const std::string& tid : threadIds())
            if (before.count(tid) == 0) total += contextSwitchesOf(tid);
        return total;
    };
    const long long start = sum();
    std::this_thread::sleep_for(300ms);
    return sum() - start;
}

// What OpenAL calls its null device.
constexpr const char* kNullDevice = "No Output";

// At most 2 in 300 ms: a thread that ends or starts in the window may be counted once.
constexpr long long kQuiet = 2;

bool becomesQuiet(const std::set<std::string>& before) {
    // Only a bound against a hang: the device goes quiet within a quarter second of the last sound.
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end)
        if (wakeUpsOfNewThreads(before) <= kQuiet) return true;
    return false;
}

class SoundDevice : public testing::Test {
protected:
    void SetUp() override {
        // OpenAL reads its driver list at its first use in the process, which is this test's under ctest:
        // whatever driver the caller's environment names, the device is the null one.
        setenv("ALSOFT_DRIVERS", "null", 1);
        // A sanitizer's runtime starts a thread of its own at the first thread made: it must not count.
        std::thread([] {}).join();
        before = threadIds();
        output = OpenALOutput::openDevice();
        if (!output) GTEST_SKIP() << "no sound device opens";
        // Run by hand after other tests, the process may have started OpenAL on another driver.
        const ALCchar* device = alcGetString(nullptr, ALC_DEFAULT_ALL_DEVICES_SPECIFIER);
        if (device == nullptr || std::string(device) != kNullDevice)
            GTEST_SKIP() << "OpenAL was started on another driver (" << (device ? device : "none")
                         << ") before this test; run it alone";
    }

    std::set<std::string> before;
    std::unique_ptr<OpenALOutput> output;
};

TEST_F(SoundDevice, SleepsWhileNothingPlaysAndPlaysASoundStartedAfterwards) {
    EXPECT_TRUE(becomesQuiet(before)) << "the device's threads keep waking with nothing to play";

    // A tenth of a second of tone: it plays out only if the device mixes again.
    platform::DecodedSound tone = testsupport::sineTone(output->sampleRate(), 1, output->sampleRate() / 10);
    platform::AudioVoice voice = output->newVoice(tone.format);
    ASSERT_NE(voice, 0u);
    platform::AudioBuffer buffer = output->newBuffer(voice, tone.samples);
    ASSERT_NE(buffer, 0u);
    ASSERT_EQ(output->enqueue(voice, buffer), AudioStatus::Ok);
    ASSERT_EQ(output->start(voice), AudioStatus::Ok);
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (output->state(voice) == VoiceState::Playing && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(output->state(voice), VoiceState::Stopped) << "the sound never played to its end";

    EXPECT_TRUE(becomesQuiet(before)) << "the device went on mixing after the sound ended";

    // Played again from the start, after the second sleep.
    ASSERT_EQ(output->enqueue(voice, buffer), AudioStatus::Ok);
    ASSERT_EQ(output->start(voice), AudioStatus::Ok);
    const auto again = std::chrono::steady_clock::now() + 20s;
    while (output->state(voice) == VoiceState::Playing && std::chrono::steady_clock::now() < again)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(output->state(voice), VoiceState::Stopped);
}

TEST_F(SoundDevice, APausedVoiceLetsTheDeviceSleepAndResumesWhereItWas) {
    platform::DecodedSound tone = testsupport::sineTone(output->sampleRate(), 1, output->sampleRate());
    platform::AudioVoice voice = output->newVoice(tone.format);
    ASSERT_NE(voice, 0u);
    ASSERT_EQ(output->enqueue(voice, output->newBuffer(voice, tone.samples)), AudioStatus::Ok);
    ASSERT_EQ(output->start(voice), AudioStatus::Ok);
    ASSERT_EQ(output->pause(voice), AudioStatus::Ok);
    EXPECT_TRUE(becomesQuiet(before)) << "a paused voice kept the device mixing";
    EXPECT_EQ(output->state(voice), VoiceState::Paused);

    ASSERT_EQ(output->start(voice), AudioStatus::Ok);
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (output->state(voice) == VoiceState::Playing && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(output->state(voice), VoiceState::Stopped) << "the resumed sound never played to its end";
}

}  // namespace
