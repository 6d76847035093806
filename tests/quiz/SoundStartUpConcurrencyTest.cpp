// The sound device on the way into the main menu: it opens on a thread of its own beside the first
// load, and what a player hears at the first menu is what they heard when the load opened it itself.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "media/Player.h"
#include "tests/quiz/FlowFixtures.h"
#include "tests/quiz/ProgressRecords.h"
#include "tests/support/Eventually.h"
#include "tests/support/GatedAudioDevice.h"

using namespace quiztest;

namespace {

using namespace std::chrono_literals;
using H = HookCanvas;
using javax::microedition::media::Player;

class SoundStartUp : public FlowFixture {
protected:
    // Declared before the application's driver goes (in TearDown): the device outlives the tear-down,
    // which waits for an open under way.
    testsupport::GatedAudioDevice device;

    int channelOf(int32_t resourceId) {
        for (int ch = 0; ch < H::PARAM_TS_SOUND_AUDIO_MAX_PIECES; ++ch)
            if (canvas().sound_resource_ids->data[ch] == resourceId) return ch;
        return -1;
    }
};

// The device is slow to open: the first load goes on while it opens, and comes to the cues while it
// is still opening (it opens a little after they are begun). They wait for it, so a cue played as the
// menu comes up plays on it.
TEST_F(SoundStartUp, ACueAtTheFirstMenuPlaysOnADeviceThatOpenedLate) {
    launch();
    JavaPtr<FlowCanvas> loading = canvasPtr();
    ASSERT_TRUE(loading);
    std::thread slowDevice([&] {
        if (testsupport::eventually([&] { return loading->soundLoadsBegun() > 0; }))
            std::this_thread::sleep_for(20ms);
        device.release();
    });
    driver->runPasses(1);
    const bool loaded = driver->waitForLoading();
    slowDevice.join();
    ASSERT_TRUE(loaded);
    ASSERT_EQ(H::game_state.load(), H::GAMESTATE_MAIN_MENU);
    FlowCanvas& c = canvas();
    EXPECT_EQ(device.opens(), 1);
    EXPECT_TRUE(c.sounds_loaded);
    std::shared_ptr<testsupport::FakeAudioOutput> output = device.lastOpened();
    ASSERT_TRUE(output) << "no player holds the output opened beside the load";
    EXPECT_EQ(output->playingVoiceCount(), 0u);

    const int ch = channelOf(H::RESID_CLICK_ON_BUTTON);
    ASSERT_GE(ch, 0) << "the cue was not loaded by the first load";
    c.playSound(H::RESID_CLICK_ON_BUTTON, 0, 1);
    ASSERT_TRUE(c.sound_players->data[ch]);
    EXPECT_EQ(c.sound_players->data[ch]->getState(), Player::STARTED);
    EXPECT_EQ(output->playingVoiceCount(), 1u);
}

// Sound switched off in an earlier run: the first load opens no device, as before.
TEST_F(SoundStartUp, WithTheSoundOffTheFirstLoadOpensNoDevice) {
    device.release();
    Progress record;
    record.options = {0, 0, 0, 1, 0, 1};
    FlowCanvas::servedRecord = toArray(encode(record));
    ASSERT_NO_FATAL_FAILURE(boot());
    EXPECT_FALSE(canvas().sounds_loaded);
    // The tear-down ends whatever open was begun.
    driver.reset();
    EXPECT_EQ(device.opens(), 0);
}

}  // namespace
