// The window host on a private X server (Xvfb), with openbox and without a window manager: there the loop
// sleeps on the display's connection and a wake descriptor of its own, and the window's ends meet a real
// server. The loop's turns are counted, never timed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "platform/host/Sdl2Host.h"
#include "tests/support/DrivenHost.h"
#include "tests/support/Eventually.h"
#include "tests/support/RecordingHostEvents.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/Watchdog.h"

// After the test framework, whose names Xlib's macros (None, Bool) would replace.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// The display's libraries (the bus connection SDL's X11 start opens) keep what they allocate until the
// process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

using platform::Sdl2Host;
using testsupport::openTestHost;
using testsupport::RecordingHostEvents;
using testsupport::runDriven;

bool onPath(const std::string& program) {
    std::stringstream path(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "");
    for (std::string folder; std::getline(path, folder, ':');)
        if (access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// A server or manager of the test's own, ended with the test's process however that ends (a test that
// fails inside the program's own end never reaches its tear-down).
pid_t spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid > 0 ? pid : 0;
}

uint32_t opaque(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 |
           static_cast<uint32_t>(blue) << 16 | 0xFF000000u;
}

// Whether the process has ended (a zombie until its parent waits for it).
bool exited(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    return close == std::string::npos || line.compare(close, 3, ") Z") == 0;
}

// What a child process left: its exit status (-1 when a signal ended it or it had to be killed) and stderr.
struct ChildEnd {
    int status = -1;
    bool hung = false;
    std::string said;
};

class Sdl2HostOnXTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!onPath("Xvfb") || (withWindowManager() && !onPath("openbox")))
            GTEST_SKIP() << "needs Xvfb" << (withWindowManager() ? " and openbox" : "");
        // A number drawn from a range of its own, apart from the scripts': a server another test is ending
        // may still answer on its old number.
        std::random_device seed;
        std::uniform_int_distribution<int> numbers(30000, 39999);
        for (int attempt = 0; attempt < 20 && m_xvfb == 0; ++attempt) {
            const std::string number = std::to_string(numbers(seed));
            if (std::filesystem::exists("/tmp/.X" + number + "-lock")) continue;
            int ready[2];
            ASSERT_EQ(pipe(ready), 0);
            const pid_t xvfb = spawn({"Xvfb", ":" + number, "-displayfd", std::to_string(ready[1]),
                                      "-nolisten", "tcp", "-noreset", "-screen", "0", "640x480x24"});
            close(ready[1]);
            // The server writes its number once it takes connections, and closes the pipe if it fails.
            std::string said;
            pollfd readable{ready[0], POLLIN, 0};
            char c = 0;
            while (said.find('\n') == std::string::npos && poll(&readable, 1, 60000) == 1 &&
                   read(ready[0], &c, 1) == 1)
                said += c;
            close(ready[0]);
            if (said.find('\n') != std::string::npos) {
                m_xvfb = xvfb;
                m_displayName = ":" + number;
            } else if (xvfb != 0) {
                kill(xvfb, SIGTERM);
                waitpid(xvfb, nullptr, 0);
            }
        }
        ASSERT_NE(m_xvfb, 0) << "Xvfb did not start";
        m_display.emplace("DISPLAY", m_displayName.c_str());
        if (withWindowManager()) {
            const std::string ready = (m_directory.path() / "wm-ready").string();
            m_wm = spawn({"openbox", "--startup", "touch " + ready});
            ASSERT_NE(m_wm, 0);
            ASSERT_TRUE(testsupport::eventually([&] { return std::filesystem::exists(ready); }))
                << "openbox did not start";
        }
    }

    void TearDown() override {
        stop(m_wm);
        stop(m_xvfb);
    }

    bool withWindowManager() const { return GetParam(); }

    static void stop(pid_t& pid) {
        if (pid == 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = 0;
    }

    // The game's X window, asked on the main thread.
    static unsigned long xWindowOf(Sdl2Host& host) {
        unsigned long window = 0;
        host.runOnMain(
            [&] {
                SDL_SysWMinfo info;
                SDL_VERSION(&info.version);
                if (SDL_GetWindowWMInfo(SDL_GetWindowFromID(host.windowId()), &info) &&
                    info.subsystem == SDL_SYSWM_X11)
                    window = info.info.x11.window;
            },
            true);
        return window;
    }

    // Hands over a frame of one colour and waits until the window has taken it.
    static void handOverFrame(Sdl2Host& host, uint32_t colour) {
        const std::vector<uint32_t> frame(8 * 6, colour);
        const uint64_t taken = host.handOver().frames;
        host.presentFrame(frame.data(), 8, 6, 8);
        ASSERT_TRUE(testsupport::eventually([&] { return host.handOver().frames == taken + 1; }));
    }

    // Whether the loop, from now on, sleeps a full rest wait (nothing left to wake it).
    static bool sleepsAFullWait(Sdl2Host& host) {
        const uint64_t rested = host.loopTurns().timedOut;
        return testsupport::eventually([&] { return host.loopTurns().timedOut > rested; });
    }

    // Whether the window is viewable, asked through a connection of the test's own (another program's).
    bool viewable(unsigned long window) {
        Display* other = XOpenDisplay(m_displayName.c_str());
        if (other == nullptr) return false;
        XWindowAttributes attributes{};
        const bool is =
            XGetWindowAttributes(other, window, &attributes) != 0 && attributes.map_state == IsViewable;
        XCloseDisplay(other);
        return is;
    }

    // Another program destroys the window, at once.
    void destroyWindow(unsigned long window) {
        Display* other = XOpenDisplay(m_displayName.c_str());
        ASSERT_NE(other, nullptr);
        XDestroyWindow(other, window);
        XSync(other, False);
        XCloseDisplay(other);
    }

    // Runs body in a child process, as the program it stands for: its status and what it said. A child
    // still there after the bound is killed as hung (only a hang takes that long).
    ChildEnd inChild(const std::function<void()>& body, int boundSeconds = 120) {
        const std::string said = (m_directory.path() / "child-stderr").string();
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            const int file = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(file, 2);
            body();
            std::fflush(nullptr);
            _exit(0);
        }
        ChildEnd end;
        int status = 0;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(boundSeconds);
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > giveUp) {
                end.hung = true;
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (WIFEXITED(status) && !end.hung) end.status = WEXITSTATUS(status);
        std::ifstream file(said);
        end.said.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        return end;
    }

    testsupport::Watchdog m_watchdog;
    testsupport::TemporaryDirectory m_directory;
    testsupport::ScopedVariable m_driver{"SDL_VIDEODRIVER", "x11"};
    std::optional<testsupport::ScopedVariable> m_display;
    std::string m_displayName;
    pid_t m_xvfb = 0;
    pid_t m_wm = 0;
};

// Notes the loop's count of sleeps when a touch reaches the application.
class TouchCounting : public RecordingHostEvents {
public:
    TouchCounting(Sdl2Host& host) : RecordingHostEvents(host), m_host(host) {}
    void touchDown(int x, int y) override {
        waitsAtTouch = m_host.loopTurns().waits;
        RecordingHostEvents::touchDown(x, y);
    }
    std::atomic<uint64_t> waitsAtTouch{0};

private:
    Sdl2Host& m_host;
};

// What SDL already holds (here a click the main thread put in its queue, as the display's events read
// during a turn are) is handled in the next turn, before the loop sleeps on the display's connection:
// nothing there would wake it for what is already read.
TEST_P(Sdl2HostOnXTest, WhatSdlHoldsIsHandledBeforeTheLoopSleeps) {
    auto host = openTestHost();
    ASSERT_NE(host, nullptr);
    TouchCounting events(*host);
    runDriven(*host, events, [&] {
        handOverFrame(*host, opaque(0, 0, 200));
        for (int click = 1; click <= 3; ++click) {
            SCOPED_TRACE("click " + std::to_string(click));
            uint64_t waitsAtPush = 0;
            host->runOnMain(
                [&] {
                    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
                        SDL_Event event{};
                        event.type = type;
                        event.button.windowID = host->windowId();
                        event.button.button = SDL_BUTTON_LEFT;
                        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                        event.button.x = 5;
                        event.button.y = 3;
                        SDL_PushEvent(&event);
                    }
                    waitsAtPush = host->loopTurns().waits;
                },
                true);
            ASSERT_TRUE(testsupport::eventually(
                [&] { return events.linesStartingWith("up").size() == static_cast<size_t>(click); }));
            EXPECT_EQ(events.waitsAtTouch.load(), waitsAtPush)
                << "the loop slept with the click in SDL's queue";
        }
    });
    EXPECT_EQ(events.linesStartingWith("down").size(), 3u);
}

// Frames handed over by the drawing threads wake the loop through its descriptor, not by an X event or the
// rest timeout: each hand-over rings it (one may share the ring of the one before, never more).
TEST_P(Sdl2HostOnXTest, FramesHandedOverWakeTheLoopThroughItsDescriptor) {
    auto host = openTestHost();
    ASSERT_NE(host, nullptr);
    RecordingHostEvents events(*host);
    runDriven(*host, events, [&] {
        handOverFrame(*host, opaque(0, 0, 200));
        // At rest: the level sample sent, the loop sleeps its full wait.
        ASSERT_TRUE(sleepsAFullWait(*host));
        const uint64_t rungBefore = host->loopTurns().rung;
        constexpr int kFrames = 6;
        for (int frame = 1; frame <= kFrames; ++frame)
            handOverFrame(*host, opaque(static_cast<uint8_t>(frame * 30), 0, 0));
        EXPECT_TRUE(testsupport::eventually(
            [&] { return host->loopTurns().rung >= rungBefore + kFrames / 2; }, std::chrono::seconds(20)))
            << "rung " << host->loopTurns().rung - rungBefore << " times for " << kFrames << " frames";
    });
}

// At rest the loop turns once per rest wait: a ring is taken once, not left to wake every turn after.
TEST_P(Sdl2HostOnXTest, AtRestTheLoopSleepsItsFullWaitAfterARing) {
    auto host = openTestHost();
    ASSERT_NE(host, nullptr);
    RecordingHostEvents events(*host);
    runDriven(*host, events, [&] {
        handOverFrame(*host, opaque(0, 0, 200));
        // A ring at rest, then the turns of three full waits.
        ASSERT_TRUE(sleepsAFullWait(*host)) << "the loop never slept its full wait";
        handOverFrame(*host, opaque(200, 0, 0));
        const Sdl2Host::LoopTurns before = host->loopTurns();
        ASSERT_TRUE(testsupport::eventually([&] { return host->loopTurns().timedOut >= before.timedOut + 3; },
                                            std::chrono::seconds(20)))
            << "the loop never slept its full wait after a ring";
        const Sdl2Host::LoopTurns after = host->loopTurns();
        // Each turn ends a full wait, takes a ring, or handles what the display sent (a window manager
        // under load sends its events late; each may take a turn to wake and one to handle): no other.
        const uint64_t explained = (after.timedOut - before.timedOut) + (after.rung - before.rung) +
                                   2 * (after.displayReady - before.displayReady);
        EXPECT_LE(after.turns - before.turns, explained + 4)
            << "turns at rest: " << after.turns - before.turns << ", display ready "
            << after.displayReady - before.displayReady;
    });
}

// A request the display refuses that is not plainly the window's is weighed by the loop: the window still
// stands, so it is said once and the play goes on.
TEST_P(Sdl2HostOnXTest, ARefusedRequestNotTheWindowsIsSaidOnceAndThePlayGoesOn) {
    auto host = openTestHost();
    ASSERT_NE(host, nullptr);
    RecordingHostEvents events(*host);
    testing::internal::CaptureStderr();
    runDriven(*host, events, [&] {
        handOverFrame(*host, opaque(0, 0, 200));
        for (int refused = 0; refused < 2; ++refused) {
            host->runOnMain(
                [&] {
                    SDL_SysWMinfo info;
                    SDL_VERSION(&info.version);
                    ASSERT_TRUE(SDL_GetWindowWMInfo(SDL_GetWindowFromID(host->windowId()), &info));
                    // A pixmap no client made: BadPixmap, on a resource that is not the window.
                    XFreePixmap(info.info.x11.display, 0x1FFFFFFF);
                    XSync(info.info.x11.display, False);
                },
                true);
        }
        handOverFrame(*host, opaque(200, 0, 0));
        host->runOnMain([] {}, true);
    });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "quill: the display refused a request (X error 4); the program goes on\n");
    EXPECT_TRUE(events.linesStartingWith("terminating").empty());
}

// Closed (or ended by a signal) and then destroyed by another program before the program's end: the
// window's release takes the failed destroys under the program's own handler, not Xlib's, which would
// end the program with status 1 and its own text.
TEST_P(Sdl2HostOnXTest, AWindowDestroyedAfterTheLoopEndedIsReleasedQuietly) {
    const ChildEnd end = inChild([&] {
        auto host = openTestHost();
        if (host == nullptr) _exit(90);
        RecordingHostEvents events(*host);
        runDriven(*host, events, [&] { handOverFrame(*host, opaque(0, 0, 200)); });
        const unsigned long window = xWindowOf(*host);
        destroyWindow(window);
        host.reset();
    });
    EXPECT_FALSE(end.hung);
    EXPECT_EQ(end.status, 0) << end.said;
    EXPECT_EQ(end.said.find("X Error"), std::string::npos) << end.said;
}

// The display ends while the program tears down after another program destroyed its window: that loss is
// part of the same end, one line and the window's status.
TEST_P(Sdl2HostOnXTest, TheDisplayLostAfterTheWindowWasDestroyedIsPartOfThatEnd) {
    const pid_t xvfb = m_xvfb;
    const ChildEnd end = inChild([&] {
        // A display lost during a write is another end's; here it is met reading.
        signal(SIGPIPE, SIG_IGN);
        auto host = openTestHost();
        if (host == nullptr) _exit(90);
        // The application's tear-down waits until the display has gone in the middle of it.
        RecordingHostEvents events(*host, false);
        std::thread driving([&] {
            handOverFrame(*host, opaque(0, 0, 200));
            const unsigned long window = xWindowOf(*host);
            if (!testsupport::eventually([&] { return viewable(window); })) _exit(91);
            destroyWindow(window);
            if (!testsupport::eventually([&] { return !events.linesStartingWith("terminating").empty(); }))
                _exit(92);
            kill(xvfb, SIGTERM);
            // Gone for good (its connections closed), the loop's next look at the display meets the loss;
            // the tear-down ends after that look.
            if (!testsupport::eventually([&] { return exited(xvfb); })) _exit(93);
            host->runOnMain([] { SDL_PumpEvents(); }, false);
            host->quit(0);
        });
        host->run(events);
        // Only the display's loss ends this program, and that never returns.
        _exit(94);
    });
    // The server was ended by the child: nothing is left to stop.
    waitpid(m_xvfb, nullptr, 0);
    m_xvfb = 0;
    EXPECT_FALSE(end.hung);
    EXPECT_EQ(end.status, 0) << end.said;
    EXPECT_EQ(end.said, "quill: the window was destroyed by another program; the program ends\n");
}

// A window another program destroys before it is first shown: the show does not wait for a map that never
// comes, the program ends as after any destroy.
TEST_P(Sdl2HostOnXTest, AWindowDestroyedBeforeItIsFirstShownEndsTheProgram) {
    const ChildEnd end = inChild(
        [&] {
            auto host = openTestHost();
            if (host == nullptr) _exit(90);
            RecordingHostEvents events(*host);
            std::thread driving([&] {
                const unsigned long window = xWindowOf(*host);
                const std::vector<uint32_t> frame(8 * 6, opaque(0, 0, 200));
                // Destroyed and the first frame handed over in one task: the loop shows the window before it
                // reads the display's events again.
                host->runOnMain(
                    [&] {
                        destroyWindow(window);
                        host->presentFrame(frame.data(), 8, 6, 8);
                    },
                    true);
            });
            const int status = host->run(events);
            driving.join();
            host.reset();
            std::fflush(nullptr);
            _exit(status);
        },
        60);
    EXPECT_FALSE(end.hung) << "the first show waited for the map of a destroyed window";
    EXPECT_EQ(end.status, 0) << end.said;
    EXPECT_EQ(end.said, "quill: the window was destroyed by another program; the program ends\n");
}

// The first show asks for the map and goes on: a window manager that has not mapped the window yet (here
// one that never does) when another program destroys it does not hold the program, which ends as after
// any destroy. The manager that never maps is the test's own, so no other runs beside it.
class Sdl2HostOnBareXTest : public Sdl2HostOnXTest {
protected:
    // In the child: a connection that takes the window manager's part (the maps of the root's children
    // come to it as requests); the child ends with 89 where the display cannot be opened.
    Display* becomeTheManager() {
        Display* manager = XOpenDisplay(m_displayName.c_str());
        if (manager == nullptr) _exit(89);
        XSelectInput(manager, DefaultRootWindow(manager), SubstructureRedirectMask);
        XSync(manager, False);
        return manager;
    }
};

TEST_P(Sdl2HostOnBareXTest, TheFirstShowDoesNotWaitForTheMap) {
    const ChildEnd end = inChild(
        [&] {
            Display* manager = becomeTheManager();
            auto host = openTestHost();
            if (host == nullptr) _exit(90);
            RecordingHostEvents events(*host);
            std::thread managing([&] {
                const unsigned long window = xWindowOf(*host);
                handOverFrame(*host, opaque(0, 0, 200));
                // The first show's map reaches the manager, which leaves it; then the window is destroyed.
                XEvent event{};
                while (event.type != MapRequest || event.xmaprequest.window != window)
                    XNextEvent(manager, &event);
                XDestroyWindow(manager, window);
                XSync(manager, False);
            });
            const int status = host->run(events);
            managing.join();
            host.reset();
            XCloseDisplay(manager);
            std::fflush(nullptr);
            _exit(status);
        },
        60);
    EXPECT_FALSE(end.hung) << "the first show waited for a map that never came";
    EXPECT_EQ(end.status, 0) << end.said;
    EXPECT_EQ(end.said, "quill: the window was destroyed by another program; the program ends\n");
}

// The window's background holds, pixel for pixel, the frame as the library will present it, when the
// server first paints it: a manager maps the window in its stead with the server held, so that nothing the
// program draws afterwards reaches the window before it looks. At zoom 1 the window shows the frame one for
// one, and its own pixels are sent; at zoom 2 (twice the frame's size each way) the library draws it.
TEST_P(Sdl2HostOnBareXTest, TheWindowFirstShowsTheFramePixelForPixel) {
    constexpr int kFrameWidth = 60;
    constexpr int kFrameHeight = 44;
    for (const int zoom : {1, 2}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        const ChildEnd end = inChild(
            [&] {
                Display* manager = becomeTheManager();
                platform::Sdl2HostOptions options;
                options.screen.widthPoints = kFrameWidth / 2;
                options.screen.heightPoints = kFrameHeight / 2;
                options.screen.scale = 2;
                options.zoom = zoom;
                options.title = "Quill test";
                std::string error;
                auto host = Sdl2Host::open(options, error);
                if (host == nullptr) _exit(90);
                RecordingHostEvents events(*host);
                std::vector<uint32_t> frame(kFrameWidth * kFrameHeight);
                for (int y = 0; y < kFrameHeight; ++y)
                    for (int x = 0; x < kFrameWidth; ++x)
                        frame[y * kFrameWidth + x] =
                            opaque(static_cast<uint8_t>(4 * x + 1), static_cast<uint8_t>(5 * y + 2),
                                   static_cast<uint8_t>((x * 7 + y * 13) % 256));
                int different = -1;
                int uploads = -1;
                std::thread managing([&] {
                    const unsigned long window = xWindowOf(*host);
                    host->presentFrame(frame.data(), kFrameWidth, kFrameHeight, kFrameWidth);
                    XEvent event{};
                    while (event.type != MapRequest || event.xmaprequest.window != window)
                        XNextEvent(manager, &event);
                    XGrabServer(manager);
                    XMapWindow(manager, window);
                    XImage* seen = XGetImage(manager, window, 0, 0, zoom * kFrameWidth, zoom * kFrameHeight,
                                             AllPlanes, ZPixmap);
                    XUngrabServer(manager);
                    XSync(manager, False);
                    if (seen != nullptr) {
                        different = 0;
                        for (int y = 0; y < zoom * kFrameHeight; ++y)
                            for (int x = 0; x < zoom * kFrameWidth; ++x) {
                                const uint32_t drawn = frame[(y / zoom) * kFrameWidth + x / zoom];
                                const uint32_t expected =
                                    (drawn & 0xFF) << 16 | (drawn & 0xFF00) | (drawn >> 16 & 0xFF);
                                if ((XGetPixel(seen, x, y) & 0xFFFFFF) != expected) ++different;
                            }
                        XDestroyImage(seen);
                    }
                    // The record of what is shown is as the frame came, whatever was done with it for
                    // the picture: the same frame again makes no upload.
                    const Sdl2Host::HandOver before = host->handOver();
                    host->presentFrame(frame.data(), kFrameWidth, kFrameHeight, kFrameWidth);
                    if (testsupport::eventually([&] { return host->handOver().frames > before.frames; })) {
                        // Run after the loop's turn that took the frame.
                        host->runOnMain([] {}, true);
                        uploads = static_cast<int>(host->handOver().uploads - before.uploads);
                    }
                    host->quit(0);
                });
                host->run(events);
                managing.join();
                host.reset();
                XCloseDisplay(manager);
                std::fprintf(stderr, "%d pixels differ, %d uploads of the frame again\n", different, uploads);
                std::fflush(nullptr);
                _exit(0);
            },
            60);
        EXPECT_FALSE(end.hung);
        EXPECT_EQ(end.status, 0) << end.said;
        EXPECT_EQ(end.said, "0 pixels differ, 0 uploads of the frame again\n");
    }
}

// The window has the keyboard once it is first shown: without a window manager it takes it itself, with
// one the manager gives it.
TEST_P(Sdl2HostOnXTest, TheWindowHasTheKeyboardWhenFirstShown) {
    auto host = openTestHost();
    ASSERT_NE(host, nullptr);
    RecordingHostEvents events(*host);
    runDriven(*host, events, [&] {
        handOverFrame(*host, opaque(0, 0, 200));
        const unsigned long window = xWindowOf(*host);
        ASSERT_TRUE(testsupport::eventually([&] { return viewable(window); }));
        const auto focused = [&] {
            Display* other = XOpenDisplay(m_displayName.c_str());
            if (other == nullptr) return false;
            ::Window focus = 0;
            int revert = 0;
            XGetInputFocus(other, &focus, &revert);
            XCloseDisplay(other);
            return focus == window;
        };
        EXPECT_TRUE(testsupport::eventually(focused, std::chrono::seconds(30)));
    });
}

INSTANTIATE_TEST_SUITE_P(Desktops, Sdl2HostOnXTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Openbox" : "NoWindowManager";
                         });
INSTANTIATE_TEST_SUITE_P(Desktops, Sdl2HostOnBareXTest, testing::Values(false),
                         [](const testing::TestParamInfo<bool>&) { return "NoWindowManager"; });

}  // namespace
