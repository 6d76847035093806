// The shell run as the program runs it: a headless host, the delegate and a scripted MIDlet, from
// launch to tear-down, driven from the test thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "graphics/Graphics.h"
#include "platform/device/DeviceProfile.h"
#include "platform/host/HeadlessHost.h"
#include "runtime/IllegalStateException.h"
#include "sensor/SensorManager.h"
#include "shell/Display.h"
#include "shell/LCDUILock.h"
#include "shell/MIDlet.h"
#include "shell/ShellGlobals.h"
#include "shell/StartUp.h"
#include "shell/TSlibs.h"
#include "shell/xyzApp.h"
#include "tests/sensor/SensorTestSupport.h"
#include "tests/support/Eventually.h"
#include "tests/support/ScriptedMIDlet.h"

using javax::microedition::lcdui::Display;
using javax::microedition::lcdui::LCDUILock;
using testsupport::eventually;
using testsupport::ScriptedRecord;
using namespace std::chrono_literals;

namespace {

// Guards callLog: recordCall is handed to the shell as its call log, so entries can arrive from
// other threads while the test reads, and every access takes this mutex.
std::mutex callLogMutex;
// Each hook name the shell reports, in arrival order; each RunningShell constructor clears it so a
// test sees only its own run.
std::vector<std::string> callLog;

void recordCall(const char* hook) {
    std::lock_guard<std::mutex> lock(callLogMutex);
    callLog.emplace_back(hook);
}

// Returns a copy made under the lock, so a caller can scan or count it while new entries keep
// arriving.
std::vector<std::string> calls() {
    std::lock_guard<std::mutex> lock(callLogMutex);
    return callLog;
}

// Exact matches only, so "Manager.tick" does not count "Manager" or "Manager.tidyUp".
int count(const std::vector<std::string>& log, const std::string& entry) {
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

// Sizes are in points; the output is points times scale, so 320x480 at scale 2 becomes 640x960 in
// the first test's table.
platform::HostScreen screenOf(int width, int height, int scale) {
    platform::HostScreen screen;
    screen.widthPoints = width;
    screen.heightPoints = height;
    screen.scale = scale;
    return screen;
}

// The program's loop on a thread of its own, with the scripted MIDlet.
class RunningShell {
public:
    // Resets the start-up state, the record and the log, then installs the hook, the host and the
    // MIDlet factory before the loop thread starts, so the loop sees all of them from its first
    // step.
    explicit RunningShell(const platform::HostScreen& screen) : host(screen), app(host) {
        resetStartUpForTests();
        ScriptedRecord::get().reset();
        {
            std::lock_guard<std::mutex> lock(callLogMutex);
            callLog.clear();
        }
        setTSlibsCallLog(recordCall);
        platform::setCurrentHost(&host);
        ProxyMIDlet::setMIDletFactory(testsupport::ScriptedMIDlet::create);
        // status is written on the loop thread and read in finish only after join, which orders
        // the write before the read.
        loop = std::thread([this] { status = host.run(app); });
        // The constructor returns only once the host reports running, or after 5 s with a failed
        // expectation.
        EXPECT_TRUE(host.waitUntilRunning(5s));
    }
    // The loop is joined before the hook and the current host are cleared, so nothing still
    // running sees them vanish.
    ~RunningShell() {
        finish();
        setTSlibsCallLog(nullptr);
        platform::setCurrentHost(nullptr);
    }
    // Terminates (if still running) and answers the loop's status.
    int finish() {
        // After the first join the thread is no longer joinable, so a second call, such as the
        // destructor's after a test's own finish, returns the stored status without terminating
        // again.
        if (loop.joinable()) {
            host.terminate();
            EXPECT_TRUE(host.waitUntilFinished(120s));
            loop.join();
        }
        return status;
    }
    // Needs two show notifies: one from the display's first swap and one from the ticker.
    bool canvasShown() {
        return eventually(
            [] { return Display::currentCanvas() && ScriptedRecord::get().showNotifies.load() >= 2; });
    }
    // Waits for n more polls of the ticker thread: the loop goes on.
    bool tickerPasses(int n) {
        // Counts the ticks so far, then waits for n beyond that snapshot rather than n in total.
        const int start = count(calls(), "Manager.tick");
        return eventually([&] { return count(calls(), "Manager.tick") >= start + n; });
    }

    // Declared before app, which takes it, so host is built first and destroyed last; loop is
    // destroyed first and has been joined by then.
    platform::HeadlessHost host;
    xyzApp app;
    std::thread loop;
    // Stays -1 until host.run returns.
    int status = -1;
};

}  // namespace

TEST(ShellLaunchTest, OutputSizeScaleLaunchImageAndFreshBufferPerMode) {
    struct Mode {
        const char* device;
        int width, height, scale;
        int outputWidth, outputHeight, shift;
        const char* launchImage;
    };
    // Per row: scale 2 gives twice the points and a shift of 1, scale 1 gives a shift of 0; a
    // 768x1024 iPad gets the portrait launch image, while a 600x800 iPad gets the plain one.
    const Mode modes[] = {
        {"iPhone", 320, 480, 2, 640, 960, 1, "Default"},
        {"iPhone", 320, 480, 1, 320, 480, 0, "Default.png"},
        {"iPad", 768, 1024, 1, 768, 1024, 0, "Default-Portrait.png"},
        {"iPad", 600, 800, 1, 600, 800, 0, "Default.png"},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(std::string(mode.device) + " scale " + std::to_string(mode.scale));
        platform::DeviceProfile profile = platform::defaultDeviceProfile();
        profile.modelName = mode.device;
        platform::setDeviceProfile(profile);
        // The MIDlet quits when destroyed, so the tear-down completes and finish yields
        // kExitClean.
        ScriptedRecord::get().quitOnDestroy = true;
        RunningShell shell(screenOf(mode.width, mode.height, mode.scale));
        // The output globals are read only once the ticker is running, after they have been set.
        ASSERT_TRUE(eventually([] { return tickerPhase() == TickerPhase::running; }));
        EXPECT_EQ(_outputWidth.load(), mode.outputWidth);
        EXPECT_EQ(_outputHeight.load(), mode.outputHeight);
        EXPECT_EQ(_shiftScale.load(), mode.shift);
        const std::string image = shell.host.launchImagePath();
        // Compares only the name after the last '/'; with no '/', rfind gives npos and npos + 1
        // wraps to 0, so the whole string is compared.
        EXPECT_EQ(image.substr(image.rfind('/') + 1), mode.launchImage);
        const uint32_t* pixels = _frameBufferPixels.load();
        ASSERT_NE(pixels, nullptr);
        // Computed in size_t: for 640x960 this is 614400 pixels, every one expected to be opaque
        // black.
        const size_t words = static_cast<size_t>(mode.outputWidth) * mode.outputHeight;
        EXPECT_EQ(std::count(pixels, pixels + words, 0xFF000000u), static_cast<long>(words));
        EXPECT_EQ(shell.finish(), xyzApp::kExitClean);
        EXPECT_EQ(_frameBufferPixels.load(), nullptr) << "freed after the tear-down";
    }
    // Restores the default profile so later tests do not inherit the last mode's model name.
    platform::setDeviceProfile(platform::defaultDeviceProfile());
}

TEST(ShellLaunchTest, HooksRunInOrderAndTheTearDownOnce) {
    RunningShell shell(screenOf(320, 480, 1));
    ASSERT_TRUE(shell.canvasShown());
    ASSERT_TRUE(shell.tickerPasses(1));
    const std::vector<std::string> log = calls();
    // 13 start-up hooks plus the first tick.
    ASSERT_GE(log.size(), 14u);
    const std::vector<std::string> startUp(log.begin(), log.begin() + 14);
    EXPECT_EQ(startUp, (std::vector<std::string>{
                           "System", "HttpConnection", "Manager", "PlayerListener", "MetaDataControl",
                           "Condition", "SensorInfo", "SensorManager", "LocationProvider",
                           "MessageConnection", "LCDUI", "StaticProxy", "BitmapFontSystem", "Manager.tick"}));
    EXPECT_EQ(shell.finish(), xyzApp::kExitClean);
    EXPECT_EQ(ScriptedRecord::get().destroyApps.load(), 1);

    // Ticker ticks and listener checks recur a timing-dependent number of times, so they are
    // dropped before the tear-down is compared.
    std::vector<std::string> all = calls();
    all.erase(std::remove_if(all.begin(), all.end(),
                             [](const std::string& s) {
                                 return s == "Manager.tick" || s == "SensorManager.checkListeners" ||
                                        s == "LocationProvider.checkListeners";
                             }),
              all.end());
    // The 14 start-up entries minus the dropped "Manager.tick" leave 13, and everything after them
    // is the tear-down.
    ASSERT_GE(all.size(), 13u);
    const std::vector<std::string> tearDown(all.begin() + 13, all.end());
    EXPECT_EQ(tearDown, (std::vector<std::string>{"Manager.tidyUp",
                                                  "Display.tidyUp",
                                                  "StaticProxy.destroy",
                                                  "RecordStore.tidyUp",
                                                  "System.gc",
                                                  "Thread.tidyUpNormal",
                                                  "FileSystem.destroy",
                                                  "BitmapFontSystem.destroy",
                                                  "OnScreenKeyboard.staticDestroy",
                                                  "System",
                                                  "HttpConnection",
                                                  "TSHttpConnectionThread",
                                                  "Display",
                                                  "Manager",
                                                  "PlayerListener",
                                                  "MetaDataControl",
                                                  "Condition",
                                                  "SensorInfo",
                                                  "SensorManager",
                                                  "LocationProvider",
                                                  "MessageConnection"}));
    EXPECT_EQ(tickerPhase(), TickerPhase::finished);
}

TEST(ShellLaunchTest, TickerShowsTheCanvasOnceAndGoesOn) {
    RunningShell shell(screenOf(320, 480, 1));
    ASSERT_TRUE(shell.canvasShown());
    // Twenty more polls give the ticker room to show the canvas again if it were going to.
    ASSERT_TRUE(shell.tickerPasses(20));
    // One show from the display's first swap, one from the ticker, never more.
    EXPECT_EQ(ScriptedRecord::get().showNotifies.load(), 2);
}

TEST(ShellLaunchTest, QuitByTheMIDletEndsTheProgramAfterOneTearDown) {
    RunningShell shell(screenOf(320, 480, 1));
    ASSERT_TRUE(shell.canvasShown());
    _myMidlet()->notifyDestroyed();
    // A second destroy, sent only if the MIDlet is still reachable, must not run the tear-down
    // again; the counts of 1 below check this.
    _myMidlet() ? _myMidlet()->notifyDestroyed() : void();
    // The program ends on the MIDlet's quit alone, without host.terminate.
    ASSERT_TRUE(shell.host.waitUntilFinished(120s));
    EXPECT_EQ(shell.host.exitStatus(), xyzApp::kExitClean);
    EXPECT_EQ(count(calls(), "Manager.tidyUp"), 1);
    EXPECT_EQ(count(calls(), "Display.tidyUp"), 1);
}

TEST(ShellLaunchTest, TerminationRightAfterLaunchStillReachesTheMIDlet) {
    // finish runs as soon as the host is running, possibly before the MIDlet thread has made the
    // MIDlet.
    RunningShell shell(screenOf(320, 480, 1));
    // No wait for the MIDlet thread: the destroy may come before the MIDlet exists.
    EXPECT_EQ(shell.finish(), xyzApp::kExitClean);
    EXPECT_EQ(ScriptedRecord::get().destroyApps.load(), 1);
}

TEST(ShellLaunchTest, TerminationGivesUpWhenTheApplicationNeverQuits) {
    RunningShell shell(screenOf(320, 480, 1));
    ASSERT_TRUE(shell.canvasShown());
    // The MIDlet now ignores the destroy, so finish gives up and reports kExitTearDownTimedOut.
    ScriptedRecord::get().quitOnDestroy = false;
    EXPECT_EQ(shell.finish(), xyzApp::kExitTearDownTimedOut);
    EXPECT_NE(_frameBufferPixels.load(), nullptr) << "kept while the ticker may still draw";
    javax::microedition::midlet::MIDlet::quitInvoked = true;  // lets the ticker end before the process
    EXPECT_TRUE(eventually([] { return tickerPhase() == TickerPhase::finished; }));
}

// The player closes the program while a listener on the ticker is stuck for good (a network call that
// never returns): the window is gone, and the program ends within the one limit counted from the destroy,
// not after the destroy's wait and then the tear-down's.
TEST(ShellLaunchTest, AListenerStuckForGoodKeepsTheProgramNoLongerThanOneLimit) {
    RunningShell shell(screenOf(320, 480, 1));
    ASSERT_TRUE(shell.canvasShown());
    // Lowers the limit to 3000 ms for this test and keeps the old value for LetGo to restore.
    const long long limit = LCDUILock::destroyWaitLimitMs.exchange(3000);
    // Shared with the stuck call, which may outlive this test's frame by a moment once let go.
    auto stuck = std::make_shared<std::atomic<bool>>(false);
    auto release = std::make_shared<std::atomic<bool>>(false);
    // Its destructor runs on every exit from the test, including a failed ASSERT's early return,
    // releasing the stuck call and restoring the limit.
    struct LetGo {
        std::shared_ptr<std::atomic<bool>> release;
        long long limit;
        ~LetGo() {
            release->store(true);
            LCDUILock::destroyWaitLimitMs.store(limit);
        }
    } letGo{release, limit};
    {
        // Kept under a hold, so the ticker runs it.
        javax::microedition::lcdui::LCDUIGuard hold(LCDUILock::mutex());
        // The lambda holds its own copies of both shared pointers, so the flags outlive the test's
        // frame for as long as the call runs.
        LCDUILock::callOutside([stuck, release] {
            stuck->store(true);
            while (!release->load()) std::this_thread::sleep_for(1ms);
        });
    }
    // The closing is timed only once the stuck call has actually begun.
    ASSERT_TRUE(eventually([&] { return stuck->load(); }));
    const auto closed = std::chrono::steady_clock::now();
    const int status = shell.finish();
    const auto lived = std::chrono::steady_clock::now() - closed;
    EXPECT_EQ(status, xyzApp::kExitTearDownTimedOut);
    // The destroy's wait and then the tear-down's would take two limits at least.
    EXPECT_LT(lived, 2 * std::chrono::milliseconds(LCDUILock::destroyWaitLimitMs.load()));
    // Lets the stuck call return so that the ticker can finish.
    release->store(true);
    EXPECT_TRUE(eventually([] { return tickerPhase() == TickerPhase::finished; }));
}

TEST(ShellLaunchTest, CleanupTwiceFreesOnce) {
    resetStartUpForTests();
    platform::HeadlessHost host(screenOf(4, 4, 1));
    xyzApp app(host);
    ASSERT_TRUE(allocateFrameBuffers(4, 4));
    // The first cleanup frees the buffers and clears the pointer.
    app.cleanup();
    EXPECT_EQ(_frameBufferPixels.load(), nullptr);
    ASSERT_TRUE(allocateFrameBuffers(4, 4));
    app.cleanup();  // the second call frees nothing (these buffers are freed below)
    // The buffers allocated after the first cleanup remain, so they are freed by hand below.
    EXPECT_NE(_frameBufferPixels.load(), nullptr);
    freeFrameBuffers();
}

TEST(ShellEntryTest, TouchesReachTheCanvasInOutputPixelsAtBothScales) {
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        RunningShell shell(screenOf(320, 480, scale));
        ASSERT_TRUE(shell.canvasShown());
        // The host takes output pixels and hands the shell points: (21, 41) is point (10, 20) at scale 2.
        ASSERT_TRUE(shell.host.touchDown(10 * scale + scale - 1, 20 * scale + scale - 1));
        ASSERT_TRUE(shell.host.touchDrag(12 * scale, 22 * scale));
        ASSERT_TRUE(shell.host.touchUp(12 * scale, 22 * scale));
        const int s = scale;
        const std::vector<std::string> expected = {
            "down " + std::to_string(10 * s) + "," + std::to_string(20 * s),
            "drag " + std::to_string(12 * s) + "," + std::to_string(22 * s),
            "up " + std::to_string(12 * s) + "," + std::to_string(22 * s)};
        EXPECT_TRUE(eventually([&] { return ScriptedRecord::get().input() == expected; }));
    }
}

TEST(ShellEntryTest, GateDropsInputWhilePausedAndPauseReachesTheMIDletOnce) {
    RunningShell shell(screenOf(320, 480, 1));
    ASSERT_TRUE(shell.canvasShown());
    ASSERT_TRUE(shell.host.pause());
    // A second pause must not reach the MIDlet again; pauseApps stays 1.
    ASSERT_TRUE(shell.host.pause());
    // This tap arrives while paused and is dropped, so only the later tap's down and up are
    // recorded.
    ASSERT_TRUE(shell.host.tap(5, 5));
    ASSERT_TRUE(shell.host.resume());
    ASSERT_TRUE(shell.host.tap(7, 7));
    EXPECT_TRUE(eventually([] { return ScriptedRecord::get().input().size() == 2; }));
    EXPECT_EQ(ScriptedRecord::get().input(), (std::vector<std::string>{"down 7,7", "up 7,7"}));
    EXPECT_EQ(ScriptedRecord::get().pauseApps.load(), 1);
    EXPECT_EQ(ScriptedRecord::get().startApps.load(), 2) << "the start and one resume";
    ASSERT_TRUE(shell.host.resume());
    // The key press is a marker: once its entry appears, the second resume has been handled and
    // startApps can be checked.
    ASSERT_TRUE(shell.host.keyPress(-5));
    EXPECT_TRUE(eventually([] { return ScriptedRecord::get().input().size() == 3; }));
    EXPECT_EQ(ScriptedRecord::get().startApps.load(), 2) << "a resume without a pause does nothing";
}

TEST(ShellEntryTest, SizeChangeReachesDisplayAndCanvasButNeverOutgrowsTheBuffers) {
    RunningShell shell(screenOf(320, 480, 2));
    ASSERT_TRUE(shell.canvasShown());
    // 960x640 needs exactly as many pixels as the 640x960 buffers hold, so it is accepted.
    ASSERT_TRUE(shell.host.changeSize(960, 640));
    EXPECT_TRUE(eventually([] { return ScriptedRecord::get().sizeChanges.load() == 1; }));
    EXPECT_EQ(ScriptedRecord::get().sizeWidth.load(), 960);
    EXPECT_EQ(ScriptedRecord::get().sizeHeight.load(), 640);
    EXPECT_EQ(Display::screenWidth, 960);
    EXPECT_EQ(Display::getMasterGraphics()->width, 960);
    shell.host.changeSize(1280, 960);   // more pixels than the buffers hold
    ASSERT_TRUE(shell.host.tap(2, 2));  // the tap is delivered after the size change was handled
    EXPECT_TRUE(eventually([] { return !ScriptedRecord::get().input().empty(); }));
    // The 1280x960 change would outgrow the buffers, so it is not passed on and the output width
    // stays 960.
    EXPECT_EQ(ScriptedRecord::get().sizeChanges.load(), 1);
    EXPECT_EQ(_outputWidth.load(), 960);
}

TEST(ShellTickerTest, ThrowingSensorListenerDoesNotStopTheTicker) {
    RunningShell shell(screenOf(320, 480, 1));
    ASSERT_TRUE(shell.canvasShown());
    JavaPtr<javax::microedition::sensor::SensorConnection> connection = sensortest::openTiltConnection();
    JavaPtr<sensortest::RecordingDataListener> listener = jnew<sensortest::RecordingDataListener>();
    std::atomic<int> throws{0};
    listener->onReceive = [&] {
        throws.fetch_add(1);
        throw java::lang::IllegalStateException();
    };
    connection->setDataListener(listener, 1);
    // Each tilt must cause a new throw, so the listener keeps being called after every exception.
    for (int i = 0; i < 3; ++i) {
        const int before = throws.load();
        ASSERT_TRUE(shell.host.tilt(0.1 * i, 0.0, -1.0));
        ASSERT_TRUE(eventually([&] { return throws.load() > before; }));
    }
    // The ticker keeps polling after the throws, so it survived them.
    ASSERT_TRUE(shell.tickerPasses(5));
    connection->removeDataListener();
    connection->close();
    EXPECT_EQ(shell.finish(), xyzApp::kExitClean) << "the ticker is still there to tear down";
}
