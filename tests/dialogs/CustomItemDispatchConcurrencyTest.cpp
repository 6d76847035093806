// A form's custom items as an application with threads meets them: its item callbacks take the
// application's mutex while a worker of it holds that mutex and repaints its own canvas; its threads change
// the form while the highlighted item traverses; keys and touches come from the main thread while the
// ticker lays out and paints. No callback may wait under a library lock, none may run beside another, no
// layout may be lost, and a traverse's answer counts only for the highlight it was asked for.
// ThreadSanitizer (this file is part of its build) sees the same runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "forms/CustomItem.h"
#include "forms/Form.h"
#include "forms/FormCanvas.h"
#include "forms/ImageItem.h"
#include "forms/StringItem.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "shell/Canvas.h"
#include "shell/Command.h"
#include "shell/EntryFunctions.h"
#include "shell/FrameBufferUpdate.h"
#include "shell/ItemStateListener.h"
#include "shell/LCDUILock.h"
#include "shell/MIDlet.h"
#include "shell/ProxyMIDlet.h"
#include "shell/StartUp.h"
#include "tests/dialogs/HighLevelScreensFixture.h"
#include "tests/support/Signal.h"
#include "tests/support/Watchdog.h"

namespace {

using javax::microedition::lcdui::Canvas;
using javax::microedition::lcdui::Command;
using javax::microedition::lcdui::CustomItem;
using javax::microedition::lcdui::Form;
using javax::microedition::lcdui::FormCanvas;
using javax::microedition::lcdui::Graphics;
using javax::microedition::lcdui::Image;
using javax::microedition::lcdui::ImageItem;
using javax::microedition::lcdui::Item;
using javax::microedition::lcdui::ItemStateListener;
using javax::microedition::lcdui::LCDUIGuard;
using javax::microedition::lcdui::LCDUILock;
using javax::microedition::lcdui::StringItem;
using screenstest::Display;
using testsupport::jstr;
using testsupport::Signal;

// Long enough for a worker's screen call on a loaded machine, well below the watchdog.
constexpr std::chrono::seconds kHangGuard{20};
constexpr int kPaintColour = 0xFF0000;

// A custom item of a given content size whose callbacks the test hooks. Each callback counts how many
// callbacks run at once while it runs.
class HookedItem : public CustomItem {
    TESL_CLASS(HookedItem, "dialogstest.HookedItem", CustomItem)
public:
    HookedItem() noexcept {}
    HookedItem* TESLinvokeconstructor(int width, int height) {
        CustomItem::TESLinvokeconstructor(nullptr);
        m_width = width;
        m_height = height;
        return this;
    }

    int getMinContentWidth() override {
        return callback("size", [&] { return 10; });
    }
    int getMinContentHeight() override {
        return callback("size", [&] { return 10; });
    }
    int getPrefContentWidth(int) override {
        return callback("size", [&] { return m_width.load(); });
    }
    int getPrefContentHeight(int) override {
        return callback("size", [&] {
            if (std::function<void()> once = std::exchange(onLastSize, nullptr)) once();
            return m_height.load();
        });
    }
    // The application's own change of the item's width.
    void resize(int width) {
        m_width.store(width);
        invalidate();
    }
    using CustomItem::paint;
    void paint(const JavaPtr<Graphics>& g, int w, int h) override {
        callback("paint", [&] {
            painted.push_back({w, h});
            if (onPaint) onPaint(static_cast<int>(painted.size()));
            g->setColor(kPaintColour);
            g->fillRect(0, 0, w, h);
            return 0;
        });
    }
    void keyPressed(int) override {
        callback("key", [] { return 0; });
    }
    void keyReleased(int) override {
        callback("key", [] { return 0; });
    }
    void pointerPressed(int, int) override {
        callback("pointer", [] { return 0; });
    }
    void pointerReleased(int, int) override {
        callback("pointer", [] { return 0; });
    }
    bool traverse(int, int, int, const JavaPtr<JArray<int>>&) override {
        return callback("traverse", [&] {
            if (std::function<void()> once = std::exchange(onTraverse, nullptr)) once();
            return keepsTraverse;
        });
    }
    void traverseOut() override {
        callback("traverseOut", [] { return 0; });
    }
    // What the item's state listener does with the news.
    void stateHeard() {
        callback("state", [] { return 0; });
    }

    // Hooks, set before the item is shown or while no callback runs.
    std::function<void(int paintCount)> onPaint;
    std::function<void()> onTraverse;
    // Run by the last of the four size queries, once the width has been answered.
    std::function<void()> onLastSize;
    bool keepsTraverse = false;
    std::chrono::microseconds pause{0};
    // Written by the callbacks, which never run two at once (what the tests check).
    std::vector<std::pair<int, int>> painted;
    std::vector<std::string> kinds;
    static inline std::atomic<int> inside{0};
    static inline std::atomic<int> overlaps{0};
    // Set by the application's destroyApp; the callbacks that begin after it.
    static inline std::atomic<bool> destroyed{false};
    static inline std::atomic<int> afterDestroy{0};
    static inline std::atomic<int> calls{0};

private:
    template <class F>
    int callback(const char* kind, F&& body) {
        if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
        if (destroyed.load()) afterDestroy.fetch_add(1);
        calls.fetch_add(1);
        struct Leave {
            ~Leave() { inside.fetch_sub(1); }
        } leave;
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
        {
            // The record survives callbacks that do overlap, so that the count below reports them.
            std::lock_guard<std::mutex> lock(m_kindsMutex);
            if (kinds.empty() || kinds.back() != kind) kinds.push_back(kind);
        }
        return static_cast<int>(body());
    }

    std::mutex m_kindsMutex;
    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
};

// The application's own canvas, which its worker repaints while it holds the application's mutex.
class WorkerCanvas : public Canvas {
    TESL_CLASS(WorkerCanvas, "dialogstest.WorkerCanvas", Canvas)
public:
    WorkerCanvas() noexcept {}
    WorkerCanvas* TESLinvokeconstructor() {
        Canvas::TESLinvokeconstructor();
        return this;
    }
    void paint(const JavaPtr<Graphics>&) override {}
};

// A game canvas whose notifications count those that come after the application's destroyApp.
class NotifiedCanvas : public Canvas {
    TESL_CLASS(NotifiedCanvas, "dialogstest.NotifiedCanvas", Canvas)
public:
    NotifiedCanvas() noexcept {}
    NotifiedCanvas* TESLinvokeconstructor() {
        Canvas::TESLinvokeconstructor();
        return this;
    }
    void paint(const JavaPtr<Graphics>&) override {}
    void showNotify() override { note(); }
    void hideNotify() override { note(); }
    void keyPressed(int) override { note(); }
    void keyReleased(int) override { note(); }
    void pointerPressed(int, int) override { note(); }
    void pointerDragged(int, int) override { note(); }
    void pointerReleased(int, int) override { note(); }
    void pointerScrolled(int) override { note(); }
    void sizeChanged(int, int) override { note(); }
    std::atomic<int> notified{0};
    std::atomic<int> afterDestroy{0};

private:
    void note();
};

// The application's item state listener.
class StateListener : public java::lang::Object, public ItemStateListener {
    TESL_CLASS(StateListener, "dialogstest.StateListener", java::lang::Object, ItemStateListener)
public:
    StateListener() noexcept {}
    StateListener* TESLinvokeconstructor() {
        Object::TESLinvokeconstructor();
        return this;
    }
    void itemStateChanged(const JavaPtr<Item>& item) override {
        if (auto* hooked = static_cast<HookedItem*>(item->castAsTypeID(HookedItem::TESLclassTypeID)))
            hooked->stateHeard();
    }
};

// The application's MIDlet: its destroyApp frees what its items answer from.
class ClosingMIDlet : public javax::microedition::midlet::MIDlet {
    TESL_CLASS(ClosingMIDlet, "dialogstest.ClosingMIDlet", javax::microedition::midlet::MIDlet)
public:
    ClosingMIDlet() noexcept {}
    ClosingMIDlet* TESLinvokeconstructor() {
        MIDlet::TESLinvokeconstructor();
        return this;
    }
    static JavaPtr<javax::microedition::midlet::MIDlet> create() {
        return JavaPtr<javax::microedition::midlet::MIDlet>(jnew<ClosingMIDlet>());
    }
    void destroyApp(bool) override { HookedItem::destroyed = true; }
};

void NotifiedCanvas::note() {
    notified.fetch_add(1);
    if (HookedItem::destroyed.load()) afterDestroy.fetch_add(1);
}

class CustomItemDispatchConcurrencyTest : public dialogstest::HighLevelScreensFixture {
protected:
    void SetUp() override {
        HighLevelScreensFixture::SetUp();
        HookedItem::inside.store(0);
        HookedItem::overlaps.store(0);
        HookedItem::destroyed.store(false);
        HookedItem::afterDestroy.store(0);
        HookedItem::calls.store(0);
    }
    static void tick(const JavaPtr<Form>& form) {
        form->getFormCanvas()->setNeedsRepaint();
        Display::tickLCDUI(50);
    }
    struct Box {
        int x, y, width, height;
        bool operator==(const Box&) const = default;
    };
    static std::vector<Box> boxes(const JavaPtr<Form>& form) {
        std::vector<Box> all;
        JavaPtr<Form::ItemArray> items = form->getItems();
        for (int i = 0; i < items->length; ++i) {
            Item* item = items->data[i].get();
            all.push_back({item->m_x, item->m_y, item->m_width, item->m_height});
        }
        return all;
    }
    // A custom item over a string item, shown and laid out, the custom item highlighted.
    struct TwoItems {
        JavaPtr<Form> form;
        JavaPtr<HookedItem> asked;
        JavaPtr<StringItem> other;
    };
    TwoItems showTwoItems(const char* title) {
        TwoItems two{jnew<Form>(jstr(title)), jnew<HookedItem>(60, 30),
                     jnew<StringItem>(jstr("Other"), jstr("elsewhere"))};
        two.form->append(two.asked);
        two.form->append(two.other);
        show(two.form);
        tick(two.form);
        EXPECT_EQ(two.form->getHighlightedItem().get(), two.asked.get());
        return two;
    }
};

// The application's paint wants its mutex, which its worker holds while it repaints its own canvas (the
// paint lock). Something moves between the content painted ahead of the frame and the frame itself.
TEST_F(CustomItemDispatchConcurrencyTest, AnItemPaintWaitingForTheApplicationsMutexNeverHoldsThePaintLock) {
    testsupport::Watchdog watchdog;
    struct Case {
        const char* name;
        bool turn;
    };
    for (const Case& c : {Case{"the screen turns", true}, Case{"another item scrolls into view", false}}) {
        SCOPED_TRACE(c.name);
        std::mutex applicationState;
        Signal workerHolds;
        Signal paintBegan;
        Signal workerDone;
        std::atomic<bool> hung{false};
        std::atomic<bool> victimPainted{false};

        JavaPtr<WorkerCanvas> own = jnew<WorkerCanvas>();
        show(own);
        JavaPtr<Form> form = jnew<Form>(jstr("Paint"));
        // As wide as it may be: its content follows the screen's width.
        JavaPtr<HookedItem> first = jnew<HookedItem>(1000, 40);
        form->append(first);
        JavaPtr<HookedItem> below;
        if (!c.turn) {
            form->append(jnew<HookedItem>(50, 600));
            below = jnew<HookedItem>(60, 40);
            form->append(below);
        }
        show(form);
        tick(form);
        HookedItem* victim = c.turn ? first.get() : below.get();
        // The victim's paint is the application's: it waits for the worker's repaint, then takes the mutex.
        auto victimPaint = [&] {
            paintBegan.raise();
            if (!workerDone.wait(kHangGuard)) {
                hung.store(true);
                return;
            }
            std::lock_guard<std::mutex> lock(applicationState);
            victimPainted.store(true);
        };
        // The first item's next paint, ahead of the frame, moves things before the frame is painted.
        first->painted.clear();
        first->onPaint = [&](int count) {
            if (count > 1) {
                if (c.turn) victimPaint();
                return;
            }
            if (c.turn) {
                changeOutputSize(kHeight, kWidth);
                return;
            }
            JavaPtr<FormCanvas> canvas = form->getFormCanvas();
            LCDUIGuard lock(LCDUILock::mutex());
            canvas->setVerticalScrollPos(below->m_y - 10);
        };
        if (below) below->onPaint = [&](int) { victimPaint(); };

        std::thread worker([&] {
            std::lock_guard<std::mutex> lock(applicationState);
            workerHolds.raise();
            if (paintBegan.wait(kHangGuard)) own->repaint();
            workerDone.raise();
        });
        ASSERT_TRUE(workerHolds.wait(kHangGuard));
        for (int i = 0; i < 10 && !victimPainted.load() && !hung.load(); ++i) tick(form);
        worker.join();
        EXPECT_FALSE(hung.load()) << "the item's paint ran under the paint lock";
        EXPECT_TRUE(victimPainted.load());

        // What the user gets once it settles: the item's content painted at its laid-out size.
        first->onPaint = nullptr;
        if (below) below->onPaint = nullptr;
        tick(form);
        tick(form);
        ASSERT_FALSE(victim->painted.empty());
        EXPECT_EQ(victim->painted.back(), std::make_pair(static_cast<int>(victim->m_contentWidth),
                                                         static_cast<int>(victim->m_contentHeight)));
        if (c.turn) {
            changeOutputSize(kWidth, kHeight);
        } else {
            const int offset = form->getFormCanvas()->m_screenToLogicalOffsetY();
            EXPECT_EQ(rgb(below->m_x + below->m_contentX + 5, below->m_y + below->m_contentY + 5 - offset),
                      kPaintColour);
        }
    }
}

// Another thread changes the form while the highlighted item, holding internal focus, answers the traverse
// the layout asks of it: after a few ticks the form is laid out as a fresh layout lays it out.
TEST_F(CustomItemDispatchConcurrencyTest, NoLayoutIsLostWhileAHighlightedItemTraverses) {
    testsupport::Watchdog watchdog;
    struct Case {
        const char* name;
        bool turn;
    };
    for (const Case& c : {Case{"an item is appended", false}, Case{"the screen turns", true}}) {
        SCOPED_TRACE(c.name);
        JavaPtr<Form> form = jnew<Form>(jstr("Traverse"));
        JavaPtr<HookedItem> focused = jnew<HookedItem>(1000, 30);
        focused->keepsTraverse = true;
        form->append(focused);
        form->append(jnew<StringItem>(jstr("Before"), jstr("text that was there")));
        show(form);
        tick(form);
        ASSERT_EQ(form->getFormCanvas()->getTraversedItem().get(), focused.get());

        std::atomic<bool> changed{false};
        focused->onTraverse = [&] {
            // The application's other thread, while the item answers.
            std::thread other([&] {
                if (c.turn)
                    changeOutputSize(kHeight, kWidth);
                else
                    form->append(jnew<StringItem>(jstr("After"), jstr("text added meanwhile")));
            });
            other.join();
            changed.store(true);
        };
        form->setNeedsRelayout(true);
        for (int i = 0; i < 5; ++i) tick(form);
        ASSERT_TRUE(changed.load());

        const std::vector<Box> settled = boxes(form);
        form->relayout();
        EXPECT_EQ(settled, boxes(form)) << "the form kept a layout made before the change";
        const int screenWidth = c.turn ? kHeight : kWidth;
        for (const Box& box : settled) {
            EXPECT_GT(box.width, 0);
            EXPECT_LE(box.x + box.width, screenWidth);
        }
        if (c.turn) changeOutputSize(kWidth, kHeight);
    }
}

// Another thread changes a custom item's width after the tick has asked it for its width but before the
// layout: the layout made with the old answer is followed by one made with the new width.
TEST_F(CustomItemDispatchConcurrencyTest, NoLayoutIsLostWhenAnItemChangesWhileItsSizesAreAsked) {
    testsupport::Watchdog watchdog;
    JavaPtr<Form> form = jnew<Form>(jstr("Asked"));
    JavaPtr<HookedItem> item = jnew<HookedItem>(60, 30);
    form->append(item);
    form->append(jnew<StringItem>(jstr("Below"), jstr("text under the item")));
    show(form);
    tick(form);
    item->onLastSize = [&] {
        std::thread application([&] { item->resize(120); });
        application.join();
    };
    item->resize(90);
    for (int i = 0; i < 3; ++i) tick(form);
    EXPECT_EQ(item->onLastSize, nullptr) << "the change was made while the item was asked";
    ASSERT_FALSE(item->painted.empty());
    EXPECT_EQ(item->painted.back().first, 120) << "the form kept a layout made before the change";
}

// A custom item's traverse answers yes after another thread has moved the highlight away: the form does
// not give the item internal focus for a highlight it no longer has.
TEST_F(CustomItemDispatchConcurrencyTest, ATraverseAnswerForAHighlightGoneIsNotUsed) {
    testsupport::Watchdog watchdog;
    TwoItems two = showTwoItems("Stale");
    const JavaPtr<Form>& form = two.form;
    const JavaPtr<HookedItem>& asked = two.asked;
    const JavaPtr<StringItem>& other = two.other;
    ASSERT_FALSE(HasFailure());
    asked->keepsTraverse = true;
    asked->onTraverse = [&] {
        std::thread application([&] { display->setCurrentItem(other); });
        application.join();
    };
    key(form->getFormCanvas(), screenstest::DisplayableCoreCanvas::KEY_DOWN);
    tick(form);
    EXPECT_EQ(form->getHighlightedItem().get(), other.get());
    EXPECT_NE(form->getFormCanvas()->getTraversedItem().get(), asked.get());
}

// The highlight leaves the item and comes back while it answers no to a key: the answer, asked for the
// highlight that left, does not move the highlight on from the one the application set since.
TEST_F(CustomItemDispatchConcurrencyTest, ATraverseAnswerForAHighlightThatLeftAndCameBackIsNotUsed) {
    testsupport::Watchdog watchdog;
    TwoItems two = showTwoItems("Back");
    const JavaPtr<Form>& form = two.form;
    const JavaPtr<HookedItem>& asked = two.asked;
    const JavaPtr<StringItem>& other = two.other;
    ASSERT_FALSE(HasFailure());
    asked->keepsTraverse = false;
    asked->onTraverse = [&] {
        std::thread application([&] {
            display->setCurrentItem(other);
            display->setCurrentItem(asked);
        });
        application.join();
    };
    key(form->getFormCanvas(), screenstest::DisplayableCoreCanvas::KEY_DOWN);
    tick(form);
    EXPECT_EQ(asked->onTraverse, nullptr) << "the highlight moved while the item answered";
    EXPECT_EQ(form->getHighlightedItem().get(), asked.get());
}

// Keys and touches from the main thread while the ticker lays the form out and paints it and an
// application thread tells the item's state listener, each callback sleeping a little: no two callbacks
// ever run at once.
TEST_F(CustomItemDispatchConcurrencyTest, ItemCallbacksNeverOverlap) {
    testsupport::Watchdog watchdog;
    JavaPtr<Form> form = jnew<Form>(jstr("Serial"));
    JavaPtr<HookedItem> item = jnew<HookedItem>(100, 60);
    form->append(item);
    show(form);
    tick(form);
    item->pause = std::chrono::microseconds(300);
    JavaPtr<FormCanvas> canvas = form->getFormCanvas();
    const int x = item->m_x + item->m_contentX + 5;
    const int y = item->m_y + item->m_contentY + 5 - canvas->m_screenToLogicalOffsetY();

    form->setItemStateListener(jnew<StateListener>());

    std::atomic<bool> running{true};
    std::atomic<int> ticks{0};
    std::atomic<int> notices{0};
    std::thread ticker([&] {
        while (running.load()) {
            item->invalidate();
            tick(form);
            ticks.fetch_add(1);
        }
    });
    std::thread application([&] {
        while (running.load()) {
            item->notifyStateChanged();
            notices.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (int i = 0; i < 150; ++i) {
        key(canvas, Canvas::KEY_NUM5);
        canvas->pointerPressed(x, y);
        canvas->pointerReleased(x, y);
        // Room for the other threads' turns between events, as between a user's touches.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // The other two threads do their share too before the run ends.
    const int ticksSoFar = ticks.load();
    const int noticesSoFar = notices.load();
    while (ticks.load() < ticksSoFar + 5 || notices.load() < noticesSoFar + 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    running.store(false);
    ticker.join();
    application.join();
    tick(form);

    EXPECT_EQ(HookedItem::overlaps.load(), 0);
    // Every kind of callback ran in the stretch, so the count covers them all.
    for (const char* kind : {"size", "paint", "key", "pointer", "state"})
        EXPECT_NE(std::find(item->kinds.begin(), item->kinds.end(), kind), item->kinds.end()) << kind;
}

// The wheel turns on the platform's main thread while the ticker ticks, and leaves a small custom item
// just outside the view, under the title band or the soft keys, where the frame paints it under the chrome:
// once the turns are over the form settles, handing over no frame and asking no paint on idle ticks.
TEST_F(CustomItemDispatchConcurrencyTest, AFormScrolledFromTheMainThreadSettlesWithItsItemUnderTheChrome) {
    testsupport::Watchdog watchdog;
    struct Case {
        const char* name;
        bool itemAtTop;
        // The last turn, from the top of the content.
        int lastTurn;
    };
    for (const Case& c :
         {Case{"under the title band", true, -20}, Case{"under the soft keys", false, -200}}) {
        SCOPED_TRACE(c.name);
        JavaPtr<Form> form = jnew<Form>(jstr("Wheel"));
        form->addCommand(jnew<Command>(jstr("Back"), Command::BACK, 1));
        form->append(jnew<ImageItem>(nullptr, Image::createImage(20, 400), Item::LAYOUT_DEFAULT, nullptr));
        JavaPtr<HookedItem> item = jnew<HookedItem>(20, 6);
        if (c.itemAtTop) item->setLayout(Item::LAYOUT_TOP);
        form->append(item);
        show(form);
        Display::tickLCDUI(50);

        std::atomic<bool> turning{true};
        std::thread ticker([&] {
            while (turning.load()) Display::tickLCDUI(50);
        });
        std::thread mainThread([&] {
            for (int i = 0; i < 200; ++i) {
                _xyzMouseScrolled(i % 2 == 0 ? -37 : 23);
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            _xyzMouseScrolled(100000);
            _xyzMouseScrolled(c.lastTurn);
        });
        mainThread.join();
        turning.store(false);
        ticker.join();
        Display::tickLCDUI(50);
        Display::tickLCDUI(50);

        JavaPtr<FormCanvas> canvas = form->getFormCanvas();
        JavaPtr<JArray<int>> view = jnew<JArray<int>>(4);
        canvas->getUnreservedArea(view);
        const Item& box = *item;
        const int top = box.m_y - canvas->m_screenToLogicalOffsetY();
        const int bottom = top + box.m_height;
        ASSERT_TRUE(bottom < view->data[1] || top > view->data[3]) << "item at " << top << ".." << bottom;
        ASSERT_TRUE(bottom >= 0 && top <= kHeight) << "item at " << top << ".." << bottom;

        const uint64_t frames = _frameBufferUpdates.load();
        const size_t paints = item->painted.size();
        for (int i = 0; i < 20; ++i) Display::tickLCDUI(50);
        EXPECT_EQ(_frameBufferUpdates.load() - frames, 0u);
        EXPECT_EQ(item->painted.size(), paints);
        // Painted there, it is asked for its content when it asks for a repaint.
        item->repaint();
        Display::tickLCDUI(50);
        EXPECT_EQ(item->painted.size(), paints + 1);
        EXPECT_EQ(HookedItem::overlaps.load(), 0);
    }
}

// The player closes the program while the application's network thread goes on changing a form's custom
// item and the ticker goes on laying the form out and painting it, as they do until the tear-down: once
// destroyApp has been called the item is asked nothing (sizes, paint, traverse), and the form lays it out
// with its last sizes.
TEST_F(CustomItemDispatchConcurrencyTest, NothingIsAskedOfACustomItemAfterDestroyApp) {
    testsupport::Watchdog watchdog;
    ProxyMIDlet::setMIDletFactory(&ClosingMIDlet::create);
    _setMyMidlet(jnew<ProxyMIDlet>());
    JavaPtr<Form> form = jnew<Form>(jstr("Scores"));
    JavaPtr<HookedItem> item = jnew<HookedItem>(60, 30);
    form->append(item);
    form->append(jnew<StringItem>(jstr("Status"), jstr("online")));
    show(form);
    tick(form);
    JavaPtr<FormCanvas> canvas = form->getFormCanvas();

    std::atomic<bool> running{true};
    std::atomic<int> changes{0};
    std::atomic<int> ticks{0};
    std::thread network([&] {
        for (int width = 40; running.load(); width = width == 120 ? 40 : width + 1) {
            item->resize(width);
            item->repaint();
            changes.fetch_add(1);
            std::this_thread::yield();
        }
    });
    std::thread ticker([&] {
        while (running.load()) {
            tick(form);
            ticks.fetch_add(1);
        }
    });
    auto goOn = [&] {
        const int changed = changes.load() + 20;
        const int ticked = ticks.load() + 20;
        while (changes.load() < changed || ticks.load() < ticked)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    goOn();
    const int callsBefore = HookedItem::calls.load();
    _xyzDestroy();
    EXPECT_TRUE(HookedItem::destroyed.load());
    key(canvas, FormCanvas::KEY_DOWN);
    goOn();
    running.store(false);
    network.join();
    ticker.join();
    tick(form);

    EXPECT_GT(callsBefore, 0) << "the item was asked before the close";
    EXPECT_EQ(HookedItem::afterDestroy.load(), 0) << "the item was asked after destroyApp";
    EXPECT_GE(item->m_contentWidth, 40) << "laid out with its last answered width";
    EXPECT_LE(item->m_contentWidth, 120);
    resetStartUpForTests();
    ProxyMIDlet::setMIDletFactory(nullptr);
}

// The application's network thread switches screens around the close, as it does until the tear-down:
// once destroyApp has been called the ticker's switch tells the application's canvases nothing (their
// showNotify and hideNotify are the application's code, which may use what destroyApp freed).
TEST_F(CustomItemDispatchConcurrencyTest, ASwitchAfterDestroyAppNotifiesNoCanvasOfTheApplication) {
    testsupport::Watchdog watchdog;
    ProxyMIDlet::setMIDletFactory(&ClosingMIDlet::create);
    _setMyMidlet(jnew<ProxyMIDlet>());
    JavaPtr<Form> form = jnew<Form>(jstr("Lobby"));
    form->append(jnew<StringItem>(jstr("Status"), jstr("online")));
    JavaPtr<NotifiedCanvas> game = jnew<NotifiedCanvas>();
    show(game);
    show(form);
    ASSERT_GT(game->notified.load(), 0) << "the canvas is told of its switches before the close";
    _xyzDestroy();
    ASSERT_TRUE(HookedItem::destroyed.load());
    std::thread network([&] { display->setCurrent(game); });
    network.join();
    Display::tickLCDUI(50);
    std::thread back([&] { display->setCurrent(form); });
    back.join();
    Display::tickLCDUI(50);
    EXPECT_EQ(game->afterDestroy.load(), 0) << "the canvas was told of a switch after destroyApp";
    resetStartUpForTests();
    ProxyMIDlet::setMIDletFactory(nullptr);
}

// The host delivers input after the close (the window is going, the user still taps): once destroyApp
// has been called none of it reaches the application's canvas, whose handlers may use what it freed.
TEST_F(CustomItemDispatchConcurrencyTest, InputAfterDestroyAppReachesNoCanvasOfTheApplication) {
    testsupport::Watchdog watchdog;
    ProxyMIDlet::setMIDletFactory(&ClosingMIDlet::create);
    _setMyMidlet(jnew<ProxyMIDlet>());
    JavaPtr<NotifiedCanvas> game = jnew<NotifiedCanvas>();
    show(game);
    const std::vector<std::pair<const char*, std::function<void()>>> inputs = {
        {"key pressed", [] { _xyzKeyPressed(Canvas::KEY_NUM5); }},
        {"key released", [] { _xyzKeyReleased(Canvas::KEY_NUM5); }},
        {"pointer pressed", [] { _xyzMouseDown(10, 20); }},
        {"pointer dragged", [] { _xyzMouseDragged(12, 22); }},
        {"pointer released", [] { _xyzMouseUp(12, 22); }},
        {"wheel turned", [] { _xyzMouseScrolled(-24); }},
        {"size changed", [] { changeOutputSize(Display::screenHeight, Display::screenWidth); }},
    };
    for (const auto& [name, deliver] : inputs) {
        const int before = game->notified.load();
        deliver();
        ASSERT_GT(game->notified.load(), before) << name << " reaches the canvas before the close";
    }
    _xyzDestroy();
    ASSERT_TRUE(HookedItem::destroyed.load());
    for (const auto& [name, deliver] : inputs) {
        std::thread host(deliver);
        host.join();
        EXPECT_EQ(game->afterDestroy.load(), 0) << name << " reached the canvas after destroyApp";
    }
    resetStartUpForTests();
    ProxyMIDlet::setMIDletFactory(nullptr);
}

// A destroy that comes after startApp has made a game canvas current but before the ticker's first pass:
// that pass tells the canvas nothing (its showNotify is the application's code).
TEST_F(CustomItemDispatchConcurrencyTest, TheTickersFirstPassAfterDestroyAppDoesNotNotifyTheCanvas) {
    testsupport::Watchdog watchdog;
    ProxyMIDlet::setMIDletFactory(&ClosingMIDlet::create);
    _setMyMidlet(jnew<ProxyMIDlet>());
    JavaPtr<NotifiedCanvas> game = jnew<NotifiedCanvas>();
    show(game);
    ASSERT_TRUE(Display::currentCanvas() == game);
    const int before = game->notified.load();
    ASSERT_TRUE(tellFirstCanvasShown());
    ASSERT_GT(game->notified.load(), before) << "the first pass tells the canvas before the close";
    std::thread host([] { _xyzDestroy(); });
    host.join();
    ASSERT_TRUE(HookedItem::destroyed.load());
    EXPECT_TRUE(tellFirstCanvasShown()) << "the pass is done with its first canvas";
    EXPECT_EQ(game->afterDestroy.load(), 0) << "the ticker's first pass told the canvas after destroyApp";
    resetStartUpForTests();
    ProxyMIDlet::setMIDletFactory(nullptr);
}

}  // namespace
