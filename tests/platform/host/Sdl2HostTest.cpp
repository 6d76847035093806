// The window host on SDL's dummy video driver (no display needed): events are pushed into SDL's queue as a
// desktop would send them, and the window's pixels are read back.
#include "platform/host/Sdl2Host.h"

#include <signal.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/codecs/PngEncoder.h"
#include "platform/host/MessageBoxProcess.h"
#include "tests/support/DrivenHost.h"
#include "tests/support/Eventually.h"
#include "tests/support/RecordingHostEvents.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/Watchdog.h"

namespace {

using platform::Sdl2Host;
using platform::Sdl2HostOptions;
using testsupport::RecordingHostEvents;
using testsupport::runDriven;

std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

uint32_t pixelWord(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    uint32_t word;
    const uint8_t bytes[4] = {red, green, blue, alpha};
    std::memcpy(&word, bytes, 4);
    return word;
}

class Sdl2HostTest : public testing::Test {
protected:
    std::unique_ptr<Sdl2Host> openHost(bool midpKeys = false) {
        Sdl2HostOptions options;
        options.midpKeys = midpKeys;
        return testsupport::openTestHost(options);
    }

    // The window's pixels, read on the main thread.
    static std::vector<uint32_t> windowPixels(Sdl2Host& host) {
        std::vector<uint32_t> pixels;
        host.runOnMain(
            [&] {
                int width = 0;
                int height = 0;
                pixels = host.readWindowPixels(width, height);
                EXPECT_EQ(width, 8);
                EXPECT_EQ(height, 6);
            },
            true);
        return pixels;
    }

    static void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    SDL_Event mouseButton(Sdl2Host& host, Uint32 type, int x, int y) {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = host.windowId();
        event.button.which = 0;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
        return event;
    }

    SDL_Event mouseMotion(Sdl2Host& host, int x, int y) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = host.windowId();
        event.motion.state = SDL_BUTTON_LMASK;
        event.motion.x = x;
        event.motion.y = y;
        return event;
    }

    SDL_Event finger(Sdl2Host& host, Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.windowID = host.windowId();
        event.tfinger.touchId = 1;
        event.tfinger.fingerId = id;
        event.tfinger.x = x;
        event.tfinger.y = y;
        return event;
    }

    SDL_Event wheel(Sdl2Host& host, int notches, bool flipped = false, Uint32 which = 0) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = host.windowId();
        event.wheel.which = which;
        event.wheel.y = notches;
        event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        return event;
    }

    SDL_Event key(Uint32 type, SDL_Keycode code, Uint16 modifiers = KMOD_NONE, bool repeat = false) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.sym = code;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(code);
        event.key.keysym.mod = modifiers;
        return event;
    }

    SDL_Event windowEvent(Sdl2Host& host, SDL_WindowEventID id) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = host.windowId();
        event.window.event = id;
        return event;
    }

    // Waits until a task posted now has run, so that every event pushed before has been handled.
    static void settle(Sdl2Host& host) {
        host.runOnMain([] {}, true);
        host.runOnMain([] {}, true);
    }

    testsupport::Watchdog m_watchdog;
    testsupport::ScopedVariable m_driver{"SDL_VIDEODRIVER", "dummy"};
    testsupport::ScopedVariable m_renderer{"SDL_RENDER_DRIVER", "software"};
};

TEST_F(Sdl2HostTest, LaunchImageUntilTheFirstFrameThenFramesShownOpaque) {
    testsupport::TemporaryDirectory directory;
    const std::vector<uint32_t> green(8 * 6, pixelWord(0, 200, 0, 255));
    std::string error;
    const std::string picture = (directory.path() / "Default.png").string();
    ASSERT_TRUE(platform::writePNGFile(picture, green.data(), 8, 6, 8, error)) << error;

    auto host = openHost();
    ASSERT_NE(host, nullptr);
    RecordingHostEvents events(*host);
    runDriven(*host, events, [&] {
        EXPECT_FALSE(host->showLaunchImage((directory.path() / "Missing").string()));
        ASSERT_TRUE(host->showLaunchImage((directory.path() / "Default").string()));
        EXPECT_EQ(windowPixels(*host), std::vector<uint32_t>(48, 0x00C800));

        // Left half red, right half blue, alpha 0 throughout: shown as the colours, not as black.
        std::vector<uint32_t> frame(8 * 6);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 8; ++x) {
                frame[y * 8 + x] = x < 4 ? pixelWord(255, 0, 0, 0) : pixelWord(0, 0, 255, 0);
            }
        }
        host->presentFrame(frame.data(), 8, 6, 8);
        std::vector<uint32_t> expected(48);
        for (int i = 0; i < 48; ++i) expected[i] = i % 8 < 4 ? 0xFF0000 : 0x0000FF;
        EXPECT_TRUE(testsupport::eventually([&] { return windowPixels(*host) == expected; }));

        // A launch image asked for late does not cover the frames.
        EXPECT_TRUE(host->showLaunchImage(picture));
        settle(*host);
        EXPECT_EQ(windowPixels(*host), expected);
    });
    EXPECT_EQ(events.eventsOffMainThread(), 0);
}

// The window comes up with something to show: the first frame, or the launch picture before it; until
// then it is not on the screen, and a close before it came up keeps it away.
TEST_F(Sdl2HostTest, TheWindowIsShownWithItsFirstPicture) {
    testsupport::TemporaryDirectory directory;
    const std::vector<uint32_t> green(8 * 6, pixelWord(0, 200, 0, 255));
    std::string error;
    ASSERT_TRUE(
        platform::writePNGFile((directory.path() / "Default_png").string(), green.data(), 8, 6, 8, error))
        << error;
    for (const bool launchPicture : {false, true}) {
        SCOPED_TRACE(launchPicture ? "with a launch picture" : "with a frame");
        auto host = openHost();
        ASSERT_NE(host, nullptr);
        RecordingHostEvents events(*host);
        const auto shown = [&] {
            bool isShown = false;
            host->runOnMain(
                [&] {
                    isShown =
                        (SDL_GetWindowFlags(SDL_GetWindowFromID(host->windowId())) & SDL_WINDOW_SHOWN) != 0;
                },
                true);
            return isShown;
        };
        runDriven(*host, events, [&] {
            settle(*host);
            EXPECT_FALSE(shown()) << "shown before it had anything to show";
            if (launchPicture) {
                // As the bundle keeps it.
                ASSERT_TRUE(host->showLaunchImage((directory.path() / "Default.png").string()));
                EXPECT_TRUE(testsupport::eventually([&] { return shown(); }));
                EXPECT_EQ(windowPixels(*host), std::vector<uint32_t>(48, 0x00C800));
            } else {
                const std::vector<uint32_t> frame(8 * 6, pixelWord(200, 0, 0, 255));
                host->presentFrame(frame.data(), 8, 6, 8);
                EXPECT_TRUE(testsupport::eventually([&] { return shown(); }));
                EXPECT_EQ(windowPixels(*host), std::vector<uint32_t>(48, 0xC80000));
            }
        });
    }
    // Closed before it came up: a frame handed over during the tear-down does not bring it up.
    auto host = openHost();
    ASSERT_NE(host, nullptr);
    RecordingHostEvents events(*host, false);
    runDriven(*host, events, [&] {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        push(quit);
        ASSERT_TRUE(
            testsupport::eventually([&] { return !events.linesStartingWith("terminating").empty(); }));
        const std::vector<uint32_t> frame(8 * 6, pixelWord(200, 0, 0, 255));
        host->presentFrame(frame.data(), 8, 6, 8);
        ASSERT_TRUE(testsupport::eventually([&] { return host->handOver().frames == 1; }));
        settle(*host);
        bool isShown = true;
        host->runOnMain(
            [&] {
                isShown = (SDL_GetWindowFlags(SDL_GetWindowFromID(host->windowId())) & SDL_WINDOW_SHOWN) != 0;
            },
            true);
        EXPECT_FALSE(isShown) << "a window closed before it came up came up";
    });
}

// A game screen waiting for an answer: the settled screen hands over the same frame again and again,
// the answer timer changes a band of rows. Only what changed goes to the display.
TEST_F(Sdl2HostTest, OnlyChangedFramesArePresentedAndOnlyTheirChangedRowsUploaded) {
    auto host = openHost();
    ASSERT_NE(host, nullptr);
    RecordingHostEvents events(*host);
    runDriven(*host, events, [&] {
        std::vector<uint32_t> frame(8 * 6, pixelWord(0, 0, 90, 255));
        // Hands the frame over and waits until the window has taken it.
        const auto handOver = [&] {
            const uint64_t taken = host->handOver().frames;
            host->presentFrame(frame.data(), 8, 6, 8);
            ASSERT_TRUE(testsupport::eventually([&] { return host->handOver().frames == taken + 1; }));
            settle(*host);
        };
        handOver();
        const Sdl2Host::HandOver first = host->handOver();
        EXPECT_EQ(first.uploads, 1u);
        EXPECT_EQ(first.rows, 6u);
        EXPECT_GE(first.presents, 1u);

        // Settled: five more of the same frame send nothing and present nothing.
        for (int i = 0; i < 5; ++i) handOver();
        Sdl2Host::HandOver now = host->handOver();
        EXPECT_EQ(now.frames, 6u);
        EXPECT_EQ(now.uploads, 1u);
        EXPECT_EQ(now.rows, 6u);
        EXPECT_EQ(now.presents, first.presents);

        // Answering: the timer (rows 1 and 2, left half) ticks; each tick uploads those two rows and
        // presents once.
        for (int tick = 1; tick <= 3; ++tick) {
            for (int y = 1; y <= 2; ++y)
                for (int x = 0; x < 4; ++x)
                    frame[y * 8 + x] = pixelWord(static_cast<uint8_t>(60 * tick), 0, 0, 255);
            handOver();
        }
        now = host->handOver();
        EXPECT_EQ(now.uploads, 4u);
        EXPECT_EQ(now.rows, 6u + 3 * 2);
        EXPECT_EQ(now.presents, first.presents + 3);

        // Changes in the first and the last row: the band between them goes, and the window shows the
        // frame exactly (the rows not sent are still the ones shown before).
        frame[0] = pixelWord(0, 255, 0, 255);
        frame[47] = pixelWord(255, 255, 255, 255);
        handOver();
        EXPECT_EQ(host->handOver().rows, 12u + 6);
        std::vector<uint32_t> expected(48, 0x00005A);
        for (int y = 1; y <= 2; ++y)
            for (int x = 0; x < 4; ++x) expected[y * 8 + x] = 0xB40000;
        expected[0] = 0x00FF00;
        expected[47] = 0xFFFFFF;
        EXPECT_EQ(windowPixels(*host), expected);
    });
}

// A notice is a box of its own process (here a stand-in that writes down what it was asked to show and
// stays up): each one asked is shown, the caller having decided what is worth saying again; a notice on
// a topic closes the box of the topic's last one, which no longer holds; and the program's end closes
// the boxes still up rather than wait.
TEST_F(Sdl2HostTest, NoticesAreShownEachTimeATopicsLastReplacedAndAllEndWithTheProgram) {
    testsupport::TemporaryDirectory directory;
    const std::string asked = (directory.path() / "asked").string();
    const std::string pids = (directory.path() / "pids").string();
    const std::string program = (directory.path() / "box").string();
    {
        std::ofstream box(program);
        box << "#!/bin/sh\necho \"$$|$2|$3|$4\" >>" << asked << "\necho $$ >>" << pids
            << "\nexec sleep 3600\n";
    }
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    platform::MessageBoxProcess::setProgramForTests(program);
    auto host = openHost();
    ASSERT_NE(host, nullptr);
    RecordingHostEvents events(*host);
    // Each line the box's process id, then what it was asked to show.
    const auto up = [](const std::string& line) { return kill(std::stoi(line), 0) == 0; };
    const auto withoutPid = [](const std::string& line) { return line.substr(line.find('|') + 1); };
    runDriven(*host, events, [&] {
        host->showNotice("The question bank cannot be used.");
        std::thread other([&] { host->replaceNotice("saving", "Your progress is not being saved."); });
        other.join();
        host->showNotice("The question bank cannot be used.");
        ASSERT_TRUE(testsupport::eventually([&] { return readLines(pids).size() == 3; }));
        host->replaceNotice("saving", "Your progress is being saved again.");
        ASSERT_TRUE(testsupport::eventually([&] { return readLines(pids).size() == 4; }));
        host->replaceNotice("saving", "Your progress is not being saved.");
        ASSERT_TRUE(testsupport::eventually([&] { return readLines(pids).size() == 5; }));
        // Of the topic's three boxes only the last, started after the others were gone, is up.
        ASSERT_TRUE(testsupport::eventually([&] { return readLines(asked).size() == 5; }));
        int topicBoxesUp = 0;
        for (const std::string& line : readLines(asked)) {
            if (line.find("saved") == std::string::npos)
                EXPECT_TRUE(up(line)) << line;
            else
                topicBoxesUp += up(line) ? 1 : 0;
        }
        EXPECT_EQ(topicBoxesUp, 1);
    });
    platform::MessageBoxProcess::setProgramForTests("/proc/self/exe");
    std::vector<std::string> shown;
    for (const std::string& line : readLines(asked)) shown.push_back(withoutPid(line));
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"information|Quill test|The question bank cannot be used.",
                                               "information|Quill test|The question bank cannot be used.",
                                               "information|Quill test|Your progress is being saved again.",
                                               "information|Quill test|Your progress is not being saved.",
                                               "information|Quill test|Your progress is not being saved."}));
    // Every box went with the loop's end.
    for (const std::string& pid : readLines(pids)) {
        if (kill(std::stoi(pid), 0) != 0) continue;
        ADD_FAILURE() << "box " << pid << " is still up";
        kill(std::stoi(pid), SIGKILL);
    }
    // Once the loop has ended no box is started any more.
    host->showNotice("Too late.");
    host->replaceNotice("saving", "Too late.");
    EXPECT_EQ(readLines(asked).size(), 5u);
}

TEST_F(Sdl2HostTest, MouseAndFirstFingerAreTouchesInPoints) {
    auto host = openHost();
    ASSERT_NE(host, nullptr);
    RecordingHostEvents events(*host);
    runDriven(*host, events, [&] {
        // Window pixels (5, 3) are point (2, 1) of the 4x3-point screen.
        push(mouseButton(*host, SDL_MOUSEBUTTONDOWN, 5, 3));
        push(mouseMotion(*host, 7, 5));
        push(mouseMotion(*host, 20, -4));  // dragged off the window: held at its edge
        push(mouseButton(*host, SDL_MOUSEBUTTONUP, 1, 1));
        // A button press off the screen is no touch, nor is its drag or release.
        push(mouseButton(*host, SDL_MOUSEBUTTONDOWN, 9, 1));
        push(mouseMotion(*host, 2, 2));
        push(mouseButton(*host, SDL_MOUSEBUTTONUP, 2, 2));
        // SDL's mouse copy of a finger is left out; the finger itself counts, the second one does not.
        SDL_Event copy = mouseButton(*host, SDL_MOUSEBUTTONDOWN, 2, 2);
        copy.button.which = SDL_TOUCH_MOUSEID;
        push(copy);
        push(finger(*host, SDL_FINGERDOWN, 7, 0.5f, 0.5f));
        push(finger(*host, SDL_FINGERDOWN, 8, 0.1f, 0.1f));
        push(finger(*host, SDL_FINGERMOTION, 8, 0.2f, 0.2f));
        push(finger(*host, SDL_FINGERMOTION, 7, 0.9f, 0.1f));
        push(finger(*host, SDL_FINGERUP, 8, 0.2f, 0.2f));
        push(finger(*host, SDL_FINGERUP, 7, 0.9f, 0.1f));
        settle(*host);
    });
    EXPECT_EQ(events.linesStartingWith("down"), (std::vector<std::string>{"down 2 1", "down 2 1"}));
    EXPECT_EQ(events.linesStartingWith("drag"),
              (std::vector<std::string>{"drag 3 2", "drag 3 0", "drag 3 0"}));
    EXPECT_EQ(events.linesStartingWith("up"), (std::vector<std::string>{"up 0 0", "up 3 0"}));
}

TEST_F(Sdl2HostTest, TheWheelScrollsWithoutATouch) {
    auto host = openHost();
    ASSERT_NE(host, nullptr);
    RecordingHostEvents events(*host);
    runDriven(*host, events, [&] {
        // Towards the user: the content moves up, as under a finger pushed up 24 points a notch.
        push(wheel(*host, -2));
        push(wheel(*host, 1));
        // A desktop set to "natural" scrolling reports the turn the other way round.
        push(wheel(*host, 1, true));
        // A sideways turn moves nothing up or down; the touch device's copies are left out.
        push(wheel(*host, 0));
        push(wheel(*host, 3, false, SDL_TOUCH_MOUSEID));
        // In the middle of a mouse drag the wheel still only scrolls.
        push(mouseButton(*host, SDL_MOUSEBUTTONDOWN, 5, 3));
        push(wheel(*host, -1));
        push(mouseButton(*host, SDL_MOUSEBUTTONUP, 5, 3));
        settle(*host);
    });
    EXPECT_EQ(events.linesStartingWith("scroll"),
              (std::vector<std::string>{"scroll -48", "scroll 24", "scroll -24", "scroll -24"}));
    EXPECT_EQ(events.linesStartingWith("down"), std::vector<std::string>{"down 2 1"});
    EXPECT_EQ(events.linesStartingWith("up"), std::vector<std::string>{"up 2 1"});
}

TEST_F(Sdl2HostTest, ArrowKeysTiltTheDeviceAndSamplesKeepComing) {
    auto host = openHost();
    ASSERT_NE(host, nullptr);
    RecordingHostEvents events(*host);
    const std::string faceUp = "tilt 0.000 0.000 -1.000";
    const std::string rolledRight = "tilt 0.500 0.000 -0.866";
    const auto lastSample = [&] {
        const auto samples = events.linesStartingWith("tilt");
        return samples.empty() ? std::string() : samples.back();
    };
    runDriven(*host, events, [&] {
        EXPECT_TRUE(testsupport::eventually([&] { return lastSample() == faceUp; }));
        push(key(SDL_KEYDOWN, SDLK_RIGHT));
        EXPECT_TRUE(testsupport::eventually([&] { return lastSample() == rolledRight; }));
        push(key(SDL_KEYUP, SDLK_RIGHT));
        EXPECT_TRUE(testsupport::eventually([&] { return lastSample() == faceUp; }));
    });
    EXPECT_TRUE(events.linesStartingWith("key").empty()) << "arrows tilt; they are no keys in this mode";
    // Whatever the pace of the samples, none goes past thirty degrees.
    for (const std::string& sample : events.linesStartingWith("tilt")) {
        EXPECT_LE(std::stod(sample.substr(5)), 0.5) << sample;
    }
}

TEST_F(Sdl2HostTest, HighLevelScreenGetsKeysAndTypedTextWhateverTheKeyMode) {
    auto host = openHost();
    ASSERT_NE(host, nullptr);
    RecordingHostEvents events(*host);
    events.screenShown.store(true);
    const auto text = [](const char* typed) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::strncpy(event.text.text, typed, sizeof(event.text.text) - 1);
        return event;
    };
    runDriven(*host, events, [&] {
        push(key(SDL_KEYDOWN, SDLK_UP));
        push(key(SDL_KEYUP, SDLK_UP));
        push(key(SDL_KEYDOWN, SDLK_F3));
        push(key(SDL_KEYUP, SDLK_F3));
        // A letter: its key sends nothing, its text a press and a release.
        push(key(SDL_KEYDOWN, SDLK_q));
        push(text("q"));
        // The desktop's repeat of the held letter types again; neither is sent.
        push(key(SDL_KEYDOWN, SDLK_q, KMOD_NONE, true));
        push(text("q"));
        push(key(SDL_KEYUP, SDLK_q));
        // A keypad digit is the phone's number key; the digit it also types is dropped.
        push(key(SDL_KEYDOWN, SDLK_KP_5));
        push(text("5"));
        push(key(SDL_KEYUP, SDLK_KP_5));
        push(text("\xC2\xA3"));
        push(text("\xC3\xA9"));
        settle(*host);
    });
    EXPECT_EQ(events.linesStartingWith("key"),
              (std::vector<std::string>{"key-press -1", "key-release -1", "key-press 35", "key-release 35",
                                        "key-press 1016", "key-release 1016", "key-press 53",
                                        "key-release 53", "key-press 2032", "key-release 2032"}));
    for (const std::string& sample : events.linesStartingWith("tilt"))
        EXPECT_EQ(sample, "tilt 0.000 0.000 -1.000") << "arrows are keys on a high-level screen";
}

TEST_F(Sdl2HostTest, MidpKeysModeSendsThePhonesKeyCodes) {
    auto host = openHost(true);
    ASSERT_NE(host, nullptr);
    RecordingHostEvents events(*host);
    struct Press {
        SDL_Keycode key;
        Uint16 modifiers;
        int code;
    };
    const Press presses[] = {
        {SDLK_UP, KMOD_NONE, -1},    {SDLK_DOWN, KMOD_NONE, -2},   {SDLK_LEFT, KMOD_NONE, -3},
        {SDLK_RIGHT, KMOD_NONE, -4}, {SDLK_RETURN, KMOD_NONE, -5}, {SDLK_F1, KMOD_NONE, -6},
        {SDLK_F2, KMOD_NONE, -7},    {SDLK_0, KMOD_NONE, '0'},     {SDLK_9, KMOD_NONE, '9'},
        {SDLK_KP_5, KMOD_NONE, '5'}, {SDLK_3, KMOD_LSHIFT, '#'},   {SDLK_KP_MULTIPLY, KMOD_NONE, '*'},
        {SDLK_8, KMOD_RSHIFT, '*'},
    };
    std::vector<std::string> expected;
    runDriven(*host, events, [&] {
        for (const Press& press : presses) {
            push(key(SDL_KEYDOWN, press.key, press.modifiers));
            // Held down, the keyboard repeats; the phone's key does not.
            push(key(SDL_KEYDOWN, press.key, press.modifiers, true));
            // The shift is let go first: the release still names the key that was pressed.
            push(key(SDL_KEYUP, press.key, KMOD_NONE));
            expected.push_back("key-press " + std::to_string(press.code));
            expected.push_back("key-release " + std::to_string(press.code));
        }
        push(key(SDL_KEYDOWN, SDLK_a));
        push(key(SDL_KEYUP, SDLK_a));
        settle(*host);
    });
    EXPECT_EQ(events.linesStartingWith("key"), expected);
    for (const std::string& sample : events.linesStartingWith("tilt")) {
        EXPECT_EQ(sample, "tilt 0.000 0.000 -1.000") << "arrows are keys in this mode";
    }
}

TEST_F(Sdl2HostTest, MinimisingPausesOnceAndRestoringResumes) {
    auto host = openHost();
    ASSERT_NE(host, nullptr);
    RecordingHostEvents events(*host);
    runDriven(*host, events, [&] {
        push(windowEvent(*host, SDL_WINDOWEVENT_RESTORED));
        push(windowEvent(*host, SDL_WINDOWEVENT_MINIMIZED));
        push(windowEvent(*host, SDL_WINDOWEVENT_MINIMIZED));
        push(windowEvent(*host, SDL_WINDOWEVENT_RESTORED));
        push(windowEvent(*host, SDL_WINDOWEVENT_RESTORED));
        settle(*host);
    });
    EXPECT_EQ(events.linesStartingWith("paused"), std::vector<std::string>{"paused"});
    EXPECT_EQ(events.linesStartingWith("resumed"), std::vector<std::string>{"resumed"});
}

TEST_F(Sdl2HostTest, ClosingTheWindowTerminatesAndTasksRunUntilTheShellQuits) {
    auto host = openHost();
    ASSERT_NE(host, nullptr);
    RecordingHostEvents events(*host, false);
    int status = -1;
    std::thread driving([&] {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        push(quit);
        push(quit);
        EXPECT_TRUE(
            testsupport::eventually([&] { return !events.linesStartingWith("terminating").empty(); }));
        // No input after the close; the tear-down still reaches the main thread.
        push(mouseButton(*host, SDL_MOUSEBUTTONDOWN, 1, 1));
        bool ran = false;
        host->runOnMain([&] { ran = true; }, true);
        EXPECT_TRUE(ran);
        host->quit(5);
    });
    status = host->run(events);
    driving.join();
    EXPECT_EQ(status, 5);
    EXPECT_EQ(events.linesStartingWith("terminating").size(), 1u);
    EXPECT_TRUE(events.linesStartingWith("down").empty());
}

// The window and its notices leave the screen at the close itself, not at the end of a tear-down that
// may be held up (here the shell never quits until the test says so).
TEST_F(Sdl2HostTest, ClosingTheWindowHidesItAndItsNoticesAtOnce) {
    testsupport::TemporaryDirectory directory;
    const std::string pids = (directory.path() / "pids").string();
    const std::string program = (directory.path() / "box").string();
    {
        std::ofstream box(program);
        box << "#!/bin/sh\necho $$ >>" << pids << "\nexec sleep 3600\n";
    }
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    platform::MessageBoxProcess::setProgramForTests(program);
    auto host = openHost();
    ASSERT_NE(host, nullptr);
    RecordingHostEvents events(*host, false);
    const auto hidden = [&] {
        bool isHidden = false;
        host->runOnMain(
            [&] {
                isHidden =
                    (SDL_GetWindowFlags(SDL_GetWindowFromID(host->windowId())) & SDL_WINDOW_HIDDEN) != 0;
            },
            true);
        return isHidden;
    };
    std::thread driving([&] {
        const std::vector<uint32_t> frame(8 * 6, pixelWord(0, 0, 200, 255));
        host->presentFrame(frame.data(), 8, 6, 8);
        ASSERT_TRUE(testsupport::eventually([&] { return !hidden(); }));
        host->showNotice("Your saved progress was changed outside Quill.");
        ASSERT_TRUE(testsupport::eventually([&] { return readLines(pids).size() == 1; }));
        EXPECT_FALSE(hidden());
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        push(quit);
        EXPECT_TRUE(
            testsupport::eventually([&] { return !events.linesStartingWith("terminating").empty(); }));
        EXPECT_TRUE(hidden());
        const int box = std::stoi(readLines(pids).at(0));
        EXPECT_NE(kill(box, 0), 0) << "the notice " << box << " is still up after the close";
        host->quit(0);
    });
    EXPECT_EQ(host->run(events), 0);
    driving.join();
    platform::MessageBoxProcess::setProgramForTests("/proc/self/exe");
    for (const std::string& pid : readLines(pids)) kill(std::stoi(pid), SIGKILL);
}

// The program's signal thread asks for the end through terminate(), from the window's open on: asked
// before the loop runs, while it starts, or twice while it runs, the application is told once, after its
// launch, and the loop ends as at a close of the window.
TEST_F(Sdl2HostTest, TerminateEndsTheProgramOnceHoweverEarlyItComes) {
    testsupport::Watchdog watchdog;
    enum class When { BeforeTheLoop, AsItStarts, TwiceWhileItRuns };
    for (const When when : {When::BeforeTheLoop, When::AsItStarts, When::TwiceWhileItRuns}) {
        SCOPED_TRACE(static_cast<int>(when));
        auto host = openHost();
        ASSERT_NE(host, nullptr);
        RecordingHostEvents events(*host);
        if (when == When::BeforeTheLoop) host->terminate();
        std::thread signalling([&] {
            if (when == When::AsItStarts) host->terminate();
            if (when == When::TwiceWhileItRuns) {
                EXPECT_TRUE(testsupport::eventually([&] { return !events.log().empty(); }));
                host->terminate();
                host->terminate();
            }
            // Never told, the loop is ended with 99: the test fails rather than hangs.
            if (!testsupport::eventually([&] { return !events.linesStartingWith("terminating").empty(); }))
                host->quit(99);
        });
        EXPECT_EQ(host->run(events), 0);
        signalling.join();
        // The device's first tilt sample may come before.
        const std::vector<std::string> log = events.log();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), "launched");
        EXPECT_EQ(events.linesStartingWith("terminating").size(), 1u);
    }
}

TEST_F(Sdl2HostTest, WindowIsThePixelsTimesTheZoomShrunkOnlyToFitTheDesktop) {
    // The dummy driver's desktop is 1024 x 768.
    struct Case {
        int widthPoints, heightPoints, scale, zoom;
        int width, height;
        bool shrunk;
    };
    for (const Case& c : {Case{160, 120, 1, 1, 160, 120, false}, Case{160, 120, 2, 1, 320, 240, false},
                          Case{160, 120, 1, 3, 480, 360, false}, Case{160, 120, 2, 3, 960, 720, false},
                          Case{160, 120, 2, 4, 960, 720, true}, Case{320, 480, 2, 1, 320, 480, true}}) {
        SCOPED_TRACE(std::to_string(c.widthPoints) + "x" + std::to_string(c.heightPoints) +
                     " points, scale " + std::to_string(c.scale) + ", zoom " + std::to_string(c.zoom));
        Sdl2HostOptions options;
        options.screen.widthPoints = c.widthPoints;
        options.screen.heightPoints = c.heightPoints;
        options.screen.scale = c.scale;
        options.zoom = c.zoom;
        std::string error;
        testing::internal::CaptureStderr();
        auto host = Sdl2Host::open(options, error);
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_NE(host, nullptr) << error;
        int width = 0, height = 0;
        SDL_GetWindowSize(SDL_GetWindowFromID(host->windowId()), &width, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        if (c.shrunk) {
            const std::string line = "quill: the desktop (1024 x 768) is too small for a " +
                                     std::to_string(c.widthPoints * c.scale * c.zoom) + " x " +
                                     std::to_string(c.heightPoints * c.scale * c.zoom) +
                                     " window; it opens at " + std::to_string(c.width) + " x " +
                                     std::to_string(c.height) + "\n";
            EXPECT_EQ(said, line);
        } else {
            EXPECT_EQ(said, "");
        }
    }
}

TEST_F(Sdl2HostTest, InvisibleDriversOpenOnlyWhenAskedForByName) {
    testsupport::ScopedVariable noX("DISPLAY", nullptr);
    testsupport::ScopedVariable noWayland("WAYLAND_DISPLAY", nullptr);
    Sdl2HostOptions options;
    options.screen.widthPoints = 32;
    options.screen.heightPoints = 48;
    {
        testsupport::ScopedVariable driver("SDL_VIDEODRIVER", "dummy");
        std::string error;
        EXPECT_NE(Sdl2Host::open(options, error), nullptr) << error;
    }
    // Left to choose, SDL finds no display and falls back on a driver that shows nothing.
    testsupport::ScopedVariable driver("SDL_VIDEODRIVER", nullptr);
    std::string error;
    EXPECT_EQ(Sdl2Host::open(options, error), nullptr);
    EXPECT_NE(error.find("no display available"), std::string::npos) << error;
    EXPECT_NE(error.find("--headless"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

TEST_F(Sdl2HostTest, NoDisplayIsOneLineThatSuggestsHeadless) {
    testsupport::ScopedVariable noDriver("SDL_VIDEODRIVER", "no-such-driver");
    Sdl2HostOptions options;
    options.screen.widthPoints = 320;
    options.screen.heightPoints = 480;
    std::string error;
    EXPECT_EQ(Sdl2Host::open(options, error), nullptr);
    EXPECT_NE(error.find("no display available"), std::string::npos) << error;
    EXPECT_NE(error.find("--headless"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

}  // namespace
