// The window's loop on a private X server (Xvfb), at 640 x 960: a click's way to the picture it brings
// (the click sent through the server, the frame painted on another thread as the application paints,
// handed over and presented), beside a bare Xlib window that only takes the same click; and the loop's cost
// at rest, beside a process that only sleeps. The window's way up, at 320 x 480 and 640 x 960: from the
// host's opening to its window mapped with its first picture in its background, the picture's own pixels
// sent, beside the same window mapped with no picture and a bare Xlib window mapped; and at 640 x 960 a
// window zoomed twice, whose picture the library draws first, sent from the renderer's surface and read
// back. Without Xvfb the rows say so and measure nothing.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/IdleCpu.h"
#include "platform/host/Sdl2Host.h"

// After the benchmark library, whose names Xlib's macros would replace.
#include <X11/Xlib.h>

extern char** environ;

struct SDL_Surface;
struct SDL_Window;

namespace {

// How the host's first picture goes to its window's background before the map: its own pixels (a window
// that shows them one for one), drawn by the library and sent from the surface the renderer draws into (a
// window zoomed twice), the same read back into memory of its own first (as it did before, when it is not
// given the surface), or not at all (its look at the window refused, so that it maps the window at once
// with no picture in it, as it did before it gave the window one).
enum class Way { surface, readBack, none, own };
std::atomic<Way> pictureWay{Way::surface};

bool askedBySdl(void* returnAddress) {
    Dl_info caller{};
    return dladdr(returnAddress, &caller) != 0 && caller.dli_fname != nullptr &&
           std::strstr(caller.dli_fname, "libSDL2") != nullptr;
}

}  // namespace

// Found before the libraries' own by the host, which asks these; SDL is told the truth.
extern "C" SDL_Surface* SDL_GetWindowSurface(SDL_Window* window) {
    static const auto real =
        reinterpret_cast<SDL_Surface* (*)(SDL_Window*)>(dlsym(RTLD_NEXT, "SDL_GetWindowSurface"));
    if (real == nullptr || pictureWay == Way::readBack) return nullptr;
    return real(window);
}

extern "C" Status XGetWindowAttributes(Display* display, ::Window window, XWindowAttributes* attributes) {
    static const auto real = reinterpret_cast<Status (*)(Display*, ::Window, XWindowAttributes*)>(
        dlsym(RTLD_NEXT, "XGetWindowAttributes"));
    if (real == nullptr || (pictureWay == Way::none && window != DefaultRootWindow(display) &&
                            !askedBySdl(__builtin_return_address(0))))
        return 0;
    return real(display, window, attributes);
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 640;
constexpr int kHeight = 960;

// One Xvfb for the whole run, ended with the process.
class PrivateDisplay {
public:
    PrivateDisplay() {
        std::random_device seed;
        std::uniform_int_distribution<int> numbers(40000, 49999);
        for (int attempt = 0; attempt < 20 && m_pid == 0; ++attempt) {
            const std::string number = std::to_string(numbers(seed));
            if (access(("/tmp/.X" + number + "-lock").c_str(), F_OK) == 0) continue;
            int ready[2];
            if (pipe(ready) != 0) return;
            const std::string fd = std::to_string(ready[1]);
            const std::string name = ":" + number;
            const char* argv[] = {"Xvfb",     name.c_str(), "-displayfd", fd.c_str(),     "-nolisten", "tcp",
                                  "-noreset", "-screen",    "0",          "1280x1024x24", nullptr};
            pid_t pid = 0;
            if (posix_spawnp(&pid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid = 0;
            close(ready[1]);
            std::string said;
            pollfd readable{ready[0], POLLIN, 0};
            char c = 0;
            while (pid != 0 && said.find('\n') == std::string::npos && poll(&readable, 1, 30000) == 1 &&
                   read(ready[0], &c, 1) == 1)
                said += c;
            close(ready[0]);
            if (said.find('\n') != std::string::npos) {
                m_pid = pid;
                m_name = name;
                setenv("DISPLAY", m_name.c_str(), 1);
                setenv("SDL_VIDEODRIVER", "x11", 1);
            } else if (pid != 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
    }
    ~PrivateDisplay() {
        if (m_pid == 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    bool up() const { return m_pid != 0; }
    const std::string& name() const { return m_name; }

private:
    pid_t m_pid = 0;
    std::string m_name;
};

PrivateDisplay& privateDisplay() {
    static PrivateDisplay display;
    return display;
}

bool skippedWithoutDisplay(benchmark::State& state) {
    if (privateDisplay().up()) return false;
    for (auto _ : state) {
    }
    state.SetLabel("skipped: needs Xvfb");
    return true;
}

// A click at (x, y) of window, sent through the server as the pointer's own: a move there, a press and a
// release.
void sendClick(Display* display, ::Window window, int x, int y) {
    XEvent event{};
    event.xmotion.type = MotionNotify;
    event.xmotion.display = display;
    event.xmotion.window = window;
    event.xmotion.root = DefaultRootWindow(display);
    event.xmotion.x = x;
    event.xmotion.y = y;
    event.xmotion.same_screen = True;
    XSendEvent(display, window, True, PointerMotionMask, &event);
    for (const int type : {ButtonPress, ButtonRelease}) {
        XEvent button{};
        button.xbutton.type = type;
        button.xbutton.display = display;
        button.xbutton.window = window;
        button.xbutton.root = DefaultRootWindow(display);
        button.xbutton.x = x;
        button.xbutton.y = y;
        button.xbutton.button = Button1;
        button.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        button.xbutton.same_screen = True;
        XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &button);
    }
    XFlush(display);
}

void fill(std::vector<uint32_t>& pixels, uint32_t round) {
    const uint32_t colour = 0xFF000000u | (round * 0x3F1D07u & 0xFFFFFFu);
    std::fill(pixels.begin(), pixels.end(), colour);
}

// The baseline: a bare Xlib window of the same size takes the same click through the server, the least
// any window's answer to a click waits for.
void BareWindowClickRoundTrip(benchmark::State& state) {
    if (skippedWithoutDisplay(state)) return;
    Display* display = XOpenDisplay(privateDisplay().name().c_str());
    const ::Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0, 0, 0);
    XSelectInput(display, window,
                 StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask);
    XMapRaised(display, window);
    for (XEvent event{}; event.type != MapNotify;) XNextEvent(display, &event);
    for (auto _ : state) {
        sendClick(display, window, 320, 400);
        for (XEvent event{}; event.type != ButtonRelease;) XNextEvent(display, &event);
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

// The application's side: a touch asks a painting thread for a new frame, which it hands over as the
// application's threads do.
class PaintOnTouch : public platform::HostEvents {
public:
    PaintOnTouch(platform::Sdl2Host& host, int width, int height)
        : m_host(host), m_width(width), m_height(height), m_painter([this] { paint(); }) {}
    ~PaintOnTouch() override {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_ending = true;
        }
        m_asked.notify_one();
        m_painter.join();
    }
    void launched() override {}
    void touchDown(int, int) override {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            ++m_touches;
        }
        m_asked.notify_one();
    }
    void touchDragged(int, int) override {}
    void touchUp(int, int) override {}
    void keyPressed(int) override {}
    void keyReleased(int) override {}
    void accelerated(double, double, double) override {}
    void sizeChanged(int, int) override {}
    void paused() override {}
    void resumed() override {}
    void terminating() override { m_host.quit(0); }

private:
    void paint() {
        std::vector<uint32_t> pixels(static_cast<size_t>(m_width) * m_height);
        uint32_t painted = 0;
        fill(pixels, painted);
        m_host.presentFrame(pixels.data(), m_width, m_height, m_width);
        for (;;) {
            std::unique_lock<std::mutex> guard(m_lock);
            m_asked.wait(guard, [&] { return m_ending || m_touches != painted; });
            if (m_ending) return;
            painted = m_touches;
            guard.unlock();
            fill(pixels, painted + 1);
            m_host.presentFrame(pixels.data(), m_width, m_height, m_width);
        }
    }

    platform::Sdl2Host& m_host;
    const int m_width;
    const int m_height;
    std::mutex m_lock;  // guards the two below
    uint32_t m_touches = 0;
    bool m_ending = false;
    std::condition_variable m_asked;
    std::thread m_painter;
};

// The game's window on its own thread (the one that opens it runs its loop), with a frame up: 320 x 480
// points, scale window pixels to each.
class WindowOnItsThread {
public:
    explicit WindowOnItsThread(int scale = kWidth / 320, int zoom = 1) {
        m_thread = std::thread([this, scale, zoom] {
            platform::Sdl2HostOptions options;
            options.screen.widthPoints = 320;
            options.screen.heightPoints = 480;
            options.screen.scale = scale;
            options.zoom = zoom;
            options.title = "Quill bench";
            std::string error;
            auto host = platform::Sdl2Host::open(options, error);
            if (host == nullptr) {
                opened(nullptr);
                return;
            }
            {
                PaintOnTouch events(*host, 320 * scale, 480 * scale);
                opened(host.get());
                host->run(events);
            }
            host.reset();
        });
        std::unique_lock<std::mutex> guard(m_lock);
        m_opened.wait(guard, [&] { return m_done; });
    }
    ~WindowOnItsThread() {
        if (m_host != nullptr) m_host->quit(0);
        m_thread.join();
    }
    platform::Sdl2Host* host() const { return m_host; }

private:
    void opened(platform::Sdl2Host* host) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_host = host;
        m_done = true;
        m_opened.notify_one();
    }
    std::mutex m_lock;  // guards the two below
    platform::Sdl2Host* m_host = nullptr;
    bool m_done = false;
    std::condition_variable m_opened;
    std::thread m_thread;
};

// The game's window among the root's children, by its title.
::Window findWindow(Display* display, const char* title) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    ::Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            if (std::strcmp(name, title) == 0) found = children[i];
            XFree(name);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

template <class Condition>
bool waitFor(Condition condition) {
    const auto giveUp = Clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (Clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

void WindowClickToPicture(benchmark::State& state) {
    if (skippedWithoutDisplay(state)) return;
    WindowOnItsThread window;
    platform::Sdl2Host* host = window.host();
    Display* display = XOpenDisplay(privateDisplay().name().c_str());
    ::Window target = 0;
    if (host == nullptr || display == nullptr ||
        !waitFor([&] { return (target = findWindow(display, "Quill bench")) != 0; }) ||
        !waitFor([&] { return host->handOver().presents > 0; })) {
        state.SkipWithError("the window did not come up");
        if (display != nullptr) XCloseDisplay(display);
        return;
    }
    for (auto _ : state) {
        const uint64_t presented = host->handOver().presents;
        sendClick(display, target, 320, 400);
        if (!waitFor([&] { return host->handOver().presents > presented; })) {
            state.SkipWithError("a click brought no picture");
            break;
        }
    }
    XCloseDisplay(display);
}

// CPU in percent of one core across idle(), and the loop's turns per second meanwhile.
template <class Idle>
void measureIdle(benchmark::State& state, platform::Sdl2Host* host, Idle idle) {
    for (auto _ : state) {
        const double cpuBefore = benchsupport::processCpuSeconds();
        const uint64_t turnsBefore = host != nullptr ? host->loopTurns().turns : 0;
        const auto wallBefore = Clock::now();
        idle();
        const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
        const double cpu = benchsupport::processCpuSeconds() - cpuBefore;
        state.SetIterationTime(wall);
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        if (host != nullptr)
            state.counters["turns_per_s"] = static_cast<double>(host->loopTurns().turns - turnsBefore) / wall;
    }
}

void SleepingProcess(benchmark::State& state) {
    measureIdle(state, nullptr, [] { std::this_thread::sleep_for(benchsupport::idleWindow()); });
}

// The window up with its picture, nothing happening: the loop at rest.
void IdleWindow(benchmark::State& state) {
    if (skippedWithoutDisplay(state)) return;
    WindowOnItsThread window;
    platform::Sdl2Host* host = window.host();
    if (host == nullptr || !waitFor([&] { return host->handOver().presents > 0; })) {
        state.SkipWithError("the window did not come up");
        return;
    }
    measureIdle(state, host, [] { std::this_thread::sleep_for(benchsupport::idleWindow()); });
}

// Waits for the map of a top-level window on the connection that watches the root's children; the window
// mapped, or 0 when none came in 30 s.
::Window waitForMap(Display* display) {
    const auto giveUp = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < giveUp) {
        while (XPending(display) > 0) {
            XEvent event{};
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect) return event.xmap.window;
        }
        pollfd readable{ConnectionNumber(display), POLLIN, 0};
        poll(&readable, 1, 100);
    }
    return 0;
}

// The host opened on its thread until its window is mapped, which the server does with the background
// the host gave it: its first picture. A window the library draws is zoomed twice at half the scale: the
// same size on the screen.
void FirstPictureMapped(benchmark::State& state) {
    if (skippedWithoutDisplay(state)) return;
    const int scale = static_cast<int>(state.range(0));
    const auto way = static_cast<Way>(state.range(1));
    Display* watch = XOpenDisplay(privateDisplay().name().c_str());
    if (watch == nullptr) {
        state.SkipWithError("no connection to the display");
        return;
    }
    XSelectInput(watch, DefaultRootWindow(watch), SubstructureNotifyMask);
    XSync(watch, False);
    pictureWay = way;
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool drawn = way == Way::surface || way == Way::readBack;
        WindowOnItsThread window(drawn ? scale / 2 : scale, drawn ? 2 : 1);
        const ::Window mapped = window.host() != nullptr ? waitForMap(watch) : 0;
        const auto end = Clock::now();
        if (mapped == 0) {
            state.SkipWithError("the window did not come up");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    pictureWay = Way::surface;
    state.SetLabel(std::to_string(320 * scale) + "x" + std::to_string(480 * scale) +
                   (way == Way::own        ? " picture's own pixels"
                    : way == Way::surface  ? " zoomed, picture from the surface"
                    : way == Way::readBack ? " zoomed, picture read back"
                                           : " no picture"));
    XCloseDisplay(watch);
}

// The baseline: a bare Xlib window of the same size, from its connection's opening until it is mapped.
void BareWindowMapped(benchmark::State& state) {
    if (skippedWithoutDisplay(state)) return;
    const int scale = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const auto start = Clock::now();
        Display* display = XOpenDisplay(privateDisplay().name().c_str());
        if (display == nullptr) {
            state.SkipWithError("no connection to the display");
            break;
        }
        const ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 320u * scale,
                                                    480u * scale, 0, 0, 0);
        XSelectInput(display, window, StructureNotifyMask);
        XMapRaised(display, window);
        for (XEvent event{}; event.type != MapNotify;) XNextEvent(display, &event);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    state.SetLabel(std::to_string(320 * scale) + "x" + std::to_string(480 * scale));
}

}  // namespace

BENCHMARK(BareWindowClickRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WindowClickToPicture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SleepingProcess)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(IdleWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BareWindowMapped)->Arg(1)->Arg(2)->Iterations(17)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FirstPictureMapped)
    ->ArgsProduct({{1, 2}, {static_cast<int64_t>(Way::none), static_cast<int64_t>(Way::own)}})
    ->Args({2, static_cast<int64_t>(Way::readBack)})
    ->Args({2, static_cast<int64_t>(Way::surface)})
    ->ArgNames({"scale", "way"})
    ->Iterations(17)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
