// The application calls the screens keep for the application's turn, as an application meets them while
// one of its threads has that turn: an alert's timeout must not undo the application's own switch, the
// display's serial calls must wait for the turn like every other callback, keys pressed meanwhile must
// each be taken once and in order, and a tear-down must leave no call for a later display.
// ThreadSanitizer (this file is part of its build) sees the same runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/Alert.h"
#include "forms/CustomItem.h"
#include "forms/Form.h"
#include "forms/FormCanvas.h"
#include "forms/StringItem.h"
#include "platform/host/Host.h"
#include "platform/host/MainTaskQueue.h"
#include "runtime/Runnable.h"
#include "shell/Canvas.h"
#include "shell/CommandListener.h"
#include "shell/EntryFunctions.h"
#include "shell/ItemStateListener.h"
#include "shell/LCDUILock.h"
#include "shell/MIDlet.h"
#include "shell/ProxyMIDlet.h"
#include "shell/StartUp.h"
#include "tests/dialogs/HighLevelScreensFixture.h"
#include "tests/support/Eventually.h"
#include "tests/support/Signal.h"
#include "tests/support/TimedMutex.h"
#include "tests/support/Watchdog.h"

namespace {

using javax::microedition::lcdui::Alert;
using javax::microedition::lcdui::Canvas;
using javax::microedition::lcdui::CustomItem;
using javax::microedition::lcdui::Form;
using javax::microedition::lcdui::FormCanvas;
using javax::microedition::lcdui::Graphics;
using javax::microedition::lcdui::Item;
using javax::microedition::lcdui::ItemStateListener;
using javax::microedition::lcdui::LCDUILock;
using javax::microedition::lcdui::StringItem;
using screenstest::CommandListener;
using screenstest::Display;
using screenstest::Displayable;
using testsupport::jstr;
using testsupport::Signal;

// Long enough for any thread's step, or a game's sixty frames, on a machine loaded ten times over (they
// have taken over 30 s there), and below the watchdog.
constexpr std::chrono::seconds kHangGuard{120};

// What the application's callbacks did, in order, and how many of them ran beside another.
class Journal {
public:
    // Enters a callback; the returned guard leaves it.
    struct Entry {
        Journal& journal;
        ~Entry() { journal.m_inside.fetch_sub(1); }
    };
    Entry enter(const std::string& what) {
        if (m_inside.fetch_add(1) != 0) m_overlaps.fetch_add(1);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back(what);
        return Entry{*this};
    }
    std::vector<std::string> entries() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }
    int overlaps() const { return m_overlaps.load(); }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_entries;
    std::atomic<int> m_inside{0};
    std::atomic<int> m_overlaps{0};
};

// The application's item state listener, which does what the test gives it to do.
class StateListener : public java::lang::Object, public ItemStateListener {
    TESL_CLASS(StateListener, "dialogstest.KeptCallsStateListener", java::lang::Object, ItemStateListener)
public:
    StateListener() noexcept {}
    StateListener* TESLinvokeconstructor(std::function<void()> body) {
        Object::TESLinvokeconstructor();
        m_body = std::move(body);
        return this;
    }
    void itemStateChanged(const JavaPtr<Item>&) override { m_body(); }

private:
    std::function<void()> m_body;
};

// The application's command listener, which does what the test gives it to do.
class ShowingListener : public java::lang::Object, public CommandListener {
    TESL_CLASS(ShowingListener, "dialogstest.KeptCallsShowingListener", java::lang::Object, CommandListener)
public:
    ShowingListener() noexcept {}
    ShowingListener* TESLinvokeconstructor(std::function<void()> body) {
        Object::TESLinvokeconstructor();
        m_body = std::move(body);
        return this;
    }
    void commandAction(const JavaPtr<screenstest::Command>&, const JavaPtr<Displayable>&) override {
        m_body();
    }

private:
    std::function<void()> m_body;
};

// The application's command listener, told which displayable each command was chosen on.
class SeeingListener : public java::lang::Object, public CommandListener {
    TESL_CLASS(SeeingListener, "dialogstest.KeptCallsSeeingListener", java::lang::Object, CommandListener)
public:
    SeeingListener() noexcept {}
    SeeingListener* TESLinvokeconstructor(std::function<void(Displayable*)> body) {
        Object::TESLinvokeconstructor();
        m_body = std::move(body);
        return this;
    }
    void commandAction(const JavaPtr<screenstest::Command>&, const JavaPtr<Displayable>& d) override {
        m_body(d.get());
    }

private:
    std::function<void(Displayable*)> m_body;
};

// An application thread that has the application's turn: it tells the state listener of a form of its
// own, which runs at once on that thread and stays there until the test lets it go. What the thread
// does last, before it lets go of the turn, is the test's to say.
class TurnHolder {
public:
    explicit TurnHolder(Journal& journal) : m_journal(journal) {}
    ~TurnHolder() {
        m_letGo.raise();
        if (m_thread.joinable()) m_thread.join();
    }
    // Returns once the listener runs, with the turn.
    bool start() {
        JavaPtr<Form> own = jnew<Form>(jstr("Own"));
        JavaPtr<StringItem> item = jnew<StringItem>(jstr("State"), jstr("value"));
        own->append(item);
        own->setItemStateListener(jnew<StateListener>([this] {
            Journal::Entry inside = m_journal.enter("listener");
            m_holding.raise();
            if (!m_letGo.wait(kHangGuard)) return;
            if (m_last) m_last();
        }));
        m_thread = std::thread([item] { item->notifyStateChanged(); });
        return m_holding.wait(kHangGuard);
    }
    // The listener does last, then returns; the thread ends.
    void letGo(std::function<void()> last = nullptr) {
        m_last = std::move(last);
        m_letGo.raise();
        m_thread.join();
    }

private:
    Journal& m_journal;
    Signal m_holding;
    Signal m_letGo;
    std::function<void()> m_last;
    std::thread m_thread;
};

// A custom item that writes its keys and traversals into the journal. Its traverse keeps the focus when
// the form first highlights it and gives it up for any key.
class JournalItem : public CustomItem {
    TESL_CLASS(JournalItem, "dialogstest.JournalItem", CustomItem)
public:
    JournalItem() noexcept {}
    // An item with no content height has nothing to paint: a frame asks nothing of it.
    JournalItem* TESLinvokeconstructor(Journal* journal, bool noContent = false) {
        CustomItem::TESLinvokeconstructor(nullptr);
        m_journal = journal;
        m_noContent = noContent;
        return this;
    }
    int getMinContentWidth() override { return 40; }
    int getMinContentHeight() override { return m_noContent ? 0 : 20; }
    int getPrefContentWidth(int) override { return 80; }
    int getPrefContentHeight(int) override { return m_noContent ? 0 : 30; }
    using CustomItem::paint;
    void paint(const JavaPtr<Graphics>&, int, int) override {}
    void keyPressed(int key) override { m_journal->enter("keyPressed " + std::to_string(key)); }
    void keyReleased(int key) override { m_journal->enter("keyReleased " + std::to_string(key)); }
    bool traverse(int dir, int, int, const JavaPtr<JArray<int>>&) override {
        m_journal->enter("traverse " + std::to_string(dir));
        return dir == 0;
    }
    void traverseOut() override { m_journal->enter("traverseOut"); }

protected:
    Journal* m_journal = nullptr;
    bool m_noContent = false;
};

// A journal item that notes the item's own handling of a command.
class CommandNotingItem : public JournalItem {
    TESL_CLASS(CommandNotingItem, "dialogstest.CommandNotingItem", JournalItem)
public:
    CommandNotingItem() noexcept {}
    CommandNotingItem* TESLinvokeconstructor(Journal* journal) {
        JournalItem::TESLinvokeconstructor(journal);
        return this;
    }
    void command(const JavaPtr<screenstest::Command>&) override { m_journal->enter("item command"); }
};

// The application's serial call.
class SerialCall : public java::lang::Object, public virtual java::lang::Runnable {
    TESL_CLASS(SerialCall, "dialogstest.SerialCall", java::lang::Object, java::lang::Runnable)
public:
    SerialCall() noexcept {}
    SerialCall* TESLinvokeconstructor(Journal* journal, std::string name) {
        Object::TESLinvokeconstructor();
        m_journal = journal;
        m_name = std::move(name);
        return this;
    }
    void run() override { m_journal->enter(m_name); }

private:
    Journal* m_journal = nullptr;
    std::string m_name;
};

// The application's own canvas, repainted by its thread; never shown, so only its serial calls matter.
class OwnCanvas : public Canvas {
    TESL_CLASS(OwnCanvas, "dialogstest.KeptCallsOwnCanvas", Canvas)
public:
    OwnCanvas() noexcept {}
    OwnCanvas* TESLinvokeconstructor() {
        Canvas::TESLinvokeconstructor();
        return this;
    }
    void paint(const JavaPtr<Graphics>&) override {}
};

// The application's game canvas: its paint notes that it runs, so that a serial call can tell whether it
// runs inside one.
struct GameProbe {
    std::atomic<bool> painting{false};
    std::atomic<int> frames{0};
    std::atomic<int> steps{0};
    std::atomic<int> stepsInsidePaint{0};
    std::atomic<int> stepsOffTheGameThread{0};
    std::atomic<std::thread::id> gameThread{};
};

class GameScreen : public Canvas {
    TESL_CLASS(GameScreen, "dialogstest.KeptCallsGameScreen", Canvas)
public:
    GameScreen() noexcept {}
    GameScreen* TESLinvokeconstructor(GameProbe* probe) {
        Canvas::TESLinvokeconstructor();
        m_probe = probe;
        return this;
    }
    void paint(const JavaPtr<Graphics>& g) override {
        m_probe->painting = true;
        // A frame takes a while to draw: a step run beside it has the time to show.
        for (int i = 0; i < 20; ++i) {
            g->setColor(0x102030 + m_probe->steps.load());
            g->fillRect(0, 0, 10, 10);
            std::this_thread::yield();
        }
        m_probe->frames.fetch_add(1);
        m_probe->painting = false;
    }

private:
    GameProbe* m_probe = nullptr;
};

// One step of the game's state, handed to the display to run after the next frame.
class GameStep : public java::lang::Object, public virtual java::lang::Runnable {
    TESL_CLASS(GameStep, "dialogstest.KeptCallsGameStep", java::lang::Object, java::lang::Runnable)
public:
    GameStep() noexcept {}
    GameStep* TESLinvokeconstructor(GameProbe* probe) {
        Object::TESLinvokeconstructor();
        m_probe = probe;
        return this;
    }
    void run() override {
        if (m_probe->painting.load()) m_probe->stepsInsidePaint.fetch_add(1);
        if (std::this_thread::get_id() != m_probe->gameThread.load())
            m_probe->stepsOffTheGameThread.fetch_add(1);
        m_probe->steps.fetch_add(1);
    }

private:
    GameProbe* m_probe = nullptr;
};

// A serial call that queues itself again and repaints inside its run(), up to a bound that only a fault
// reaches.
class RequeuingCall : public java::lang::Object, public virtual java::lang::Runnable {
    TESL_CLASS(RequeuingCall, "dialogstest.KeptCallsRequeuingCall", java::lang::Object, java::lang::Runnable)
public:
    static constexpr int kBound = 100;
    RequeuingCall() noexcept {}
    RequeuingCall* TESLinvokeconstructor(JavaPtr<screenstest::Display> display, JavaPtr<Canvas> canvas) {
        Object::TESLinvokeconstructor();
        m_display = std::move(display);
        m_canvas = std::move(canvas);
        return this;
    }
    void run() override {
        if (runs.fetch_add(1) + 1 >= kBound) return;
        m_display->callSerially(JavaPtr<java::lang::Runnable>(this));
        m_canvas->repaint();
    }
    std::atomic<int> runs{0};

private:
    JavaPtr<screenstest::Display> m_display;
    JavaPtr<Canvas> m_canvas;
};

// The application's MIDlet, which notes its destroy in the journal the test names.
class DestroyNotingMIDlet : public javax::microedition::midlet::MIDlet {
    TESL_CLASS(DestroyNotingMIDlet, "dialogstest.DestroyNotingMIDlet", javax::microedition::midlet::MIDlet)
public:
    static inline Journal* journal = nullptr;
    DestroyNotingMIDlet() noexcept {}
    DestroyNotingMIDlet* TESLinvokeconstructor() {
        MIDlet::TESLinvokeconstructor();
        return this;
    }
    static JavaPtr<javax::microedition::midlet::MIDlet> create() {
        return JavaPtr<javax::microedition::midlet::MIDlet>(jnew<DestroyNotingMIDlet>());
    }
    void destroyApp(bool) override { journal->enter("destroyApp"); }
};

class KeptCallsConcurrencyTest : public dialogstest::HighLevelScreensFixture {
protected:
    static void ticks(int n) {
        for (int i = 0; i < n; ++i) Display::tickLCDUI(50);
    }
    static bool isCurrent(const JavaPtr<Displayable>& d) {
        return Display::currentDisplayable().get() == d.get();
    }
};

// An alert times out while an application thread has the turn, and the application switches to a screen
// of its own before it lets go: the alert's dismissal, kept for the turn, does not take the user to the
// alert's next screen after all.
TEST_F(KeptCallsConcurrencyTest, AnAlertTimingOutWhileTheApplicationSwitchesLeavesTheApplicationsScreen) {
    testsupport::Watchdog watchdog;
    struct Case {
        const char* name;
        bool fromTheThreadWithTheTurn;
        // The alert has the application's own listener, which shows the next screen itself.
        bool applicationListener;
    };
    for (const Case& c : {Case{"the thread with the turn switches", true, false},
                          Case{"another thread switches while the turn is taken", false, false},
                          Case{"the alert's listener is the application's", true, true}}) {
        SCOPED_TRACE(c.name);
        JavaPtr<Form> first = jnew<Form>(jstr("First"));
        JavaPtr<Form> next = jnew<Form>(jstr("Next"));
        JavaPtr<Form> chosen = jnew<Form>(jstr("Chosen"));
        JavaPtr<Alert> alert = jnew<Alert>(jstr("Note"), jstr("Saved"), nullptr, nullptr);
        Journal journal;
        if (c.applicationListener) {
            alert->setCommandListener(jnew<ShowingListener>([&] {
                journal.enter("dismissed");
                display->setCurrent(next);
            }));
        }
        show(first);
        display->setCurrent(alert, next);
        ticks(1);
        ASSERT_TRUE(isCurrent(alert));

        TurnHolder holder(journal);
        ASSERT_TRUE(holder.start());
        clock->advance(alert->getTimeout() + 1);
        ticks(1);
        ASSERT_TRUE(LCDUILock::callsWaiting()) << "the dismissal did not wait for the turn";
        const uint64_t droppedBefore = screenstest::DisplayableCoreCanvas::staleCommandsDropped.load();
        if (c.fromTheThreadWithTheTurn) {
            holder.letGo([&] { display->setCurrent(chosen); });
        } else {
            std::thread other([&] { display->setCurrent(chosen); });
            other.join();
            holder.letGo();
        }
        ticks(3);
        EXPECT_TRUE(isCurrent(chosen)) << "the alert's next screen replaced the application's";
        EXPECT_FALSE(LCDUILock::callsWaiting());
        EXPECT_EQ(journal.entries(), std::vector<std::string>{"listener"});
        // Counted, not silently lost: the listener's call and the form's own handling of the command.
        EXPECT_EQ(screenstest::DisplayableCoreCanvas::staleCommandsDropped.load(), droppedBefore + 2);
    }
}

// The alert's own move to its next screen, made once the application has asked for another screen or
// shown it: it changes nothing.
TEST_F(KeptCallsConcurrencyTest, AnAlertsDismissalAfterTheApplicationsSwitchChangesNothing) {
    for (bool carriedOut : {false, true}) {
        SCOPED_TRACE(carriedOut ? "the switch was carried out" : "the switch is pending");
        JavaPtr<Form> first = jnew<Form>(jstr("First"));
        JavaPtr<Form> next = jnew<Form>(jstr("Next"));
        JavaPtr<Form> chosen = jnew<Form>(jstr("Chosen"));
        JavaPtr<Alert> alert = jnew<Alert>(jstr("Note"), jstr("Saved"), nullptr, nullptr);
        show(first);
        display->setCurrent(alert, next);
        ticks(1);
        ASSERT_TRUE(isCurrent(alert));
        display->setCurrent(chosen);
        if (carriedOut) ticks(1);
        alert->advance();
        ticks(2);
        EXPECT_TRUE(isCurrent(chosen));
    }
    // While the alert is shown it moves on as ever.
    JavaPtr<Form> next = jnew<Form>(jstr("Next"));
    JavaPtr<Alert> alert = jnew<Alert>(jstr("Note"), jstr("Saved"), nullptr, nullptr);
    display->setCurrent(alert, next);
    ticks(1);
    ASSERT_TRUE(isCurrent(alert));
    alert->advance();
    ticks(1);
    EXPECT_TRUE(isCurrent(next));
}

// The application's serial calls, asked for while one of its threads has the turn and a key's call
// waits for it: they run after both, in the order asked, never beside another callback.
TEST_F(KeptCallsConcurrencyTest, SerialCallsWaitForTheTurnAndRunInTheOrderAsked) {
    testsupport::Watchdog watchdog;
    Journal journal;
    JavaPtr<Form> form = jnew<Form>(jstr("Serial"));
    JavaPtr<JournalItem> item = jnew<JournalItem>(&journal);
    form->append(item);
    show(form);
    ticks(1);
    ASSERT_EQ(form->getHighlightedItem().get(), item.get());
    JavaPtr<OwnCanvas> own = jnew<OwnCanvas>();
    const size_t before = journal.entries().size();

    TurnHolder holder(journal);
    ASSERT_TRUE(holder.start());
    form->getFormCanvas()->keyPressed(Canvas::KEY_NUM5);
    display->callSerially(jnew<SerialCall>(&journal, "serial 1"));
    display->callSerially(jnew<SerialCall>(&journal, "serial 2"));
    // The application's thread repaints its canvas while the turn is taken: its serial calls are put
    // off, not run beside the listener; its next frame leaves them behind the key's call, and the tick
    // that runs that call runs them after it.
    std::thread painter([&] { own->repaint(); });
    painter.join();
    EXPECT_EQ(journal.overlaps(), 0) << "a serial call ran beside the listener";
    EXPECT_EQ(journal.entries().size(), before + 1) << "a serial call ran while the turn was taken";
    holder.letGo();
    std::thread nextFrame([&] { own->repaint(); });
    nextFrame.join();
    ticks(1);

    const std::vector<std::string> all = journal.entries();
    const std::vector<std::string> after(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    EXPECT_EQ(after, (std::vector<std::string>{"listener", "keyPressed " + std::to_string(Canvas::KEY_NUM5),
                                               "serial 1", "serial 2"}));
    EXPECT_EQ(journal.overlaps(), 0);
}

// With nothing waiting for the turn, a repaint still runs the serial calls at once on its own thread,
// and a throw from one reaches that repaint's caller.
TEST_F(KeptCallsConcurrencyTest, SerialCallsRunAtOnceWhenNothingWaits) {
    Journal journal;
    JavaPtr<OwnCanvas> own = jnew<OwnCanvas>();
    display->callSerially(jnew<SerialCall>(&journal, "serial"));
    own->repaint();
    EXPECT_EQ(journal.entries(), std::vector<std::string>{"serial"});
}

// Two arrow keys, pressed while an application thread has the turn, on a form whose highlighted custom
// item holds the focus: each key is taken once and in order, and the item is asked to traverse only
// while it has the highlight.
TEST_F(KeptCallsConcurrencyTest, TwoQuickKeysWhileTheTurnIsTakenAreBothTaken) {
    testsupport::Watchdog watchdog;
    struct Case {
        const char* name;
        bool turnTaken;
        // A tick replays the keys while the turn is still taken (its frame asks nothing of the item, so
        // nothing in it waits for the turn).
        bool tickMeanwhile;
    };
    std::vector<std::string> undisturbed;
    for (const Case& c :
         {Case{"nothing else runs", false, false}, Case{"an application thread has the turn", true, false},
          Case{"a tick comes while the turn is taken", true, true}}) {
        SCOPED_TRACE(c.name);
        Journal journal;
        JavaPtr<Form> form = jnew<Form>(jstr("Keys"));
        JavaPtr<JournalItem> focused = jnew<JournalItem>(&journal, true);
        JavaPtr<StringItem> second = jnew<StringItem>(jstr("Second"), jstr("two"));
        JavaPtr<StringItem> third = jnew<StringItem>(jstr("Third"), jstr("three"));
        form->append(focused);
        form->append(second);
        form->append(third);
        show(form);
        ticks(1);
        ASSERT_EQ(form->getHighlightedItem().get(), focused.get());
        ASSERT_EQ(form->getFormCanvas()->getTraversedItem().get(), focused.get());

        TurnHolder holder(journal);
        if (c.turnTaken) {
            ASSERT_TRUE(holder.start());
        }
        // The platform's main thread delivers both keys while the turn is taken.
        std::thread platform([&] {
            for (int i = 0; i < 2; ++i) key(form->getFormCanvas(), FormCanvas::KEY_DOWN);
        });
        platform.join();
        if (c.tickMeanwhile) ticks(1);
        if (c.turnTaken) holder.letGo();
        ticks(3);

        EXPECT_EQ(form->getHighlightedItem().get(), third.get()) << "a key was lost";
        std::vector<std::string> itemCalls;
        for (const std::string& e : journal.entries())
            if (e != "listener") itemCalls.push_back(e);
        // One traverse for the first key, asked before the item lost the highlight; the second key went
        // to the item highlighted by then.
        const std::string down = "traverse " + std::to_string(Canvas::DOWN);
        EXPECT_EQ(std::count(itemCalls.begin(), itemCalls.end(), down), 1);
        const auto out = std::find(itemCalls.begin(), itemCalls.end(), "traverseOut");
        EXPECT_EQ(std::find(out, itemCalls.end(), down), itemCalls.end())
            << "traverse asked after traverseOut";
        // The same calls as when nothing else runs.
        if (c.turnTaken) {
            EXPECT_EQ(itemCalls, undisturbed);
        } else {
            undisturbed = itemCalls;
        }
        EXPECT_EQ(journal.overlaps(), 0);
    }
}

// A key's traverse waits for the turn, and the application thread that has it moves the highlight to
// another item before it lets go: the item that lost the highlight is not asked to traverse.
TEST_F(KeptCallsConcurrencyTest, AWaitingTraverseIsNotAskedOfAnItemThatLostTheHighlight) {
    testsupport::Watchdog watchdog;
    Journal journal;
    JavaPtr<Form> form = jnew<Form>(jstr("Moved"));
    JavaPtr<JournalItem> focused = jnew<JournalItem>(&journal);
    JavaPtr<StringItem> second = jnew<StringItem>(jstr("Second"), jstr("two"));
    form->append(focused);
    form->append(second);
    show(form);
    ticks(1);
    ASSERT_EQ(form->getFormCanvas()->getTraversedItem().get(), focused.get());
    const size_t before = journal.entries().size();

    TurnHolder holder(journal);
    ASSERT_TRUE(holder.start());
    std::thread platform([&] { key(form->getFormCanvas(), FormCanvas::KEY_DOWN); });
    platform.join();
    holder.letGo([&] { display->setCurrentItem(second); });
    ticks(2);

    EXPECT_EQ(form->getHighlightedItem().get(), second.get());
    const std::vector<std::string> all = journal.entries();
    for (size_t i = before; i < all.size(); ++i)
        EXPECT_NE(all[i], "traverse " + std::to_string(Canvas::DOWN))
            << "asked of an item without the highlight";
    EXPECT_EQ(journal.overlaps(), 0);
}

// The display is torn down while an application thread has the turn and a key's call, kept by the
// platform's thread, waits for it: the call is run or let go by the tear-down, and never runs once a
// later display dispatches.
TEST_F(KeptCallsConcurrencyTest, ATearDownLeavesNoKeptCallForALaterDisplay) {
    testsupport::Watchdog watchdog;
    Journal journal;
    JavaPtr<Form> form = jnew<Form>(jstr("Ending"));
    JavaPtr<JournalItem> item = jnew<JournalItem>(&journal);
    form->append(item);
    show(form);
    ticks(1);
    ASSERT_EQ(form->getHighlightedItem().get(), item.get());

    TurnHolder holder(journal);
    ASSERT_TRUE(holder.start());
    std::thread platform([&] { form->getFormCanvas()->keyPressed(Canvas::KEY_NUM5); });
    platform.join();
    ASSERT_TRUE(LCDUILock::callsWaiting());
    testing::internal::CaptureStderr();
    Display::tidyUp();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(LCDUILock::callsWaiting()) << "the tear-down returned with a kept call";
    EXPECT_NE(said.find("left unrun"), std::string::npos) << said;
    holder.letGo();

    // The next display's first dispatch point.
    display = Display::getDisplay(nullptr);
    LCDUILock::dispatch();
    const std::string pressed = "keyPressed " + std::to_string(Canvas::KEY_NUM5);
    for (const std::string& e : journal.entries()) EXPECT_NE(e, pressed) << "ran against a later display";
}

// An Exit command chosen at the last moment: kept by the platform's thread inside a screen operation,
// it still waits when the display is torn down with the turn free. The tear-down runs it, for the
// screen it was chosen on.
TEST_F(KeptCallsConcurrencyTest, ATearDownRunsACommandKeptAtTheLastMoment) {
    testsupport::Watchdog watchdog;
    Journal journal;
    JavaPtr<Form> form = jnew<Form>(jstr("Last"));
    JavaPtr<screenstest::Command> exit =
        jnew<screenstest::Command>(jstr("Exit"), screenstest::Command::EXIT, 1);
    form->addCommand(exit);
    form->setCommandListener(jnew<ShowingListener>([&] { journal.enter("exit"); }));
    show(form);
    ticks(1);
    std::thread platform([&] {
        javax::microedition::lcdui::LCDUIGuard operation(LCDUILock::mutex());
        form->getFormCanvas()->triggerCommand(exit);
    });
    platform.join();
    ASSERT_TRUE(LCDUILock::callsWaiting());
    Display::tidyUp();
    EXPECT_EQ(journal.entries(), std::vector<std::string>{"exit"});
    EXPECT_FALSE(LCDUILock::callsWaiting());
}

// A command whose own listener switches screens: the switch is the command's doing, not a newer one, so
// the item's handling that follows it still runs, and nothing is counted as lapsed.
TEST_F(KeptCallsConcurrencyTest, ACommandThatSwitchesScreensKeepsItsItemHandling) {
    testsupport::Watchdog watchdog;
    Journal journal;
    JavaPtr<Form> form = jnew<Form>(jstr("Switching"));
    JavaPtr<Form> other = jnew<Form>(jstr("Other"));
    form->append(jnew<CommandNotingItem>(&journal));
    JavaPtr<screenstest::Command> next =
        jnew<screenstest::Command>(jstr("Next"), screenstest::Command::SCREEN, 1);
    form->addCommand(next);
    form->setCommandListener(jnew<ShowingListener>([&] {
        journal.enter("listener");
        display->setCurrent(other);
    }));
    show(form);
    ticks(1);
    const uint64_t droppedBefore = screenstest::DisplayableCoreCanvas::staleCommandsDropped.load();
    form->getFormCanvas()->triggerCommand(next);
    LCDUILock::dispatch();
    ticks(1);
    std::vector<std::string> commandCalls;
    for (const std::string& e : journal.entries())
        if (e == "listener" || e == "item command") commandCalls.push_back(e);
    EXPECT_EQ(commandCalls, (std::vector<std::string>{"listener", "item command"}));
    EXPECT_EQ(screenstest::DisplayableCoreCanvas::staleCommandsDropped.load(), droppedBefore);
    EXPECT_TRUE(isCurrent(other));
}

// Two keys reach form F while an application thread has the turn and a key's call for F's custom item
// waits for it, so they wait too; G is shown before the turn is free. When F is shown again, no key is
// pressed: F's command does not fire by itself and its highlight stays where it was.
TEST_F(KeptCallsConcurrencyTest, KeysLeftForAScreenThatWasHiddenAreNeverReplayedOnItsReturn) {
    testsupport::Watchdog watchdog;
    struct Case {
        const char* name;
        // G is shown while the turn is still taken, and the platform's thread, which took F's canvas
        // before the switch, delivers the two keys to it only then.
        bool keysReachFAfterTheSwitch;
    };
    for (const Case& c : {Case{"the application shows G before it lets go", false},
                          Case{"the keys reach F after another thread has shown G", true}}) {
        SCOPED_TRACE(c.name);
        Journal journal;
        JavaPtr<Form> f = jnew<Form>(jstr("F"));
        JavaPtr<Form> g = jnew<Form>(jstr("G"));
        JavaPtr<JournalItem> focused = jnew<JournalItem>(&journal);
        JavaPtr<StringItem> second = jnew<StringItem>(jstr("Second"), jstr("two"));
        f->append(focused);
        f->append(second);
        JavaPtr<screenstest::Command> remove =
            jnew<screenstest::Command>(jstr("Delete"), screenstest::Command::SCREEN, 1);
        f->addCommand(remove);
        f->setCommandListener(jnew<ShowingListener>([&] { journal.enter("delete"); }));
        show(f);
        ticks(1);
        ASSERT_EQ(f->getHighlightedItem().get(), focused.get());
        JavaPtr<FormCanvas> canvas = f->getFormCanvas();
        auto twoKeys = [&] {
            std::thread platform([&] {
                key(canvas, FormCanvas::KEY_DOWN);
                key(canvas, FormCanvas::KEY_SOFTKEY_RIGHT);
            });
            platform.join();
        };

        TurnHolder holder(journal);
        ASSERT_TRUE(holder.start());
        std::thread platform([&] { key(canvas, Canvas::KEY_NUM5); });
        platform.join();
        ASSERT_TRUE(LCDUILock::callsWaiting());
        if (c.keysReachFAfterTheSwitch) {
            std::thread other([&] { display->setCurrent(g); });
            other.join();
            ticks(1);
            ASSERT_TRUE(isCurrent(g));
            twoKeys();
            holder.letGo();
        } else {
            twoKeys();
            // The digit's release and both keys wait behind the call its press kept.
            ASSERT_EQ(canvas->numBufferedEvents(), 5) << "the keys did not wait behind the item's call";
            holder.letGo([&] { display->setCurrent(g); });
        }
        ticks(2);
        ASSERT_TRUE(isCurrent(g));

        show(f);
        ticks(3);
        const std::vector<std::string> all = journal.entries();
        EXPECT_EQ(std::count(all.begin(), all.end(), "delete"), 0) << "F's command fired with no key pressed";
        EXPECT_EQ(f->getHighlightedItem().get(), focused.get()) << "F's highlight moved with no key pressed";
        EXPECT_EQ(canvas->numBufferedEvents(), 0);
        EXPECT_EQ(journal.overlaps(), 0);
    }
}

// The user chooses Save on form F while an application thread has the turn, and a network thread shows
// an alert over F meanwhile. Save reaches F's listener once, with F, and the alert still goes back to F.
TEST_F(KeptCallsConcurrencyTest, ACommandChosenBeforeAnotherThreadsAlertIsCarriedOutOnce) {
    testsupport::Watchdog watchdog;
    Journal journal;
    JavaPtr<Form> f = jnew<Form>(jstr("F"));
    f->append(jnew<StringItem>(jstr("Name"), jstr("value")));
    JavaPtr<screenstest::Command> save =
        jnew<screenstest::Command>(jstr("Save"), screenstest::Command::SCREEN, 1);
    f->addCommand(save);
    std::vector<Displayable*> savedOn;
    f->setCommandListener(jnew<SeeingListener>([&](Displayable* on) {
        journal.enter("save");
        savedOn.push_back(on);
    }));
    JavaPtr<Alert> alert = jnew<Alert>(jstr("Network"), jstr("Connected"), nullptr, nullptr);
    show(f);
    ticks(1);

    TurnHolder holder(journal);
    ASSERT_TRUE(holder.start());
    std::thread platform([&] { key(f->getFormCanvas(), FormCanvas::KEY_SOFTKEY_RIGHT); });
    platform.join();
    ASSERT_TRUE(LCDUILock::callsWaiting()) << "Save did not wait for the turn";
    std::thread network([&] { display->setCurrent(alert, f); });
    network.join();
    ticks(1);
    ASSERT_TRUE(isCurrent(alert));
    holder.letGo();
    ticks(2);
    clock->advance(alert->getTimeout() + 1);
    ticks(3);

    const std::vector<std::string> all = journal.entries();
    EXPECT_EQ(std::count(all.begin(), all.end(), "save"), 1) << "Save was not carried out once";
    EXPECT_EQ(savedOn, std::vector<Displayable*>{f.get()});
    EXPECT_TRUE(isCurrent(f)) << "the alert did not go back to F";
    EXPECT_EQ(journal.overlaps(), 0);
}

// A game thread drives its state with serial calls, one a frame, while a form's listener on another
// thread holds the turn: every step runs on the game's own thread after its frame, none inside a paint.
TEST_F(KeptCallsConcurrencyTest, AGamesSerialCallsRunOnItsThreadBetweenItsFramesWhileAListenerHoldsTheTurn) {
    testsupport::Watchdog watchdog;
    constexpr int kFrames = 60;
    Journal journal;
    GameProbe probe;
    JavaPtr<GameScreen> game = jnew<GameScreen>(&probe);
    show(game);

    std::atomic<bool> stopTicker{false};
    std::thread ticker([&] {
        while (!stopTicker.load()) {
            Display::tickLCDUI(50);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    TurnHolder holder(journal);
    ASSERT_TRUE(holder.start());
    std::thread loop([&] {
        probe.gameThread = std::this_thread::get_id();
        for (int frame = 0; frame < kFrames; ++frame) {
            display->callSerially(jnew<GameStep>(&probe));
            game->repaint();
            game->serviceRepaints();
        }
        // The game draws on until its steps have run, as a game loop does.
        testsupport::eventually(
            [&] {
                game->repaint();
                return probe.steps.load() == kFrames;
            },
            kHangGuard);
    });
    // The game draws its frames while the turn is taken, and none of its steps runs meanwhile.
    EXPECT_TRUE(testsupport::eventually([&] { return probe.frames.load() >= kFrames; }, kHangGuard))
        << "the game's frames waited for the turn";
    EXPECT_EQ(probe.steps.load(), 0) << "a step ran beside the listener";
    holder.letGo();
    loop.join();
    EXPECT_EQ(probe.steps.load(), kFrames);
    stopTicker = true;
    ticker.join();

    EXPECT_GE(probe.frames.load(), kFrames);
    EXPECT_EQ(probe.stepsInsidePaint.load(), 0);
    EXPECT_EQ(probe.stepsOffTheGameThread.load(), 0);
}

// A serial call that queues itself again and repaints inside its run(): each repaint runs it once.
TEST_F(KeptCallsConcurrencyTest, ASerialCallThatQueuesItselfAndRepaintsRunsOncePerRepaint) {
    testsupport::Watchdog watchdog;
    JavaPtr<OwnCanvas> own = jnew<OwnCanvas>();
    JavaPtr<RequeuingCall> call = jnew<RequeuingCall>(display, JavaPtr<Canvas>(own));
    display->callSerially(call);
    own->repaint();
    EXPECT_EQ(call->runs.load(), 1);
    own->repaint();
    EXPECT_EQ(call->runs.load(), 2);
}

// The user's Save is kept for the application's turn when the application is told to destroy itself:
// it runs before destroyApp when the turn is free then, and never after it.
TEST_F(KeptCallsConcurrencyTest, NoKeptCallReachesTheApplicationAfterItsDestroy) {
    testsupport::Watchdog watchdog;
    struct Case {
        const char* name;
        bool turnTaken;
        std::vector<std::string> expected;
    };
    for (const Case& c : {Case{"another thread has the turn", true, {"listener", "destroyApp"}},
                          Case{"kept at the last moment, the turn free", false, {"save", "destroyApp"}}}) {
        SCOPED_TRACE(c.name);
        Journal journal;
        DestroyNotingMIDlet::journal = &journal;
        ProxyMIDlet::setMIDletFactory(&DestroyNotingMIDlet::create);
        _setMyMidlet(jnew<ProxyMIDlet>());
        JavaPtr<Form> f = jnew<Form>(jstr("F"));
        JavaPtr<screenstest::Command> save =
            jnew<screenstest::Command>(jstr("Save"), screenstest::Command::SCREEN, 1);
        f->addCommand(save);
        f->setCommandListener(jnew<ShowingListener>([&] { journal.enter("save"); }));
        show(f);
        ticks(1);

        TurnHolder holder(journal);
        if (c.turnTaken) {
            ASSERT_TRUE(holder.start());
            std::thread platform([&] { key(f->getFormCanvas(), FormCanvas::KEY_SOFTKEY_RIGHT); });
            platform.join();
        } else {
            std::thread platform([&] {
                javax::microedition::lcdui::LCDUIGuard operation(LCDUILock::mutex());
                f->getFormCanvas()->triggerCommand(save);
            });
            platform.join();
        }
        ASSERT_TRUE(LCDUILock::callsWaiting());
        std::thread closing([] { _xyzDestroy(); });
        if (c.turnTaken) {
            // The destroy waits for the listener in progress; none begins after it.
            EXPECT_TRUE(
                testsupport::eventually([] { return LCDUILock::threadsWaitingForTurn() > 0; }, kHangGuard));
            holder.letGo();
        }
        closing.join();
        ticks(2);
        testing::internal::CaptureStderr();
        Display::tidyUp();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(journal.entries(), c.expected);
        EXPECT_FALSE(LCDUILock::callsWaiting());

        resetStartUpForTests();
        ProxyMIDlet::setMIDletFactory(nullptr);
        DestroyNotingMIDlet::journal = nullptr;
        // The next display, set up as the fixture's.
        display = testsupport::attachScreenBuffer(screenBuffer, kWidth, kHeight);
        LCDUI_staticInit();
    }
}

}  // namespace

// A game thread repaints while it holds its own state mutex, a serial call waits for that repaint, and a
// listener that has the turn wants the same mutex: neither waits for the other for ever, and the step
// still runs on the game's thread after a frame, never beside the listener.
TEST_F(KeptCallsConcurrencyTest, AGameRepaintingUnderItsOwnMutexNeverWaitsForAListenerWantingIt) {
    testsupport::Watchdog watchdog;
    Journal journal;
    GameProbe probe;
    JavaPtr<GameScreen> game = jnew<GameScreen>(&probe);
    show(game);
    std::mutex gameState;

    TurnHolder holder(journal);
    ASSERT_TRUE(holder.start());
    display->callSerially(jnew<GameStep>(&probe));
    std::atomic<bool> frameDone{false};
    std::atomic<bool> stop{false};
    std::thread loop([&] {
        probe.gameThread = std::this_thread::get_id();
        while (!stop.load()) {
            {
                std::lock_guard<std::mutex> state(gameState);
                game->repaint();
            }
            frameDone = true;
            std::this_thread::yield();
        }
    });
    // The game's frame is drawn, or its thread waits for the turn with the mutex held.
    ASSERT_TRUE(testsupport::eventually(
        [&] { return frameDone.load() || LCDUILock::threadsWaitingForTurn() > 0; }, kHangGuard));
    EXPECT_EQ(probe.steps.load(), 0) << "the step ran beside the listener";
    std::atomic<bool> listenerDone{false};
    std::thread letting([&] {
        holder.letGo([&] {
            std::lock_guard<std::mutex> state(gameState);
            listenerDone = true;
        });
    });
    EXPECT_TRUE(testsupport::eventually([&] { return listenerDone.load(); }, kHangGuard));
    EXPECT_TRUE(testsupport::eventually([&] { return probe.steps.load() == 1; }, kHangGuard));
    stop = true;
    loop.join();
    letting.join();
    EXPECT_EQ(probe.stepsInsidePaint.load(), 0);
    EXPECT_EQ(probe.stepsOffTheGameThread.load(), 0);
    EXPECT_EQ(journal.overlaps(), 0);
}

// The user chooses Save on a pause form while another thread's listener has the turn; the game goes on
// under its own state mutex, asking for a step and repainting each frame, and Save's listener wants that
// mutex. Save runs on the ticker, never on the game's thread inside its repaint, and the game's frames
// go on while it waits.
TEST_F(KeptCallsConcurrencyTest, ACommandWaitingForTheTurnRunsOnTheTickerNeverInsideTheGamesRepaint) {
    testsupport::Watchdog watchdog;
    Journal journal;
    GameProbe probe;
    JavaPtr<GameScreen> game = jnew<GameScreen>(&probe);
    show(game);
    JavaPtr<Form> pause = jnew<Form>(jstr("Paused"));
    pause->append(jnew<StringItem>(jstr("Score"), jstr("12")));
    pause->addCommand(jnew<screenstest::Command>(jstr("Save"), screenstest::Command::SCREEN, 1));
    // The game's state: the thread that holds it is noted, so that a listener run inside the game's own
    // hold says so rather than waiting for itself.
    testsupport::TimedMutex gameState;
    std::atomic<std::thread::id> stateHolder{};
    std::atomic<std::thread::id> saveThread{};
    std::atomic<bool> saveUnderTheGamesHold{false};
    std::atomic<int> saves{0};
    pause->setCommandListener(jnew<ShowingListener>([&] {
        journal.enter("save");
        saveThread = std::this_thread::get_id();
        if (stateHolder.load() == std::this_thread::get_id()) {
            saveUnderTheGamesHold = true;
            return;
        }
        std::unique_lock<testsupport::TimedMutex> state(gameState, kHangGuard);
        if (state.owns_lock()) saves.fetch_add(1);
    }));
    show(pause);
    ticks(1);

    TurnHolder holder(journal);
    ASSERT_TRUE(holder.start());
    std::thread platform([&] { key(pause->getFormCanvas(), FormCanvas::KEY_SOFTKEY_RIGHT); });
    platform.join();
    ASSERT_TRUE(LCDUILock::callsWaiting()) << "Save did not wait for the turn";
    holder.letGo();

    std::atomic<bool> stop{false};
    std::thread loop([&] {
        probe.gameThread = std::this_thread::get_id();
        while (!stop.load()) {
            {
                std::lock_guard<testsupport::TimedMutex> state(gameState);
                stateHolder = std::this_thread::get_id();
                display->callSerially(jnew<GameStep>(&probe));
                game->repaint();
                stateHolder = std::thread::id();
            }
            std::this_thread::yield();
        }
    });
    // Frames go by with Save still waiting for a dispatch point: the game's repaints neither run it nor
    // wait for it.
    const int framesBefore = probe.frames.load();
    EXPECT_TRUE(testsupport::eventually(
        [&] { return probe.frames.load() >= framesBefore + 20 || saveUnderTheGamesHold.load(); },
        kHangGuard));
    EXPECT_FALSE(saveUnderTheGamesHold.load()) << "Save ran on the game's thread, inside its repaint";

    std::atomic<std::thread::id> tickerThread{};
    std::thread ticker([&] {
        tickerThread = std::this_thread::get_id();
        while (!stop.load()) {
            Display::tickLCDUI(50);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    EXPECT_TRUE(testsupport::eventually([&] { return saves.load() == 1 || saveUnderTheGamesHold.load(); },
                                        kHangGuard));
    const int framesAtSave = probe.frames.load();
    EXPECT_TRUE(testsupport::eventually([&] { return probe.frames.load() > framesAtSave + 5; }, kHangGuard))
        << "the game stalled";
    stop = true;
    loop.join();
    ticker.join();
    EXPECT_EQ(saves.load(), 1);
    EXPECT_FALSE(saveUnderTheGamesHold.load());
    EXPECT_EQ(saveThread.load(), tickerThread.load()) << "Save did not run on the ticker";
    EXPECT_GT(probe.steps.load(), 0);
    EXPECT_EQ(journal.overlaps(), 0);
}

// A network thread asks for a serial call while an idle form is shown (nothing on it needs a frame),
// with the turn taken by another thread's listener or free: it runs within a few ticks once the turn is
// free, never beside the listener.
TEST_F(KeptCallsConcurrencyTest, ASerialCallOnAnIdleFormRunsWithinAFewTicks) {
    testsupport::Watchdog watchdog;
    // Each case's journal outlives the loop: a call left unrun by a fault must not write into a later one.
    Journal journals[2];
    for (bool turnTaken : {false, true}) {
        SCOPED_TRACE(turnTaken ? "another thread's listener has the turn" : "the turn is free");
        Journal& journal = journals[turnTaken ? 1 : 0];
        ASSERT_FALSE(Display::hasSeriallyCalls());
        JavaPtr<Form> idle = jnew<Form>(jstr("Idle"));
        idle->append(jnew<StringItem>(jstr("Status"), jstr("waiting")));
        show(idle);
        ticks(2);
        ASSERT_FALSE(idle->getFormCanvas()->needsRepaint());

        TurnHolder holder(journal);
        if (turnTaken) {
            ASSERT_TRUE(holder.start());
        }
        std::thread network([&] { display->callSerially(jnew<SerialCall>(&journal, "network")); });
        network.join();
        ticks(2);
        if (turnTaken) {
            const std::vector<std::string> meanwhile = journal.entries();
            EXPECT_EQ(std::count(meanwhile.begin(), meanwhile.end(), "network"), 0)
                << "the call ran while another thread had the turn";
            holder.letGo();
        }
        ticks(3);
        const std::vector<std::string> all = journal.entries();
        EXPECT_EQ(std::count(all.begin(), all.end(), "network"), 1) << "the call waited for a repaint";
        EXPECT_EQ(journal.overlaps(), 0);
    }
}

// A burst of serial calls asked while another thread's listener holds the turn and the application's
// thread keeps repainting: the calls kept for later have a bound, beyond which a call is ignored as a
// fifth is while four wait in the slots, and one repaint runs no more than that bound; those kept run
// once each, in the order asked.
TEST_F(KeptCallsConcurrencyTest, ABurstOfSerialCallsWhileTheTurnIsHeldIsBounded) {
    testsupport::Watchdog watchdog;
    constexpr int kAsked = 200;
    constexpr int kKept = static_cast<int>(Display::kPutOffLimit) + Display::_CALL_SERIALLY_STACK_SIZE;
    Journal journal;
    JavaPtr<OwnCanvas> own = jnew<OwnCanvas>();
    TurnHolder holder(journal);
    ASSERT_TRUE(holder.start());
    std::thread painter([&] {
        for (int i = 0; i < kAsked; ++i) {
            display->callSerially(jnew<SerialCall>(&journal, "serial " + std::to_string(i)));
            own->repaint();
        }
    });
    painter.join();
    holder.letGo();
    auto serialCalls = [&] {
        std::vector<std::string> calls;
        for (const std::string& e : journal.entries())
            if (e.rfind("serial ", 0) == 0) calls.push_back(e);
        return calls;
    };
    EXPECT_TRUE(serialCalls().empty());
    own->repaint();
    EXPECT_LE(serialCalls().size(), static_cast<size_t>(kKept)) << "one repaint ran more than the bound";
    own->repaint();
    own->repaint();
    std::vector<std::string> expected;
    for (int i = 0; i < kKept; ++i) expected.push_back("serial " + std::to_string(i));
    EXPECT_EQ(serialCalls(), expected);
    // The display takes calls again once those have run.
    display->callSerially(jnew<SerialCall>(&journal, "after"));
    own->repaint();
    EXPECT_EQ(journal.entries().back(), "after");
}

namespace {

// A host whose main thread is the test's: tasks posted to it run only when that thread runs them.
class MainThreadHost : public platform::Host {
public:
    int run(platform::HostEvents&) override { return 0; }
    void quit(int) override {}
    void runOnMain(std::function<void()> fn, bool wait) override {
        if (wait && isMainThread()) {
            fn();
            return;
        }
        tasks.post(std::move(fn), wait);
    }
    void runMainTasks() override { tasks.runPending(); }
    bool isMainThread() const override { return std::this_thread::get_id() == m_main; }
    platform::HostScreen screen() const override { return {}; }
    void presentFrame(const std::uint32_t*, int, int, int) override {}
    bool showLaunchImage(const std::string&) override { return false; }
    void vibrate(int) override {}
    bool openUrl(const std::string&) override { return false; }

    platform::MainTaskQueue tasks{[] {}};

private:
    std::thread::id m_main = std::this_thread::get_id();
};

}  // namespace

// The host's close arrives on its main thread while a listener on the ticker has the turn and waits for
// that thread (it shows a native view): the destroy waits for the listener, and the listener's task runs.
TEST_F(KeptCallsConcurrencyTest, ADestroyOnTheMainThreadLetsAListenerWaitingForThatThreadEnd) {
    testsupport::Watchdog watchdog;
    MainThreadHost host;
    platform::Host* previous = platform::currentHost();
    platform::setCurrentHost(&host);
    Signal listening;
    std::atomic<bool> taskRan{false};
    {
        javax::microedition::lcdui::LCDUIGuard operation(LCDUILock::mutex());
        LCDUILock::callOutside([&] {
            listening.raise();
            platform::currentHost()->runOnMain([&] { taskRan = true; }, true);
        });
    }
    std::thread ticker([] { LCDUILock::dispatch(); });
    ASSERT_TRUE(listening.wait(kHangGuard));
    // Had the destroy stopped the main thread, the guard lets the listener go so that the test ends.
    Signal destroyed;
    std::atomic<bool> hung{false};
    std::thread guard([&] {
        if (destroyed.wait(kHangGuard)) return;
        hung = true;
        host.tasks.discardPending();
    });
    LCDUILock::endApplicationCalls();
    destroyed.raise();
    guard.join();
    ticker.join();
    platform::setCurrentHost(previous);
    LCDUILock::beginApplicationCalls();
    EXPECT_FALSE(hung) << "the destroy stopped the main thread the listener waited for";
    EXPECT_TRUE(taskRan);
}

// A listener stuck for good (a network call that never returns) while the player closes the program: the
// destroy gives up waiting for it at its limit and goes on, so that the tear-down can end the program.
TEST_F(KeptCallsConcurrencyTest, ADestroyGoesOnPastAListenerStuckForGood) {
    testsupport::Watchdog watchdog;
    const long long limit = LCDUILock::destroyWaitLimitMs.exchange(200);
    Signal listening;
    Signal release;
    {
        javax::microedition::lcdui::LCDUIGuard operation(LCDUILock::mutex());
        LCDUILock::callOutside([&] {
            listening.raise();
            release.wait(kHangGuard);
        });
    }
    std::thread ticker([] { LCDUILock::dispatch(); });
    ASSERT_TRUE(listening.wait(kHangGuard));
    Signal destroyed;
    std::thread closing([&] {
        LCDUILock::endApplicationCalls();
        destroyed.raise();
    });
    // Waited for far beyond the limit: a destroy that waits without one never gets here.
    const bool wentOn = destroyed.wait(kHangGuard);
    release.raise();
    closing.join();
    ticker.join();
    LCDUILock::destroyWaitLimitMs.store(limit);
    LCDUILock::beginApplicationCalls();
    EXPECT_TRUE(wentOn) << "the destroy waited for a listener stuck for good";
}
