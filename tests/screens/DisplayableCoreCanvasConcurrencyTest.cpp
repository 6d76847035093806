// Touches from the platform main thread against LCDUI ticks (layout, painting, replay) and an
// application thread changing the screen's commands and title: every touch reaches the content once,
// in the order it was made, whether it was handled at once or kept for the end of a tick.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "screens/DisplayableCoreCanvas.h"
#include "tests/screens/CoreCanvasFixtures.h"
#include "tests/support/Eventually.h"
#include "tests/support/Signal.h"
#include "tests/support/Watchdog.h"

namespace screenstest {
namespace {

using testsupport::jstr;

class CoreCanvasConcurrencyTest : public CoreCanvasFixture {};

// A core canvas whose next showNotify or hideNotify (after its own work) stops until the test lets it
// go, so that a key can reach it in the middle of the tick's switch.
class GatedCoreCanvas : public TestCoreCanvas {
    TESL_CLASS(GatedCoreCanvas, "screenstest.GatedCoreCanvas", TestCoreCanvas)
public:
    enum class Gate { none, show, hide };
    GatedCoreCanvas() noexcept {}
    GatedCoreCanvas* TESLinvokeconstructor(Displayable* parent) {
        TestCoreCanvas::TESLinvokeconstructor(parent);
        return this;
    }
    void showNotify() override {
        // Stopped before its own work: the canvas is current, but has not been told so yet.
        if (gate.load() == Gate::show) stop();
        TestCoreCanvas::showNotify();
    }
    void hideNotify() override {
        TestCoreCanvas::hideNotify();
        if (gate.load() == Gate::hide) stop();
    }

    std::atomic<Gate> gate{Gate::none};
    testsupport::Signal reached;
    testsupport::Signal letGo;

private:
    void stop() {
        gate = Gate::none;
        reached.raise();
        letGo.wait();
    }
};

class GatedScreen : public Screen {
    TESL_CLASS(GatedScreen, "screenstest.GatedScreen", Screen)
public:
    GatedScreen() noexcept {}
    GatedScreen* TESLinvokeconstructor() {
        Screen::TESLinvokeconstructor();
        canvas = jnew<GatedCoreCanvas>(this);
        setCorrespondingCanvas(canvas.get());
        return this;
    }
    JavaPtr<GatedCoreCanvas> canvas;
};

// Screen F is shown, then G, then F again. A key that reaches F while the tick switches to it (F is
// current, its showNotify not yet run) is F's and is taken; one that reaches F while the tick switches
// away from it (F told it is hidden, still current) is dropped, and never replayed when F returns.
TEST_F(CoreCanvasConcurrencyTest, AKeyReachingAScreenInTheMiddleOfASwitchBelongsToWhereTheSwitchGoes) {
    testsupport::Watchdog watchdog;
    struct Case {
        const char* name;
        GatedCoreCanvas::Gate gate;
        bool taken;
    };
    for (const Case& c : {Case{"F is being shown again", GatedCoreCanvas::Gate::show, true},
                          Case{"F is being hidden", GatedCoreCanvas::Gate::hide, false}}) {
        SCOPED_TRACE(c.name);
        JavaPtr<GatedScreen> f = jnew<GatedScreen>();
        JavaPtr<TestScreen> g = jnew<TestScreen>();
        GatedCoreCanvas& canvas = *f->canvas;
        display->setCurrent(f);
        Display::tickLCDUI(50);
        if (c.gate == GatedCoreCanvas::Gate::show) {
            display->setCurrent(g);
            Display::tickLCDUI(50);
        }
        canvas.log.take();
        const uint64_t droppedBefore = canvas.droppedEvents();

        canvas.gate = c.gate;
        display->setCurrent(c.gate == GatedCoreCanvas::Gate::show ? JavaPtr<Displayable>(f)
                                                                  : JavaPtr<Displayable>(g));
        std::thread ticker([] { Display::tickLCDUI(50); });
        ASSERT_TRUE(canvas.reached.wait());
        ASSERT_EQ(Display::currentCanvas().get(), &canvas);
        std::thread platform([] {
            JavaPtr<javax::microedition::lcdui::Canvas> current = Display::currentCanvas();
            current->keyPressed(javax::microedition::lcdui::Canvas::KEY_NUM1);
            current->keyReleased(javax::microedition::lcdui::Canvas::KEY_NUM1);
        });
        platform.join();
        canvas.letGo.raise();
        ticker.join();
        canvas.letGo.reset();
        canvas.reached.reset();
        if (!c.taken) {
            // F returns, and no key is pressed.
            display->setCurrent(f);
            Display::tickLCDUI(50);
        }
        Display::tickLCDUI(50);

        const std::vector<std::string> keys =
            c.taken ? std::vector<std::string>{"keyPressed 49", "keyReleased 49"}
                    : std::vector<std::string>{};
        EXPECT_EQ(canvas.log.take(), keys);
        EXPECT_EQ(canvas.droppedEvents(), droppedBefore + (c.taken ? 0 : 2));
        EXPECT_EQ(canvas.numBufferedEvents(), 0);
        display->setCurrent(g);
        Display::tickLCDUI(50);
    }
}

TEST_F(CoreCanvasConcurrencyTest, TouchesAgainstTicksAndCommandChangesArriveWholeAndInOrder) {
    testsupport::Watchdog watchdog;
    JavaPtr<TestScreen> screen = showScreen();
    TestCoreCanvas& canvas = *screen->canvas;
    const JavaPtr<Command> commands[3] = {command("A", Command::OK, 1), command("B", Command::BACK, 1),
                                          command("C", Command::SCREEN, 2)};
    constexpr int kTouches = 150;

    std::atomic<bool> touchesDone{false};
    std::atomic<bool> changesDone{false};
    std::atomic<int> ticks{0};
    std::vector<std::string> expected;

    std::thread ticker([&] {
        // Ticks until both other threads are done and the last kept touches have been replayed.
        do {
            Display::tickLCDUI(50);
            ticks.fetch_add(1);
            std::this_thread::yield();
        } while (!touchesDone.load() || !changesDone.load() || canvas.numBufferedEvents() > 0);
    });
    // The others start once the ticker runs: on a loaded machine they could otherwise be done before
    // it has ticked once, and nothing would meet.
    const auto afterFirstTick = [&] {
        while (ticks.load() == 0) std::this_thread::yield();
    };
    std::thread application([&] {
        afterFirstTick();
        for (int i = 0; i < 100; ++i) {
            screen->addCommand(commands[i % 3]);
            screen->setTitle(i % 2 ? jstr("Odd") : nullptr);
            screen->removeCommand(commands[(i + 1) % 3]);
        }
        changesDone.store(true);
    });
    std::thread touches([&] {
        afterFirstTick();
        for (int i = 0; i < kTouches; ++i) {
            canvas.pointerPressed(i, 60);
            canvas.pointerDragged(i, 61);
            canvas.pointerReleased(i, 62);
            const std::string x = std::to_string(i);
            expected.push_back("pressed " + x + ",60");
            expected.push_back("dragged " + x + ",61");
            expected.push_back("released " + x + ",62");
        }
        touchesDone.store(true);
    });
    touches.join();
    application.join();
    ticker.join();

    EXPECT_EQ(canvas.numBufferedEvents(), 0);
    EXPECT_EQ(canvas.droppedEvents(), 0u);
    EXPECT_EQ(canvas.log.take(), expected);
    // The chrome came out whole: the layout matches the commands and title left at the end.
    canvas.reLayout();
    EXPECT_EQ(canvas.area(), (std::vector<int>{0, 14, 240, 200}));
}

}  // namespace
}  // namespace screenstest
