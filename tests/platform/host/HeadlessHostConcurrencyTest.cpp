/*
 * Drives a HeadlessHost from the test thread while its loop runs on another thread, as a script
 * drives the program. The recorded log checks order and content, point conversion, and which
 * thread each event came on. Input must land inside the output pixels while the loop runs and
 * before termination, or it is refused. Frames are checked for counting, alpha-blind hashing, PNG
 * read-back, stability and the hand-over from a stalled loop. Tasks, quit statuses and the host's
 * recorded requests are checked too. HostThread has to be the last object built in a scope, so its
 * destructor quits and joins before the host and events go.
 */
#include "platform/host/HeadlessHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "platform/codecs/PngDecoder.h"
#include "platform/host/FrameHash.h"
#include "tests/support/Eventually.h"
#include "tests/support/RecordingHostEvents.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/Watchdog.h"

namespace {

using namespace std::chrono_literals;
using platform::HeadlessHost;
using platform::HostScreen;
using testsupport::RecordingHostEvents;

// Only catches a hang: a loaded machine under the sanitizers can stall a thread for seconds.
constexpr auto kLimit = 60000ms;

// Points times scale gives the output in pixels. For example, 320×480 at scale 2 is the 640×960
// output that the refusal test checks bounds against.
HostScreen screenOf(int widthPoints, int heightPoints, int scale) {
    HostScreen screen;
    screen.widthPoints = widthPoints;
    screen.heightPoints = heightPoints;
    screen.scale = scale;
    return screen;
}

// The host's loop on a thread of its own, as the program runs it on the process's first thread while
// a script drives it from another. Quits and joins at the end of the scope.
class HostThread {
public:
    // m_status is declared before m_thread, so it holds -1 before the thread can write it. Waiting
    // until the loop runs lets the test's first call reach a live loop; a timeout is only an
    // expected failure, not fatal.
    HostThread(HeadlessHost& host, platform::HostEvents& events)
        : m_host(host), m_thread([this, &events] { m_status = m_host.run(events); }) {
        EXPECT_TRUE(m_host.waitUntilRunning(kLimit));
    }
    // quit must come before join, since run() only returns once the loop is told to end; without
    // it the join would block forever.
    ~HostThread() {
        m_host.quit(0);
        m_thread.join();
    }

private:
    HeadlessHost& m_host;
    int m_status = -1;  // written by the loop's thread, read after the join
    std::thread m_thread;
};

// The size is computed in size_t, so width times height cannot overflow int. A 4×3 frame gives 12
// words.
std::vector<uint32_t> uniformFrame(int width, int height, uint32_t word) {
    return std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height), word);
}

// A pixel word from its bytes in memory order.
uint32_t pixelWord(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    // memcpy lays the bytes out in this memory order on any byte order. The host then reports red
    // in bits 16–23, so bytes 12 34 56 read back as 0x123456.
    uint32_t word;
    const uint8_t bytes[4] = {red, green, blue, alpha};
    std::memcpy(&word, bytes, 4);
    return word;
}

TEST(HeadlessHost, LaunchComesFirstAndEveryEventArrivesOnTheMainThreadInPoints) {
    testsupport::Watchdog watchdog;
    struct Case {
        int scale;
        int pixelX;
        int pixelY;
        const char* point;
    };
    // Output pixels reach the shell in points: halved on a high-resolution screen.
    for (const Case& c : {Case{1, 21, 41, "21 41"}, Case{2, 21, 41, "10 20"}, Case{2, 639, 959, "319 479"}}) {
        // The last case is the far corner. 639/2 and 959/2 round down to 319 and 479, the last
        // points of a 320×480 screen.
        SCOPED_TRACE(c.scale);
        HeadlessHost host(screenOf(320, 480, c.scale));
        RecordingHostEvents events(host);
        {
            HostThread thread(host, events);
            EXPECT_TRUE(host.touchDown(c.pixelX, c.pixelY));
            EXPECT_TRUE(host.touchDrag(c.pixelX, c.pixelY));
            EXPECT_TRUE(host.touchUp(c.pixelX, c.pixelY));
            // A tap is logged as one down and one up at the same point, with no drag between.
            EXPECT_TRUE(host.tap(c.pixelX, c.pixelY));
            EXPECT_TRUE(host.keyPress(-5));
            EXPECT_TRUE(host.keyRelease(-5));
            EXPECT_TRUE(host.tilt(0.5, -0.25, -0.75));
            EXPECT_TRUE(host.pause());
            EXPECT_TRUE(host.resume());
            EXPECT_TRUE(host.terminate());
            // Waited for inside the scope, so the terminate has been handled before HostThread
            // quits the loop.
            EXPECT_TRUE(host.waitUntilFinished(kLimit));
        }
        const std::string point = c.point;
        EXPECT_EQ(events.log(),
                  (std::vector<std::string>{"launched", "down " + point, "drag " + point, "up " + point,
                                            "down " + point, "up " + point, "key-press -5", "key-release -5",
                                            "tilt 0.500 -0.250 -0.750", "paused", "resumed", "terminating"}));
        // Every callback of the log above ran on the loop's own thread.
        EXPECT_EQ(events.eventsOffMainThread(), 0);
        // The status is the 0 passed by HostThread's quit.
        EXPECT_EQ(host.exitStatus(), 0);
    }
}

TEST(HeadlessHost, InputThatCannotBeDeliveredIsRefused) {
    testsupport::Watchdog watchdog;
    HeadlessHost host(screenOf(320, 480, 2));
    RecordingHostEvents events(host, false);
    // Before run() nothing can take the tap, so it is refused at once.
    EXPECT_FALSE(host.tap(1, 1)) << "the loop is not running yet";
    HostThread thread(host, events);
    // Each point lies one past an edge of the 640×960 output: -1 and 640 for x, -1 and 960 for y.
    for (auto [x, y] : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{640, 0}, std::pair{0, 960}}) {
        EXPECT_FALSE(host.touchDown(x, y)) << x << "," << y << " lies outside the 640x960 output";
    }
    // 641 pixels at scale 2 would be 320.5 points, so the change is refused. A width of 0 is
    // refused too.
    EXPECT_FALSE(host.changeSize(641, 960)) << "not a whole number of points";
    EXPECT_FALSE(host.changeSize(0, 960));
    EXPECT_TRUE(host.terminate());
    // Terminating closes the input gate; the loop itself still runs until the shell quits.
    EXPECT_FALSE(host.tap(1, 1));
    EXPECT_FALSE(host.keyPress(49));
    // A second terminate is refused as well, so the end is delivered only once.
    EXPECT_FALSE(host.terminate());
    // The refused calls left nothing in the log.
    EXPECT_EQ(events.log(), (std::vector<std::string>{"launched", "terminating"}));
}

// The program's signal thread may ask for the end before the loop runs, or as it starts: the end is
// delivered once, after the launch, and the loop ends without any other call. An end never delivered
// ends the loop with 99 after a minute, so that the test fails rather than hangs.
TEST(HeadlessHost, TerminationAskedBeforeOrAsTheLoopStartsIsDeliveredOnce) {
    testsupport::Watchdog watchdog;
    // If no terminating line shows up within eventually's wait, quit(99) ends run() with 99. The
    // EXPECT_EQ of 0 then fails instead of the test hanging.
    const auto endUnheard = [](HeadlessHost& host, RecordingHostEvents& events) {
        if (!testsupport::eventually([&] { return !events.linesStartingWith("terminating").empty(); }))
            host.quit(99);
    };
    {
        SCOPED_TRACE("asked before run()");
        HeadlessHost host(screenOf(320, 480, 1));
        RecordingHostEvents events(host);
        // Refused because no loop runs yet, but the request is still noted for run() to deliver
        // after launched.
        EXPECT_FALSE(host.terminate()) << "nothing is delivered before the loop runs";
        EXPECT_TRUE(host.terminationRequested());
        std::thread unheard([&] { endUnheard(host, events); });
        EXPECT_EQ(host.run(events), 0);
        unheard.join();
        EXPECT_EQ(events.log(), (std::vector<std::string>{"launched", "terminating"}));
        EXPECT_EQ(events.eventsOffMainThread(), 0);
    }
    {
        // Asked once the loop runs, while launched() is still under way: the loop's start takes it
        // before the post does, and the one who asked is told it was delivered.
        SCOPED_TRACE("asked while launched() is under way");
        HeadlessHost host(screenOf(320, 480, 1));
        // launched() keeps going until the asking thread's terminate has been noted, so the
        // request lands while the launch is still under way.
        struct LaunchOutlastsTheAsking : RecordingHostEvents {
            using RecordingHostEvents::RecordingHostEvents;
            HeadlessHost* host = nullptr;
            void launched() override {
                RecordingHostEvents::launched();
                testsupport::eventually([this] { return host->terminationRequested(); });
            }
        } events(host);
        // Set before run(), so launched() never reads a null host.
        events.host = &host;
        bool answered = false;
        std::thread asking([&] {
            ASSERT_TRUE(host.waitUntilRunning(60s));
            // Expected true: the loop's start takes a request made while launched() runs, and
            // counts it as delivered.
            answered = host.terminate();
            endUnheard(host, events);
        });
        EXPECT_EQ(host.run(events), 0);
        asking.join();
        EXPECT_TRUE(answered);
        EXPECT_EQ(events.log(), (std::vector<std::string>{"launched", "terminating"}));
    }
    // Asked from another thread while run() starts, at whatever moment that comes.
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        HeadlessHost host(screenOf(320, 480, 1));
        RecordingHostEvents events(host);
        std::thread asking([&] {
            // atomic_signal_fence is a compiler-only barrier, so the empty loop is kept. Round 0
            // asks at once; round 199 asks after 9950 spins, covering a spread of moments around
            // run()'s start.
            for (int spin = 0; spin < round * 50; ++spin) std::atomic_signal_fence(std::memory_order_seq_cst);
            // The answer depends on timing and is not checked. Either way the log must show
            // exactly one terminating.
            host.terminate();
            endUnheard(host, events);
        });
        EXPECT_EQ(host.run(events), 0);
        asking.join();
        EXPECT_EQ(events.log(), (std::vector<std::string>{"launched", "terminating"}));
    }
}

TEST(HeadlessHost, SizeChangeTurnsTheScreenAndTheTouchBounds) {
    testsupport::Watchdog watchdog;
    HeadlessHost host(screenOf(320, 480, 2));
    RecordingHostEvents events(host);
    HostThread thread(host, events);
    // 960×640 pixels at scale 2 makes a 480×320-point screen.
    ASSERT_TRUE(host.changeSize(960, 640));
    EXPECT_EQ(host.screen().widthPoints, 480);
    EXPECT_EQ(host.screen().heightPoints, 320);
    // After the turn, x may go up to 959 but y stops at 639. So (959,0) is taken and (0,959) is
    // refused.
    EXPECT_TRUE(host.tap(959, 0));
    EXPECT_FALSE(host.tap(0, 959));
    EXPECT_EQ(events.linesStartingWith("size"), std::vector<std::string>{"size 480 320"});
    // The touch at pixel 959 is reported as point 479.
    EXPECT_EQ(events.linesStartingWith("down"), std::vector<std::string>{"down 479 0"});
}

TEST(HeadlessHost, FrameIsCountedHashedAndReadBackOpaque) {
    testsupport::Watchdog watchdog;
    HeadlessHost host(screenOf(4, 3, 1));
    RecordingHostEvents events(host);
    HostThread thread(host, events);
    EXPECT_EQ(host.frameCount(), 0u);
    EXPECT_EQ(host.pixel(0, 0), std::nullopt);
    // Before any frame the count is 0, pixel reads give nullopt and the snapshot is empty.
    EXPECT_TRUE(host.snapshotPNG().empty());

    // Alpha 0 throughout: the screen shows the colours as they are.
    auto frame = uniformFrame(4, 3, pixelWord(0x12, 0x34, 0x56, 0x00));
    // Index 1*4+2 is row 1, column 2, read back below as pixel(2,1).
    frame[1 * 4 + 2] = pixelWord(0xAB, 0xCD, 0xEF, 0x00);
    // The last argument is the row stride in words, here the same as the width.
    host.presentFrame(frame.data(), 4, 3, 4);
    ASSERT_TRUE(host.waitForFrames(1, kLimit));
    EXPECT_EQ(host.frameCount(), 1u);
    EXPECT_EQ(host.pixel(0, 0), 0x123456u);
    EXPECT_EQ(host.pixel(2, 1), 0xABCDEFu);
    // x = 4 is one past the 4-wide frame.
    EXPECT_EQ(host.pixel(4, 0), std::nullopt);

    auto opaque = frame;
    // Setting alpha to 0xFF in every word gives the frame as hashed and as the PNG decodes:
    // opaque, colours unchanged.
    for (uint32_t& word : opaque) word |= pixelWord(0, 0, 0, 0xFF);
    EXPECT_EQ(host.frameHash(), platform::hashFrameRgb(opaque.data(), 4, 3, 4)) << "alpha is not hashed";
    // An all-zero frame must hash differently, so the hash is not a constant.
    EXPECT_NE(host.frameHash(), platform::hashFrameRgb(uniformFrame(4, 3, 0).data(), 4, 3, 4));

    const std::vector<uint8_t> png = host.snapshotPNG();
    int32_t width = 0;
    int32_t height = 0;
    uint32_t* decoded = platform::decodePNG(png.data(), png.size(), &width, &height);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(std::vector<uint32_t>(decoded, decoded + 12), opaque);
    std::free(decoded);
}

TEST(HeadlessHost, SnapshotFileReadsBackAsTheFrame) {
    testsupport::Watchdog watchdog;
    testsupport::TemporaryDirectory directory;
    const std::string path = (directory.path() / "shot.png").string();
    HeadlessHost host(screenOf(2, 2, 1));
    RecordingHostEvents events(host);
    HostThread thread(host, events);
    std::string error;
    EXPECT_FALSE(host.writeSnapshot(path, error));
    // With no frame shown yet, writeSnapshot fails with this exact text.
    EXPECT_EQ(error, "no frame has been shown yet");

    const std::vector<uint32_t> frame = {pixelWord(1, 2, 3, 255), pixelWord(4, 5, 6, 255),
                                         pixelWord(7, 8, 9, 255), pixelWord(10, 11, 12, 255)};
    host.presentFrame(frame.data(), 2, 2, 2);
    ASSERT_TRUE(host.waitForFrames(1, kLimit));
    ASSERT_TRUE(host.writeSnapshot(path, error)) << error;
    const std::string bytes = testsupport::readTextFile(path);
    int32_t width = 0;
    int32_t height = 0;
    uint32_t* decoded =
        platform::decodePNG(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &width, &height);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(decoded, decoded + 4), frame);
    std::free(decoded);
    // No file with the ".tmp" suffix is left beside the snapshot.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_FALSE(host.writeSnapshot((directory.path() / "missing" / "shot.png").string(), error));
    // A path whose folder does not exist fails with an error containing "cannot create".
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

TEST(HeadlessHost, StableFramesAreCountedFromTheLastChange) {
    testsupport::Watchdog watchdog;
    HeadlessHost host(screenOf(2, 2, 1));
    RecordingHostEvents events(host);
    HostThread thread(host, events);
    const auto red = uniformFrame(2, 2, pixelWord(255, 0, 0, 255));
    const auto blue = uniformFrame(2, 2, pixelWord(0, 0, 255, 255));
    // Each frame is waited for, so that none replaces another before it is shown.
    uint64_t shown = 0;
    auto show = [&](const std::vector<uint32_t>& frame) {
        host.presentFrame(frame.data(), 2, 2, 2);
        ASSERT_TRUE(host.waitForFrames(++shown, kLimit));
    };
    show(red);
    show(blue);
    show(blue);
    // Red, blue, blue: the count starts at the last change, so the two blues make 2.
    EXPECT_TRUE(host.waitForStableFrames(2, kLimit));
    // Only 20 ms here, since a false answer is expected.
    EXPECT_FALSE(host.waitForStableFrames(3, 20ms)) << "only two blue frames so far";
    show(blue);
    EXPECT_TRUE(host.waitForStableFrames(3, kLimit));
    // The same picture with another alpha shows the same.
    show(uniformFrame(2, 2, pixelWord(0, 0, 255, 0)));
    // The alpha-0 blue counts as unchanged, making the fourth stable frame.
    EXPECT_TRUE(host.waitForStableFrames(4, kLimit));
    show(red);
    // Red after blue is a change, so the count is back to 1 and 2 is not reached.
    EXPECT_FALSE(host.waitForStableFrames(2, 20ms));
}

TEST(HeadlessHost, LatestFrameIsExactlyTheLastShownAcrossRepeatsAndSizes) {
    testsupport::Watchdog watchdog;
    HeadlessHost host(screenOf(4, 4, 1));
    RecordingHostEvents events(host);
    HostThread thread(host, events);
    auto large = uniformFrame(4, 4, pixelWord(1, 2, 3, 255));
    large[15] = pixelWord(9, 9, 9, 255);
    const auto small = uniformFrame(2, 2, pixelWord(1, 2, 3, 255));
    // The small frame's words laid out as one row: the same words are another picture.
    const auto row = uniformFrame(4, 1, pixelWord(1, 2, 3, 255));
    struct Step {
        const char* name;
        const std::vector<uint32_t>* frame;
        int width;
        int height;
        int stable;
    };
    const Step steps[] = {
        {"large", &large, 4, 4, 1},          {"small after large", &small, 2, 2, 1},
        {"small repeated", &small, 2, 2, 2}, {"the same words in a row", &row, 4, 1, 1},
        {"large again", &large, 4, 4, 1},    {"large repeated", &large, 4, 4, 2},
        {"small again", &small, 2, 2, 1},
    };
    uint64_t shown = 0;
    for (const Step& step : steps) {
        host.presentFrame(step.frame->data(), step.width, step.height, step.width);
        ASSERT_TRUE(host.waitForFrames(++shown, kLimit)) << step.name;
        const platform::HeadlessFrame latest = host.latestFrame();
        EXPECT_EQ(latest.width, step.width) << step.name;
        EXPECT_EQ(latest.height, step.height) << step.name;
        EXPECT_EQ(latest.pixels, *step.frame) << step.name;
        EXPECT_EQ(latest.hash,
                  platform::hashFrameRgb(step.frame->data(), step.width, step.height, step.width))
            << step.name;
        EXPECT_TRUE(host.waitForStableFrames(step.stable, kLimit)) << step.name;
        // Waiting for one more than expected fails, so the stable count is exact, not merely at
        // least.
        EXPECT_FALSE(host.waitForStableFrames(step.stable + 1, 20ms)) << step.name;
    }
}

TEST(HeadlessHost, FlushesNeverWaitForAStalledMainThreadAndTheLatestIsShown) {
    testsupport::Watchdog watchdog;
    HeadlessHost host(screenOf(4, 4, 1));
    RecordingHostEvents events(host);
    HostThread thread(host, events);
    std::mutex lock;
    std::condition_variable changed;
    bool stalled = false;
    bool release = false;
    // Posted without waiting, so the test thread goes on while this task holds the loop's thread
    // until release is set.
    host.runOnMain(
        [&] {
            std::unique_lock<std::mutex> guard(lock);
            stalled = true;
            changed.notify_all();
            changed.wait(guard, [&] { return release; });
        },
        false);
    {
        std::unique_lock<std::mutex> guard(lock);
        // Waits until the task is really running, so every frame below is presented while the loop
        // is stalled.
        ASSERT_TRUE(changed.wait_for(guard, kLimit, [&] { return stalled; }));
    }
    std::atomic<bool> flushed{false};
    std::thread drawing([&] {
        // n stays within 1..200 and fits in uint8_t as the red byte.
        for (uint8_t n = 1; n <= 200; ++n) {
            const auto frame = uniformFrame(4, 4, pixelWord(n, 0, 0, 255));
            host.presentFrame(frame.data(), 4, 4, 4);
        }
        flushed = true;
    });
    EXPECT_TRUE(testsupport::eventually([&] { return flushed.load(); }))
        << "a flush waited for the main thread";
    drawing.join();
    // Nothing was counted while the loop was held.
    EXPECT_EQ(host.frameCount(), 0u);
    {
        std::lock_guard<std::mutex> guard(lock);
        release = true;
    }
    changed.notify_all();
    ASSERT_TRUE(host.waitForFrames(200, kLimit));
    // 200 << 16 is red 200 in bits 16–23, the colour of the last frame presented.
    EXPECT_EQ(host.pixel(3, 3), 200u << 16);
}

TEST(HeadlessHost, TasksRunOnTheMainThreadUntilTheShellQuits) {
    testsupport::Watchdog watchdog;
    HeadlessHost host(screenOf(2, 2, 1));
    // The loop runs on a thread of the test's own so that its id can be recorded as the main
    // thread.
    RecordingHostEvents events(host, false);
    std::thread::id mainThread;
    std::thread loop([&] {
        mainThread = std::this_thread::get_id();
        // 3 is the status of the first quit below.
        EXPECT_EQ(host.run(events), 3);
    });
    ASSERT_TRUE(host.waitUntilRunning(kLimit));
    EXPECT_FALSE(host.isMainThread());
    ASSERT_TRUE(host.terminate());

    // The tear-down still reaches the main thread after terminating; a waiting call from the main
    // thread itself runs at once.
    std::vector<std::string> order;
    host.runOnMain(
        [&] {
            order.push_back("outer");
            EXPECT_TRUE(host.isMainThread());
            host.runOnMain([&] { order.push_back("queued"); }, false);
            host.runOnMain([&] { order.push_back("inline"); }, true);
        },
        true);
    host.runOnMain([&] { order.push_back("after"); }, true);
    // inline ran inside outer because a waiting call on the loop's thread runs at once. queued ran
    // after outer returned, and after waited behind it.
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "inline", "queued", "after"}));

    // A task that throws: a waiting caller gets the exception, and the loop goes on either way.
    EXPECT_THROW(host.runOnMain([] { throw std::runtime_error("task failed"); }, true), std::runtime_error);
    // With no one waiting, the exception does not stop the loop, as the next task shows.
    host.runOnMain([] { throw std::runtime_error("nobody waits"); }, false);
    bool ran = false;
    host.runOnMain([&] { ran = true; }, true);
    EXPECT_TRUE(ran);

    host.quit(3);
    // The second quit is ignored; run() already returns 3.
    host.quit(4);
    loop.join();
    EXPECT_EQ(host.exitStatus(), 3) << "the first quit decides";
    // After the loop: nothing runs, nobody waits.
    bool ranAfterEnd = false;
    // After the loop has ended the task is dropped and the call returns without waiting.
    host.runOnMain([&] { ranAfterEnd = true; }, true);
    EXPECT_FALSE(ranAfterEnd);
    EXPECT_GE(host.droppedTasks(), 1u);
    EXPECT_FALSE(host.waitForFrames(1, kLimit)) << "gives up at once once the loop has ended";
}

TEST(HeadlessHost, QuitBeforeRunEndsTheLoopAtOnce) {
    testsupport::Watchdog watchdog;
    HeadlessHost host(screenOf(2, 2, 1));
    RecordingHostEvents events(host);
    host.quit(7);
    EXPECT_EQ(host.run(events), 7);
    EXPECT_EQ(events.log(), std::vector<std::string>{"launched"});
    // run() works only once; a second call returns -1 without calling launched.
    EXPECT_EQ(host.run(events), -1) << "a host runs once";
}

TEST(HeadlessHost, RequestsOfTheProgramAreRecorded) {
    testsupport::TemporaryDirectory directory;
    HeadlessHost host(screenOf(2, 2, 1));
    // Only a URL with a scheme is taken; the empty and schemeless ones are refused and not
    // recorded.
    EXPECT_TRUE(host.openUrl("https://example.org/a?b=c;d|e"));
    EXPECT_FALSE(host.openUrl(""));
    EXPECT_FALSE(host.openUrl("no scheme here"));
    EXPECT_EQ(host.openedUrls(), std::vector<std::string>{"https://example.org/a?b=c;d|e"});
    host.vibrate(200);
    host.vibrate(50);
    // Vibrations are kept in the order asked.
    EXPECT_EQ(host.vibrations(), (std::vector<int>{200, 50}));
    const std::string missing = (directory.path() / "Default").string();
    // A missing image fails, but its path is still recorded.
    EXPECT_FALSE(host.showLaunchImage(missing));
    EXPECT_EQ(host.launchImagePath(), missing);
}

}  // namespace
