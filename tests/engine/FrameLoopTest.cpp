// The frame loop on the test clock, the game-state switch, pause and resume, AppMidlet, and the
// canvas's identity and initial values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/Graphics.h"
#include "sensor/SensorClock.h"
#include "sensor/SensorConnection.h"
#include "sensor/SensorManager.h"
#include "sensor/TiltFeed.h"
#include "shell/Display.h"
#include "tests/engine/CanvasFixtures.h"
#include "tests/support/Eventually.h"

namespace enginetest {
namespace {

using H = HookCanvas;

// One call of runOnce: the clock moves by advanceMs, then the step count must grow by exactly
// wantSteps and the paint count by one if wantPaint, else by zero.
struct Pass {
    long long advanceMs;  // clock change before the pass
    int wantSteps;
    bool wantPaint;
};

// A named scenario run on a fresh canvas; its passes run in order, so each pass sees the clock and
// step time left by the ones before it.
struct LoopCase {
    const char* name;
    int gameState;
    bool terminating;
    std::vector<Pass> passes;
};

using FrameLoop = CanvasFixture;

// The cases pin the loop's timing: one step every 33 ms from the start time, at most two steps in
// one pass, and no paint before the first step. With the clock starting at 1000, a pass at 1070
// runs the steps due at 1033 and 1066. A pass at 1100 runs only two and sets the next step 33 ms
// after itself, so 1133 runs one and 1165 none. Moving the clock back to 950 leaves the step due
// at 1033: 1032 runs nothing and 1033 runs one.
TEST_F(FrameLoop, StepsAndPaintsOnTheClock) {
    const LoopCase cases[] = {
        {"first pass runs no step, the one 33 ms later does", 1, false, {{0, 0, false}, {33, 1, true}}},
        {"40 ms late runs one step", 1, false, {{40, 1, true}}},
        {"70 ms late runs two", 1, false, {{70, 2, true}}},
        {"100 ms late runs two and drops the backlog",
         1,
         false,
         {{100, 2, true}, {33, 1, true}, {32, 0, true}}},
        {"same millisecond runs nothing", 1, false, {{33, 1, true}, {0, 0, true}}},
        {"clock going back waits for the step time again",
         1,
         false,
         {{-50, 0, false}, {82, 0, false}, {1, 1, true}}},
        {"state 0 steps but never paints", 0, false, {{33, 1, false}, {33, 1, false}}},
        {"state 0 with the loading bit paints", H::GAMESTATEFLAG_LOADING, false, {{33, 1, true}}},
        {"no paint once terminating", 1, true, {{33, 1, false}, {70, 2, false}}},
    };
    for (const LoopCase& c : cases) {
        // Clears the loop's shared statics so one case's step time and flags do not leak into the
        // next.
        resetLoopStatics();
        // A fixed base time makes the step times in the case table exact.
        clockNow.store(1000);
        canvas = jnew<CountingCanvas>();
        // The loading bit alone would start a loading thread through the switch: set it directly.
        start(c.gameState);
        // Set for each case; the last case expects steps to go on while terminating, only the
        // paint stops.
        AppMidlet::app_terminating.store(c.terminating);
        for (size_t i = 0; i < c.passes.size(); ++i) {
            const Pass& p = c.passes[i];
            // A negative advance moves the clock backwards.
            clockNow.fetch_add(p.advanceMs);
            // Counts are read before each pass, so each expectation covers that pass alone.
            const int stepsBefore = canvas->steps.load();
            const int paintsBefore = canvas->paints.load();
            canvas->runOnce();
            // The case name and pass index in the message identify which row failed.
            EXPECT_EQ(canvas->steps.load() - stepsBefore, p.wantSteps) << c.name << ", pass " << i;
            EXPECT_EQ(canvas->paints.load() - paintsBefore, p.wantPaint ? 1 : 0) << c.name << ", pass " << i;
        }
    }
}

// A loop whose first step opens the tilt sensor, as the quiz's start-up step does.
class SteeringCanvas : public CountingCanvas {
    TESL_CLASS(SteeringCanvas, "enginetest.SteeringCanvas", CountingCanvas)
public:
    SteeringCanvas() noexcept {}
    SteeringCanvas* TESLinvokeconstructor() {
        CountingCanvas::TESLinvokeconstructor();
        return this;
    }
    // Counts the step through the base, then opens the tilt sensor on the first step only; the
    // test later expects tilt_sensor to be set by this call.
    void fixedRateUpdate() override {
        CountingCanvas::fixedRateUpdate();
        if (!opened.load()) {
            prepForSteering();
            opened.store(true);
        }
    }
    // Atomic because the loop's own thread sets it while the test thread polls it.
    std::atomic<bool> opened{false};
};

// The tear-down looked for the canvas's sensor before the loop opened it (a program ended during its
// start): the loop, ending under the tear-down, lets go of it, or the sensor and the canvas, each
// holding the other, would outlive the program's end.
TEST_F(FrameLoop, ALoopEndingUnderATearDownLetsGoOfTheSensorItOpened) {
    using javax::microedition::sensor::SensorClock;
    using javax::microedition::sensor::SensorConnection;
    using javax::microedition::sensor::SensorManager;
    // Static so the capture-free lambda can read it; the sensor clock stays at 0 for the whole
    // test.
    static std::atomic<long long> sensorNow{0};
    SensorClock::setSource([] { return sensorNow.load(); });
    // Destroying and then initialising the manager gives this test a fresh sensor state.
    SensorManager::SensorManager_staticDestroy();
    SensorManager::SensorManager_staticInit();
    JavaPtr<SteeringCanvas> steering = jnew<SteeringCanvas>();
    canvas = steering;
    // The loop runs on its own thread here rather than through runOnce, so the test drives it only
    // through the clock.
    HookCanvas::manual_passes.store(false);
    // Terminating is set before the loop starts, so the sensor is opened while the tear-down is
    // already under way.
    AppMidlet::app_terminating.store(true);
    start(1);
    // Each poll moves the clock 33 ms, so a step falls due and the first one can open the sensor.
    ASSERT_TRUE(testsupport::eventually([&] {
        clockNow.fetch_add(33);
        return steering->opened.load();
    }));
    ASSERT_TRUE(steering->tilt_sensor);
    HookCanvas::setMainThread(nullptr);
    // Threads are walked before counting; zero active threads means the loop has ended.
    EXPECT_TRUE(testsupport::eventually([] {
        java::lang::Thread::iterateThreads();
        return java::lang::Thread::activeCount() == 0;
    }));
    EXPECT_NE(steering->tilt_sensor->getState(), SensorConnection::STATE_LISTENING)
        << "the sensor still holds the canvas as its listener";
    // Clean-up for later tests: drop the listener and the sensor, end the manager, drain any
    // pending tilt sample, and restore the default clock source.
    steering->tilt_sensor->removeDataListener();
    steering->tilt_sensor = nullptr;
    SensorManager::SensorManager_staticDestroy();
    if (javax::microedition::sensor::TiltFeed::samplePending())
        javax::microedition::sensor::TiltFeed::consume(javax::microedition::sensor::TiltFeed::read());
    SensorClock::setSource(nullptr);
}

TEST_F(FrameLoop, PressIsLatchedForOneStepAndPaintForwardsToRender) {
    start(1);
    // The raw press is latched into stepPointerPressed for the step that sees it and cleared at
    // once, so the following step sees no press.
    H::internal_pointer_pressed.store(true);
    clockNow.fetch_add(33);
    canvas->runOnce();
    EXPECT_TRUE(canvas->stepPointerPressed.load());
    EXPECT_FALSE(H::internal_pointer_pressed.load());
    clockNow.fetch_add(33);
    canvas->runOnce();
    EXPECT_FALSE(canvas->stepPointerPressed.load());

    // A null Graphics must not reach render; a real one reaches it exactly once.
    canvas->paint(nullptr);
    EXPECT_EQ(canvas->renders.load(), 0);
    canvas->paint(jnew<javax::microedition::lcdui::Graphics>());
    EXPECT_EQ(canvas->renders.load(), 1);
}

using GameState = CanvasFixture;

// A switch into a loading state while already loading changes nothing: state, previous state, key
// buffer and cheat count all keep their values, and no load runs.
TEST_F(GameState, LoadingIntoLoadingIsRefused) {
    H::game_state.store(H::GAMESTATEFLAG_LOADING | 2);
    H::previous_game_state.store(5);
    H::internal_keypress_buffer.store(7);
    H::cheats_triggered.store(3);
    canvas->changeGameStateTo(H::GAMESTATEFLAG_LOADING | 3);
    EXPECT_EQ(H::game_state.load(), H::GAMESTATEFLAG_LOADING | 2);
    EXPECT_EQ(H::previous_game_state.load(), 5);
    EXPECT_EQ(H::internal_keypress_buffer.load(), 7);
    EXPECT_EQ(H::cheats_triggered.load(), 3);
    EXPECT_EQ(canvas->loads.load(), 0);
    // Resets the shared state for later tests.
    H::game_state.store(0);
}

TEST_F(GameState, OneLoadingThreadPerAcceptedSwitch) {
    // The closed gate holds the loading thread inside its load, so the test can switch states
    // while it runs.
    canvas->closeGate();
    H::internal_keypress_buffer.store(9);
    // An accepted switch moves the old state 0 into previous_game_state and empties the key
    // buffer.
    canvas->changeGameStateTo(H::GAMESTATEFLAG_LOADING | 1);
    EXPECT_EQ(H::previous_game_state.load(), 0);
    EXPECT_EQ(H::internal_keypress_buffer.load(), 0);
    ASSERT_TRUE(testsupport::eventually([&] { return canvas->loads.load() == 1; }));
    // Refused, because the current state still carries the loading bit.
    canvas->changeGameStateTo(H::GAMESTATEFLAG_LOADING | 2);  // refused
    // A plain state is taken at once even while a load is running; previous becomes the loading
    // state it replaced.
    canvas->changeGameStateTo(4);                             // accepted at once, no thread
    EXPECT_EQ(H::game_state.load(), 4);
    EXPECT_EQ(H::previous_game_state.load(), H::GAMESTATEFLAG_LOADING | 1);
    // Accepted, because state 4 has no loading bit, so a second loading thread starts.
    canvas->changeGameStateTo(H::GAMESTATEFLAG_LOADING | 5);  // a second thread
    ASSERT_TRUE(testsupport::eventually([&] { return canvas->loads.load() == 2; }));
    // Opening the gate lets both held loads finish.
    canvas->openGate();
    ASSERT_TRUE(H::waitForLoading(120000));
    // The state ends as the low bits of the last accepted loading switch, with the loading bit
    // gone.
    EXPECT_EQ(H::game_state.load(), 5);
    EXPECT_EQ(canvas->loads.load(), 2);
}

// A loader that throws marks the thread as failed, asks the MIDlet to quit and sets
// app_terminating.
TEST_F(GameState, ThrowingLoaderEndsTheApplicationWithFailure) {
    JavaPtr<AppMidlet> midlet = jnew<AppMidlet>();
    canvas->midlet = midlet;
    canvas->throwWhileLoading = true;
    canvas->changeGameStateTo(H::GAMESTATEFLAG_LOADING | 1);
    ASSERT_TRUE(testsupport::eventually([] { return H::thread_failed.load(); }));
    ASSERT_TRUE(
        testsupport::eventually([] { return javax::microedition::midlet::MIDlet::quitInvoked.load(); }));
    EXPECT_TRUE(AppMidlet::app_terminating.load());
    // Clears the canvas's link to the midlet so nothing outlives the test.
    canvas->midlet = nullptr;
    H::game_state.store(0);
}

using PauseResume = CanvasFixture;

// The fixture starts paused; the first showNotify clears the pause without reloading sounds, and
// in state 0 hideNotify neither pauses nor unloads.
TEST_F(PauseResume, FirstShowClearsThePauseAndStateZeroNeverPauses) {
    EXPECT_EQ(H::app_status.load(), H::APPSTATUSFLAG_PAUSED);
    canvas->showNotify();
    EXPECT_EQ(H::app_status.load(), 0);
    EXPECT_EQ(canvas->soundLoads.load(), 0);
    canvas->hideNotify();
    EXPECT_EQ(H::app_status.load(), 0);
    EXPECT_EQ(canvas->soundUnloads.load(), 0);
}

TEST_F(PauseResume, HiddenCanvasPausesOnceAndResumesThroughTheLoop) {
    start(3);
    const int loadsAtStart = canvas->soundLoads.load();
    // The press is set so the test can check that resuming releases it.
    H::internal_pointer_pressed.store(true);
    canvas->shown.store(false);
    clockNow.fetch_add(33);
    // Two passes while hidden pause only once, so the sounds unload a single time and no step
    // runs.
    canvas->runOnce();
    canvas->runOnce();
    EXPECT_EQ(H::app_status.load(), H::APPSTATUSFLAG_PAUSED | H::APPSTATUSFLAG_INTERRUPTED_BY_UNKNOWN);
    EXPECT_EQ(canvas->soundUnloads.load(), 1);
    EXPECT_EQ(canvas->steps.load(), 0);

    canvas->shown.store(true);
    clockNow.fetch_add(33);
    canvas->runOnce();  // shows: the sounds come back, no step yet, the keys are released
    EXPECT_EQ(canvas->soundLoads.load() - loadsAtStart, 1);
    EXPECT_EQ(canvas->steps.load(), 0);
    EXPECT_FALSE(H::internal_pointer_pressed.load());
    // Resuming clears the paused bit but leaves the interruption cause set.
    EXPECT_EQ(H::app_status.load(), H::APPSTATUSFLAG_INTERRUPTED_BY_UNKNOWN);
    canvas->runOnce();
    // 66 ms have passed since the start with no step taken, so both due steps run.
    EXPECT_EQ(canvas->steps.load(), 2);
}

using AppMidletTest = CanvasFixture;

// A second startApp reuses the first canvas and only clears the pause.
TEST_F(AppMidletTest, StartMakesOneCanvasAndResumeNotifiesAgain) {
    JavaPtr<AppMidlet> midlet = jnew<AppMidlet>();
    midlet->startApp();
    JavaPtr<HookCanvas> first = AppMidlet::canvas();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->midlet, midlet);
    EXPECT_EQ(AppMidlet::display()->getCurrent(), first);
    EXPECT_EQ(H::app_status.load(), 0);
    H::app_status.store(H::APPSTATUSFLAG_PAUSED);
    midlet->startApp();
    EXPECT_EQ(AppMidlet::canvas(), first);
    EXPECT_EQ(H::app_status.load(), 0);

    // Destroying sets terminating, drops the canvas and asks the MIDlet to quit.
    midlet->destroyApp(false);
    EXPECT_TRUE(AppMidlet::app_terminating.load());
    EXPECT_FALSE(AppMidlet::canvas());
    EXPECT_TRUE(javax::microedition::midlet::MIDlet::quitInvoked.load());
    // Breaks the canvas-to-midlet link so neither outlives the test.
    first->midlet = nullptr;
}

TEST_F(AppMidletTest, PauseAndDestroyBeforeStart) {
    JavaPtr<AppMidlet> midlet = jnew<AppMidlet>();
    // A pause before any start makes no canvas.
    midlet->pauseApp();
    EXPECT_FALSE(AppMidlet::canvas());
    midlet->destroyApp(true);
    EXPECT_TRUE(AppMidlet::app_terminating.load());
    EXPECT_TRUE(javax::microedition::midlet::MIDlet::quitInvoked.load());
    EXPECT_EQ(std::string(midlet->getClassTypeName()), "AppMidlet");
    // Casting to its own type id returns the object itself.
    EXPECT_EQ(midlet->castAsTypeID(AppMidlet::TESLclassTypeID), midlet.get());
}

// A destroy that comes while the start is under way (a program ended at once) finds no canvas yet: the
// start that follows lets go of the canvas it makes instead of running it after the destroy.
TEST_F(AppMidletTest, AStartAfterTheDestroyRunsNoCanvas) {
    JavaPtr<AppMidlet> midlet = jnew<AppMidlet>();
    // The destroy comes first, so the start that follows finds terminating already set.
    midlet->destroyApp(false);
    midlet->startApp();
    EXPECT_FALSE(AppMidlet::canvas()) << "a canvas was left running after the destroy";
}

using CanvasObject = CanvasFixture;

// Calls are qualified with HookCanvas:: so the canvas's own cast table is tested, not an override.
TEST_F(CanvasObject, CastsAnswerTheCanvasAndItsViews) {
    HookCanvas* c = canvas.get();
    // The id is pinned to a fixed value, so any change to it shows up here.
    EXPECT_EQ(H::TESLclassTypeID, static_cast<int32_t>(0x9d108c7b));
    EXPECT_EQ(std::string(static_cast<HookCanvas*>(c)->HookCanvas::getClassTypeName()), "HookCanvas");
    const int32_t selfIds[] = {
        H::TESLclassTypeID, javax::microedition::lcdui::game::GameCanvas::TESLclassTypeID,
        javax::microedition::lcdui::Canvas::TESLclassTypeID,
        javax::microedition::lcdui::Displayable::TESLclassTypeID, tesl::classTypeIdOf("java.lang.Object")};
    // The class itself and each base class answer with the same address as the canvas.
    for (int32_t id : selfIds) EXPECT_EQ(c->HookCanvas::castAsTypeID(id), static_cast<void*>(c)) << id;
    // Interface ids answer with the address of that interface's subobject, which under multiple
    // inheritance can differ from the canvas's address.
    EXPECT_EQ(c->HookCanvas::castAsTypeID(java::lang::Runnable::TESLclassTypeID),
              static_cast<void*>(static_cast<java::lang::Runnable*>(c)));
    EXPECT_EQ(c->HookCanvas::castAsTypeID(javax::microedition::sensor::DataListener::TESLclassTypeID),
              static_cast<void*>(static_cast<javax::microedition::sensor::DataListener*>(c)));
    EXPECT_EQ(c->HookCanvas::castAsTypeID(javax::microedition::media::PlayerListener::TESLclassTypeID),
              static_cast<void*>(static_cast<javax::microedition::media::PlayerListener*>(c)));
    // An unrelated type answers null.
    EXPECT_EQ(c->HookCanvas::castAsTypeID(tesl::classTypeIdOf("java.lang.String")), nullptr);
}

TEST_F(CanvasObject, InitialValues) {
    const HookCanvas& c = *canvas;
    EXPECT_EQ(toUtf8(c.record_store_prefix), "TSRS");
    EXPECT_TRUE(c.first_load_pending);
    EXPECT_TRUE(c.no_test_running);
    EXPECT_EQ(c.sound_volume, 100);
    EXPECT_EQ(c.scroller_chosen_item, -1);
    EXPECT_EQ(c.scroller_pressed_item, -1);
    EXPECT_EQ(c.options->length, 6);
    // All six options start false.
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(c.options->data[i]);
    EXPECT_EQ(c.hints, 0);
    EXPECT_EQ(c.res_twinkle1_white, 1);
    EXPECT_EQ(c.sound_magic_table->data[0], 0x2321414d);
    EXPECT_EQ(c.sound_magic_table->data[13], -1);
    EXPECT_EQ(toUtf8(c.sound_mime_types->data[7]), "audio/mpeg");
    EXPECT_EQ(c.timer_dot_positions->data[23], 6);
    EXPECT_EQ(c.repeat_ring_b->length, 435);
    EXPECT_EQ(toUtf8(c.resolution_suffix), "");
    EXPECT_EQ(H::RESID_MAIN_FONT_HIGH, 149);
    EXPECT_EQ(H::RESID_TWINKLE0_WHITE_HIGH, 157);
    EXPECT_EQ(H::RESID_RANKING_29_HIGH, 291);
    EXPECT_EQ(H::RESID_CLICK_ON_BUTTON, 312);

    // A create followed by a destroy leaves version_string null; a second create sets it again,
    // and the final destroy keeps create and destroy calls balanced.
    H::HookCanvas_globalStaticCreate();
    H::HookCanvas_globalStaticDestroy();
    EXPECT_FALSE(H::version_string);
    H::HookCanvas_globalStaticCreate();
    EXPECT_EQ(toUtf8(H::version_string), "v1.3");
    EXPECT_EQ(H::category_scores->length, 17);
    EXPECT_EQ(H::TS_TEXT_GUIDELINE_TYPE_MASK, static_cast<int32_t>(0xFF000000u));
    H::HookCanvas_globalStaticDestroy();
}

}  // namespace
}  // namespace enginetest
