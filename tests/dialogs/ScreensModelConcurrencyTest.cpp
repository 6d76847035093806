// One randomised test of the whole model by which the screens call the application: a game thread
// repainting under its own mutex, a network thread, two input threads and the ticker take random steps
// (a table of roles), listeners take the game's mutex, call the display back and now and then wait for
// the host's main thread, and after each run the invariants are checked in one place. The first swap is
// made by the network thread in half the runs; every fourth run ends with the destroy, delivered by an
// input thread that is the host's main thread in half of those. Seeded (QUILL_MODEL_SEED replays a run; a
// failure prints it) and bounded in time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <random>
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
#include "tests/support/TimedMutex.h"
#include "tests/support/Watchdog.h"

namespace {

using javax::microedition::lcdui::Alert;
using javax::microedition::lcdui::Canvas;
using javax::microedition::lcdui::CustomItem;
using javax::microedition::lcdui::Form;
using javax::microedition::lcdui::Graphics;
using javax::microedition::lcdui::Item;
using javax::microedition::lcdui::ItemStateListener;
using javax::microedition::lcdui::LCDUILock;
using javax::microedition::lcdui::StringItem;
using screenstest::Command;
using screenstest::CommandListener;
using screenstest::Display;
using screenstest::Displayable;
using testsupport::jstr;

// The search: runs until this much time has gone or this many runs; each run is a few dozen steps per
// role. A run that takes longer than kRunBound has hung.
constexpr std::chrono::seconds kSearchTime{40};
constexpr int kMaxRuns = 20000;
constexpr int kStepsPerRole = 24;
constexpr std::chrono::seconds kRunBound{60};
// Every fourth seed's run ends with the application told to destroy itself while the others still run;
// every other one of those delivers it on the host's main thread. Every other run's first swap is made by
// the network thread while the others run.
constexpr int kDestroyEvery = 4;

// Whether the calling thread is an application thread inside a platform call, or inside a paint.
thread_local int platformCallDepth = 0;
thread_local bool insidePaint = false;
// Calls kept before the calling thread's repaint or tick began: all are taken off before a serial call of
// that repaint or tick runs.
thread_local uint64_t keptBeforeThisRun = 0;
// Serial calls run by the calling thread since its last repaint or tick began: never more than those
// that may wait, for each run of them (a tick has two: after its frame and at its end).
thread_local int serialCallsThisRun = 0;
thread_local int serialRunsThisStep = 1;
constexpr int kMostSerialCallsARun =
    static_cast<int>(Display::kPutOffLimit) + Display::_CALL_SERIALLY_STACK_SIZE;

enum class CallKind { listener, serial, ask };

// What one run saw.
struct Observed {
    std::mutex mutex;
    std::vector<std::string> violations;
    std::vector<std::string> chosen;
    std::vector<std::string> delivered;
    std::atomic<int> inside{0};
    std::atomic<bool> destroyed{false};
    std::atomic<bool> gamePainting{false};
    std::atomic<bool> gameShown{false};
    std::atomic<int> itemKeys{0};
    std::atomic<int> gameFrames{0};
    std::atomic<bool> gameDone{false};

    void violate(const std::string& what) {
        std::lock_guard<std::mutex> lock(mutex);
        if (violations.size() < 8) violations.push_back(what);
    }
};

// An application call made by the screens, checked as it begins.
class AppCall {
public:
    AppCall(Observed& seen, CallKind kind, const char* what) : m_seen(seen) {
        if (seen.inside.fetch_add(1) != 0)
            seen.violate(std::string("two application calls at once: ") + what);
        if (LCDUILock::anyHeldByCurrentThread())
            seen.violate(std::string("an application call under a lock of the screens: ") + what);
        if (kind == CallKind::listener && platformCallDepth > 0)
            seen.violate(std::string("a listener on an application thread inside a platform call: ") + what);
        if (kind == CallKind::serial && (insidePaint || (seen.gamePainting.load() && seen.gameShown.load())))
            seen.violate("a serial call inside a paint");
        if (kind == CallKind::serial && ++serialCallsThisRun > serialRunsThisStep * kMostSerialCallsARun)
            seen.violate("one repaint ran more serial calls than may wait");
        if (kind == CallKind::serial && LCDUILock::callsTakenSoFar() < keptBeforeThisRun)
            seen.violate("a serial call while a kept call waited");
        if (seen.destroyed.load()) seen.violate(std::string("an application call after destroyApp: ") + what);
    }
    ~AppCall() { m_seen.inside.fetch_sub(1); }
    AppCall(const AppCall&) = delete;
    AppCall& operator=(const AppCall&) = delete;

private:
    Observed& m_seen;
};

// A host whose main thread is the one a run names: what other threads post to it waits until that
// thread runs its tasks.
class ModelHost : public platform::Host {
public:
    int run(platform::HostEvents&) override { return 0; }
    void quit(int) override {}
    void runOnMain(std::function<void()> fn, bool wait) override {
        if (isMainThread()) {
            fn();
            return;
        }
        tasks.post(std::move(fn), wait);
    }
    void runMainTasks() override { tasks.runPending(); }
    bool isMainThread() const override { return std::this_thread::get_id() == mainThread.load(); }
    platform::HostScreen screen() const override { return {}; }
    void presentFrame(const std::uint32_t*, int, int, int) override {}
    bool showLaunchImage(const std::string&) override { return false; }
    void vibrate(int) override {}
    bool openUrl(const std::string&) override { return false; }

    platform::MainTaskQueue tasks{[] {}};
    std::atomic<std::thread::id> mainThread{std::this_thread::get_id()};
};

// An application thread's call into the platform.
template <class F>
void platformCall(F&& f) {
    ++platformCallDepth;
    struct Leave {
        ~Leave() { --platformCallDepth; }
    } leave;
    f();
}

// The game's state mutex, with its holder noted: a listener run inside the game's own hold says so
// rather than waiting for itself.
struct GameState {
    testsupport::TimedMutex mutex;
    std::atomic<std::thread::id> holder{};
};

// Takes the game's mutex as a listener does.
void takeGameState(Observed& seen, GameState& state, const char* who) {
    if (state.holder.load() == std::this_thread::get_id()) {
        seen.violate(std::string(who) + " ran inside the game's own hold of its mutex");
        return;
    }
    std::unique_lock<testsupport::TimedMutex> hold(state.mutex, kRunBound);
    if (!hold.owns_lock()) seen.violate(std::string(who) + " waited for the game's mutex (a hang)");
}

class ModelStep : public java::lang::Object, public virtual java::lang::Runnable {
    TESL_CLASS(ModelStep, "dialogstest.ModelStep", java::lang::Object, java::lang::Runnable)
public:
    ModelStep() noexcept {}
    ModelStep* TESLinvokeconstructor(Observed* seen) {
        Object::TESLinvokeconstructor();
        m_seen = seen;
        return this;
    }
    void run() override {
        AppCall call(*m_seen, CallKind::serial, "serial call");
        runs.fetch_add(1);
    }
    std::atomic<int> runs{0};

private:
    Observed* m_seen = nullptr;
};

class ModelGame : public Canvas {
    TESL_CLASS(ModelGame, "dialogstest.ModelGame", Canvas)
public:
    ModelGame() noexcept {}
    ModelGame* TESLinvokeconstructor(Observed* seen) {
        Canvas::TESLinvokeconstructor();
        m_seen = seen;
        return this;
    }
    void paint(const JavaPtr<Graphics>& g) override {
        insidePaint = true;
        m_seen->gamePainting = true;
        for (int i = 0; i < 4; ++i) {
            g->fillRect(0, 0, 8, 8);
            std::this_thread::yield();
        }
        m_seen->gamePainting = false;
        insidePaint = false;
    }
    void showNotify() override { m_seen->gameShown = true; }
    void hideNotify() override { m_seen->gameShown = false; }

private:
    Observed* m_seen = nullptr;
};

class ModelItem : public CustomItem {
    TESL_CLASS(ModelItem, "dialogstest.ModelItem", CustomItem)
public:
    ModelItem() noexcept {}
    ModelItem* TESLinvokeconstructor(Observed* seen) {
        CustomItem::TESLinvokeconstructor(nullptr);
        m_seen = seen;
        return this;
    }
    int getMinContentWidth() override { return asked(40); }
    int getMinContentHeight() override { return asked(20); }
    int getPrefContentWidth(int) override { return asked(80); }
    int getPrefContentHeight(int) override { return asked(30); }
    using CustomItem::paint;
    void paint(const JavaPtr<Graphics>&, int, int) override { AppCall call(*m_seen, CallKind::ask, "paint"); }
    void keyPressed(int) override { key("keyPressed"); }
    void keyReleased(int) override { key("keyReleased"); }
    void pointerPressed(int, int) override { heard("pointerPressed"); }
    void pointerReleased(int, int) override { heard("pointerReleased"); }
    bool traverse(int dir, int, int, const JavaPtr<JArray<int>>&) override {
        heard("traverse");
        return dir == 0;
    }
    void traverseOut() override { heard("traverseOut"); }
    void showNotify() override { heard("showNotify"); }
    void hideNotify() override { heard("hideNotify"); }

private:
    int asked(int answer) {
        AppCall call(*m_seen, CallKind::ask, "size");
        return answer;
    }
    void heard(const char* what) { AppCall call(*m_seen, CallKind::listener, what); }
    void key(const char* what) {
        heard(what);
        m_seen->itemKeys.fetch_add(1);
    }
    Observed* m_seen = nullptr;
};

// The application's listeners: Save on either form, and a changed item, each taking the game's mutex and
// calling the display back.
class ModelListener : public java::lang::Object, public CommandListener, public ItemStateListener {
    TESL_CLASS(ModelListener, "dialogstest.ModelListener", java::lang::Object, CommandListener,
               ItemStateListener)
public:
    ModelListener() noexcept {}
    ModelListener* TESLinvokeconstructor(Observed* seen, GameState* state,
                                         std::function<void(int)> callBack) {
        Object::TESLinvokeconstructor();
        m_seen = seen;
        m_state = state;
        m_callBack = std::move(callBack);
        return this;
    }
    void commandAction(const JavaPtr<Command>& c, const JavaPtr<Displayable>&) override {
        AppCall call(*m_seen, CallKind::listener, "command listener");
        {
            std::lock_guard<std::mutex> lock(m_seen->mutex);
            m_seen->delivered.push_back(testsupport::narrow(c->getLabel()));
        }
        takeGameState(*m_seen, *m_state, "the command listener");
        m_callBack(m_calls++);
    }
    void itemStateChanged(const JavaPtr<Item>&) override {
        AppCall call(*m_seen, CallKind::listener, "item state listener");
        takeGameState(*m_seen, *m_state, "the item state listener");
        // Now and then it shows a native view, which waits for the host's main thread.
        if (m_calls % 4 == 1) platform::currentHost()->runOnMain([] {}, true);
        // Every other time it keeps the turn while the game draws a score of frames (or a moment passes),
        // so that the game's serial calls pile up.
        if (m_calls % 2 == 0) {
            const int until = m_seen->gameFrames.load() + 20;
            const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
            while (m_seen->gameFrames.load() < until && !m_seen->gameDone.load() &&
                   std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        m_callBack(m_calls++);
    }

private:
    Observed* m_seen = nullptr;
    GameState* m_state = nullptr;
    std::function<void(int)> m_callBack;
    int m_calls = 0;
};

class ModelMIDlet : public javax::microedition::midlet::MIDlet {
    TESL_CLASS(ModelMIDlet, "dialogstest.ModelMIDlet", javax::microedition::midlet::MIDlet)
public:
    static inline Observed* seen = nullptr;
    ModelMIDlet() noexcept {}
    ModelMIDlet* TESLinvokeconstructor() {
        MIDlet::TESLinvokeconstructor();
        return this;
    }
    static JavaPtr<javax::microedition::midlet::MIDlet> create() {
        return JavaPtr<javax::microedition::midlet::MIDlet>(jnew<ModelMIDlet>());
    }
    void destroyApp(bool) override {
        // The destroy waited for the call in progress.
        if (seen->inside.load() != 0) seen->violate("destroyApp beside an application call");
        seen->destroyed = true;
    }
};

class ScreensModelConcurrencyTest : public dialogstest::HighLevelScreensFixture {
protected:
    // One run's stage: two forms with a Save each, a custom item and a label, an alert and the game.
    struct World {
        Observed seen;
        GameState state;
        JavaPtr<Form> forms[2];
        JavaPtr<Command> saves[2];
        JavaPtr<ModelItem> items[2];
        JavaPtr<StringItem> labels[2];
        JavaPtr<Alert> alert;
        JavaPtr<ModelGame> game;
        std::mutex stepsMutex;
        std::vector<JavaPtr<ModelStep>> steps;
        // Held while an input thread chooses a command, so that the order chosen is the order kept.
        std::mutex choosing;
        uint64_t ignoredBefore = Display::seriallyCallsIgnored.load();
    };

    // Asks for a serial call.
    void askStep(World& w) {
        JavaPtr<ModelStep> step = jnew<ModelStep>(&w.seen);
        {
            std::lock_guard<std::mutex> lock(w.stepsMutex);
            w.steps.push_back(step);
        }
        display->callSerially(step);
    }

    void build(World& w) {
        w.game = jnew<ModelGame>(&w.seen);
        w.alert = jnew<Alert>(jstr("Network"), jstr("Connected"), nullptr, nullptr);
        JavaPtr<ModelListener> listener = jnew<ModelListener>(&w.seen, &w.state, [this, &w](int n) {
            // Listeners call the display back: a step, and now and then another screen.
            if (n % 2 == 0) askStep(w);
            if (n % 3 == 2) display->setCurrent(w.forms[n % 2]);
        });
        for (int i = 0; i < 2; ++i) {
            w.forms[i] = jnew<Form>(jstr(i == 0 ? "F" : "G"));
            w.items[i] = jnew<ModelItem>(&w.seen);
            w.labels[i] = jnew<StringItem>(jstr("Score"), jstr("0"));
            w.forms[i]->append(w.items[i]);
            w.forms[i]->append(w.labels[i]);
            w.saves[i] = jnew<Command>(jstr(i == 0 ? "SaveF" : "SaveG"), Command::SCREEN, 1);
            w.forms[i]->addCommand(w.saves[i]);
            w.forms[i]->setCommandListener(listener);
            w.forms[i]->setItemStateListener(listener);
        }
    }

    using Step = void (ScreensModelConcurrencyTest::*)(World&, std::mt19937_64&);

    void gameStep(World& w, std::mt19937_64& rng) {
        {
            std::lock_guard<testsupport::TimedMutex> hold(w.state.mutex);
            w.state.holder = std::this_thread::get_id();
            for (int n = static_cast<int>(rng() % 5); n > 0; --n) platformCall([&] { askStep(w); });
            serialCallsThisRun = 0;
            keptBeforeThisRun = LCDUILock::callsKeptSoFar();
            platformCall([&] { w.game->repaint(); });
            w.seen.gameFrames.fetch_add(1);
            w.state.holder = std::thread::id();
        }
        if (rng() % 4 == 0) platformCall([&] { w.game->serviceRepaints(); });
    }

    void networkStep(World& w, std::mt19937_64& rng) {
        const int which = static_cast<int>(rng() % 2);
        switch (rng() % 7) {
            case 0:
                platformCall([&] { display->setCurrent(w.forms[which]); });
                break;
            case 1:
                platformCall([&] { display->setCurrent(w.game); });
                break;
            case 2:
                platformCall([&] { display->setCurrent(w.alert, w.forms[which]); });
                break;
            case 3:
                // Now and then a burst, more than may wait.
                platformCall([&] {
                    for (int n = rng() % 8 == 0 ? 100 : 1; n > 0; --n) askStep(w);
                });
                break;
            case 4:
                platformCall([&] { w.labels[which]->setText(jstr(rng() % 2 ? "10" : "20")); });
                break;
            case 5:
                platformCall([&] { w.items[which]->repaint(); });
                break;
            default:
                // The application tells its listener itself: it runs at once on this thread, in the turn.
                w.items[which]->notifyStateChanged();
                break;
        }
    }

    void inputStep(World& w, std::mt19937_64& rng) {
        JavaPtr<Canvas> canvas = Display::currentCanvas();
        if (!canvas) return;
        using javax::microedition::lcdui::FormCanvas;
        const int kKeys[] = {Canvas::KEY_NUM1, Canvas::KEY_NUM5, FormCanvas::KEY_DOWN, FormCanvas::KEY_UP};
        switch (rng() % 3) {
            case 0: {
                const int k = kKeys[rng() % 4];
                canvas->keyPressed(k);
                canvas->keyReleased(k);
                break;
            }
            case 1: {
                const int x = 20 + static_cast<int>(rng() % 180);
                const int y = 40 + static_cast<int>(rng() % 100);
                canvas->pointerPressed(x, y);
                canvas->pointerReleased(x, y);
                break;
            }
            default:
                for (int i = 0; i < 2; ++i) {
                    if (canvas.get() != w.forms[i]->getFormCanvas().get()) continue;
                    std::lock_guard<std::mutex> lock(w.choosing);
                    {
                        std::lock_guard<std::mutex> seenLock(w.seen.mutex);
                        w.seen.chosen.push_back(i == 0 ? "SaveF" : "SaveG");
                    }
                    w.forms[i]->getFormCanvas()->triggerCommand(w.saves[i]);
                }
                break;
        }
    }

    void tickerStep(World&, std::mt19937_64& rng) {
        clock->advance(static_cast<long long>(rng() % 700));
        serialCallsThisRun = 0;
        serialRunsThisStep = 2;
        keptBeforeThisRun = LCDUILock::callsKeptSoFar();
        Display::tickLCDUI(50);
    }

    // The roles, one thread each.
    struct Role {
        const char* name;
        Step step;
        int steps;
    };
    static constexpr Role kRoles[] = {
        {"game", &ScreensModelConcurrencyTest::gameStep, 3 * kStepsPerRole},
        {"network", &ScreensModelConcurrencyTest::networkStep, kStepsPerRole},
        {"input", &ScreensModelConcurrencyTest::inputStep, kStepsPerRole},
        {"input", &ScreensModelConcurrencyTest::inputStep, kStepsPerRole},
        {"ticker", &ScreensModelConcurrencyTest::tickerStep, kStepsPerRole},
    };

    // Ticks (and repaints the game, as its thread would) until no kept or serial call waits, and the
    // screen shown has replayed the input it holds.
    void drain(World& w) {
        auto inputHeld = [&] {
            JavaPtr<Displayable> current = Display::currentDisplayable();
            for (const JavaPtr<Form>& f : w.forms)
                if (f.get() == current.get() && f->getFormCanvas()->numBufferedEvents() > 0) return true;
            return false;
        };
        for (int i = 0; i < 200 && (LCDUILock::callsWaiting() || Display::hasSeriallyCalls() || inputHeld());
             ++i) {
            serialCallsThisRun = 0;
            serialRunsThisStep = 2;
            keptBeforeThisRun = LCDUILock::callsKeptSoFar();
            Display::tickLCDUI(50);
            serialCallsThisRun = 0;
            serialRunsThisStep = 1;
            keptBeforeThisRun = LCDUILock::callsKeptSoFar();
            if (Display::currentCanvas().get() == w.game.get()) w.game->repaint();
        }
    }

    // Every invariant, in one place; answers what failed.
    std::vector<std::string> check(World& w, bool destroyRun) {
        std::vector<std::string> failed;
        {
            std::lock_guard<std::mutex> lock(w.seen.mutex);
            failed = w.seen.violations;
            // Each command chosen reaches its listener once, in order; after a destroy, a prefix of them.
            const bool prefix =
                w.seen.delivered.size() <= w.seen.chosen.size() &&
                std::equal(w.seen.delivered.begin(), w.seen.delivered.end(), w.seen.chosen.begin());
            if (!prefix || (!destroyRun && w.seen.delivered.size() != w.seen.chosen.size()))
                failed.push_back("commands chosen " + std::to_string(w.seen.chosen.size()) + ", delivered " +
                                 std::to_string(w.seen.delivered.size()) +
                                 (prefix ? "" : " out of order or twice"));
        }
        int unrun = 0;
        int twice = 0;
        {
            std::lock_guard<std::mutex> lock(w.stepsMutex);
            for (const JavaPtr<ModelStep>& s : w.steps) {
                unrun += s->runs.load() == 0;
                twice += s->runs.load() > 1;
            }
        }
        if (twice > 0) failed.push_back(std::to_string(twice) + " serial call(s) ran twice");
        if (!destroyRun) {
            // A call asked while all four slots wait is ignored, as the platform always did, and counted.
            const int ignored = static_cast<int>(Display::seriallyCallsIgnored.load() - w.ignoredBefore);
            if (unrun != ignored)
                failed.push_back(std::to_string(unrun) + " serial call(s) left unrun, " +
                                 std::to_string(ignored) + " ignored");
            if (LCDUILock::callsWaiting()) failed.push_back("kept calls left unrun");
            // No input waits in a hidden screen, and none reaches a screen that returns with no key.
            JavaPtr<Displayable> current = Display::currentDisplayable();
            for (const JavaPtr<Form>& f : w.forms)
                if (f.get() != current.get() && f->getFormCanvas()->numBufferedEvents() > 0)
                    failed.push_back("input left in a hidden screen");
            const int keys = w.seen.itemKeys.load();
            for (int i : {1, 0}) {
                display->setCurrent(w.forms[i]);
                Display::tickLCDUI(50);
                Display::tickLCDUI(50);
            }
            if (w.seen.itemKeys.load() != keys) failed.push_back("input replayed on a screen's return");
        }
        return failed;
    }

    // One run: the roles' threads from a shared start, then the drain and the check.
    std::vector<std::string> run(uint64_t seed, bool destroyRun) {
        World w;
        build(w);
        ModelMIDlet::seen = &w.seen;
        if (destroyRun) {
            ProxyMIDlet::setMIDletFactory(&ModelMIDlet::create);
            _setMyMidlet(jnew<ProxyMIDlet>());
        }
        const bool firstSwapOnThread = seed % 2 == 1;
        if (!firstSwapOnThread) {
            display->setCurrent(w.forms[0]);
            Display::tickLCDUI(50);
        }
        // The first input thread is the host's main thread: it delivers the destroy in half the destroy
        // runs, and serves the tasks posted to it until the others are done.
        constexpr int kMainRole = 2;
        const bool destroyOnMain = destroyRun && (seed / kDestroyEvery) % 2 == 0;
        ModelHost mainHost;
        platform::Host* fixtureHost = platform::currentHost();
        platform::setCurrentHost(&mainHost);

        constexpr int kRoleCount = static_cast<int>(std::size(kRoles));
        std::atomic<int> ready{0};
        std::atomic<int> done{0};
        std::vector<std::thread> threads;
        for (int r = 0; r < kRoleCount; ++r) {
            threads.emplace_back([&, r] {
                std::mt19937_64 rng(seed * 31 + static_cast<uint64_t>(r));
                if (r == kMainRole) mainHost.mainThread = std::this_thread::get_id();
                ready.fetch_add(1);
                while (ready.load() < kRoleCount) std::this_thread::yield();
                for (int i = 0; i < kRoles[r].steps; ++i) {
                    if (firstSwapOnThread && r == 1 && i == 0)
                        platformCall([&] { display->setCurrent(w.forms[0]); });
                    (this->*kRoles[r].step)(w, rng);
                    if (r == kMainRole) mainHost.runMainTasks();
                    if (rng() % 3 == 0) std::this_thread::yield();
                    // The destroy comes from the platform while the others still run.
                    if (destroyRun && r == (destroyOnMain ? kMainRole : 1) && i == kStepsPerRole / 2)
                        _xyzDestroy();
                }
                if (r == 0) w.seen.gameDone = true;
                if (r == kMainRole) {
                    while (done.load() < kRoleCount - 1) {
                        mainHost.runMainTasks();
                        std::this_thread::yield();
                    }
                    mainHost.runMainTasks();
                }
                done.fetch_add(1);
            });
        }
        if (!testsupport::eventually([&] { return done.load() == kRoleCount; }, kRunBound)) {
            std::fprintf(stderr, "QUILL_MODEL_SEED=%llu: a run did not end within its bound (a hang)\n",
                         static_cast<unsigned long long>(seed));
            std::fflush(stderr);
            std::abort();
        }
        for (std::thread& t : threads) t.join();
        // What is left runs on this thread, as the host's main thread.
        mainHost.mainThread = std::this_thread::get_id();
        // After a destroy, what waits is let go by the tear-down below.
        if (!destroyRun) drain(w);
        std::vector<std::string> failed = check(w, destroyRun);

        // The next run starts from a fresh display and lock state.
        testing::internal::CaptureStderr();
        Display::tidyUp();
        testing::internal::GetCapturedStderr();
        if (destroyRun) {
            resetStartUpForTests();
            ProxyMIDlet::setMIDletFactory(nullptr);
        }
        ModelMIDlet::seen = nullptr;
        platform::setCurrentHost(fixtureHost);
        display = testsupport::attachScreenBuffer(screenBuffer, kWidth, kHeight);
        LCDUI_staticInit();
        return failed;
    }
};

TEST_F(ScreensModelConcurrencyTest, NoInterleavingBreaksTheModel) {
    testsupport::Watchdog watchdog;
    uint64_t first = std::random_device{}();
    const char* given = std::getenv("QUILL_MODEL_SEED");
    if (given != nullptr) first = std::strtoull(given, nullptr, 10);
    const auto start = std::chrono::steady_clock::now();
    int runs = 0;
    for (; runs < kMaxRuns && std::chrono::steady_clock::now() - start < kSearchTime; ++runs) {
        const uint64_t seed = first + static_cast<uint64_t>(runs);
        const bool destroyRun = seed % kDestroyEvery == 0;
        const std::vector<std::string> failed = run(seed, destroyRun);
        if (!failed.empty()) {
            std::string all;
            for (const std::string& f : failed) all += "\n  " + f;
            ADD_FAILURE() << "QUILL_MODEL_SEED=" << seed << (destroyRun ? " (a destroy run)" : "") << all;
            break;
        }
    }
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::printf("model: %d runs from seed %llu in %lld ms\n", runs, static_cast<unsigned long long>(first),
                static_cast<long long>(took.count()));
    EXPECT_GT(runs, 0);
}

}  // namespace
