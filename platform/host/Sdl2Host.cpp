#include "platform/host/Sdl2Host.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "platform/device/DesktopKeys.h"
#include "platform/device/KeyboardTilt.h"
#include "platform/host/DisplayProbe.h"
#include "platform/host/EndBackstop.h"
#include "platform/host/LaunchImage.h"
#include "platform/host/MessageBoxProcess.h"
#include "platform/host/WindowSizing.h"

namespace platform {
namespace {

constexpr Uint32 kSampleIntervalMs = 20;
// How long the loop sleeps with the device at rest (level, no arrow held, the level sample sent): only
// a wake event lost to a full queue waits this long.
constexpr int kRestWaitMs = 250;
constexpr int kInvisibleRestWaitMs = 50;
// How long a display whose connection was lost is given to answer a new one: a server that has gone
// refuses at once, so only one that stopped without going takes this long; one that goes on answers
// within it however loaded the machine.
constexpr int kDisplayProbeLimitMs = 10000;
// What the process is given past the one limit to end by itself before the host ends it: a small part
// of the 3 s past the limit the program promises, the rest being for its line and for the kernel's end of
// the process, which takes up to 1.6 s at five times the cores in load.
constexpr long long kEndGraceMs = 250;
// How long the loop on X11 sleeps at most when it has no descriptor of its own to be woken through.
constexpr int kUnrungWaitMs = 10;
// Points one notch of the mouse wheel moves the content: a short drag.
constexpr int kWheelNotchPoints = 24;
// What is kept of the one limit from the first end when the end's boxes stop being waited for: the
// program's own exit, with its buffers freed, fits in it however loaded the machine.
constexpr long long kEndNoticeMarginMs = 1500;
// What a window with no picture yet shows behind a failure's box: plainly not a screen gone black.
constexpr Uint8 kPlainBackground[3] = {0x3C, 0x46, 0x55};

// Pixel words hold the bytes R, G, B, A in memory; the texture reads the same bytes and ignores the
// fourth, so frames are shown opaque whatever their alpha.
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
constexpr Uint32 kFrameFormat = SDL_PIXELFORMAT_RGBX8888;
#else
constexpr Uint32 kFrameFormat = SDL_PIXELFORMAT_XBGR8888;
#endif
// The frame's format with red and blue the other way round: the usual X visual's.
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
constexpr Uint32 kSwappedFrameFormat = SDL_PIXELFORMAT_BGRX8888;
#else
constexpr Uint32 kSwappedFrameFormat = SDL_PIXELFORMAT_RGB888;
#endif

// Red and blue change places in each pixel word, the rest stays: done twice, the words are as they were.
void swapRedAndBlue(uint32_t* words, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t word = words[i];
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
        words[i] = (word & 0x00FF00FFu) | (word >> 16 & 0xFF00u) | (word & 0xFF00u) << 16;
#else
        words[i] = (word & 0xFF00FF00u) | (word >> 16 & 0xFFu) | (word & 0xFFu) << 16;
#endif
    }
}

bool tiltKeyOf(SDL_Keycode key, KeyboardTilt::Key& tiltKey) {
    switch (key) {
        case SDLK_LEFT:
            tiltKey = KeyboardTilt::Key::Left;
            return true;
        case SDLK_RIGHT:
            tiltKey = KeyboardTilt::Key::Right;
            return true;
        case SDLK_UP:
            tiltKey = KeyboardTilt::Key::Up;
            return true;
        case SDLK_DOWN:
            tiltKey = KeyboardTilt::Key::Down;
            return true;
        default:
            return false;
    }
}

// The drivers SDL falls back on when there is no display: they open windows nobody sees.
bool isInvisibleVideoDriver(const std::string& driver) {
    return SDL_strcasecmp(driver.c_str(), "offscreen") == 0 || SDL_strcasecmp(driver.c_str(), "dummy") == 0;
}

// Whether SDL_VIDEODRIVER (a name, or a comma-separated list of them) names the driver.
bool videoDriverAskedFor(const std::string& driver) {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked == nullptr) return false;
    const std::string names = asked;
    size_t start = 0;
    while (start <= names.size()) {
        const size_t comma = std::min(names.find(',', start), names.size());
        if (SDL_strcasecmp(names.substr(start, comma - start).c_str(), driver.c_str()) == 0) return true;
        start = comma + 1;
    }
    return false;
}

// The host whose window is on an X display: Xlib's handler for a lost connection cannot return (Xlib
// ends the process when it does), and has no argument to find the host by.
std::atomic<Sdl2Host*> xDisplayHost{nullptr};

// Says how the display's connection ended, in one line, and whether it was only cut: a server that cut
// only this program's connection (another program ended it, as xkill does) still answers a new one; one
// that went away does not.
bool sayDisplayLoss(const char* displayName) {
    const bool cut = displayName != nullptr && DisplayProbe::answers(displayName, kDisplayProbeLimitMs);
    if (cut)
        std::fprintf(stderr,
                     "quill: another program ended the game's connection to the display; the program "
                     "ends\n");
    else
        std::fprintf(stderr, "quill: the display went away; the program ends\n");
    return cut;
}

// Once the host has gone, the status the program ends with (-1 before), and whether another program
// destroyed its window (said already): a loss met at the window's release keeps that end.
std::atomic<int> statusAfterHost{-1};
std::atomic<bool> windowGoneAfterHost{false};

int onXDisplayLost(Display* display) {
    if (Sdl2Host* host = xDisplayHost.load()) host->endAfterDisplayLost();
    int status = statusAfterHost.load();
    if (status < 0) {
        // Met before the host exists (SDL setting up): the status is said too.
        std::fprintf(stderr, "quill: the display went away; the program ends\n");
        status = Sdl2Host::kExitDisplayLost;
    } else if (!windowGoneAfterHost.load() && !sayDisplayLoss(DisplayString(display)) && status == 0) {
        status = Sdl2Host::kExitDisplayLost;
    }
    std::fflush(nullptr);
    std::_Exit(status);
}

// Xlib's own handler for a failed request ends the process with exit(), under the application's
// running threads.
int onXRequestFailed(Display*, XErrorEvent* error) {
    if (Sdl2Host* host = xDisplayHost.load()) {
        host->xRequestFailed(error->error_code == BadWindow || error->error_code == BadDrawable,
                             error->resourceid, error->error_code, error->serial);
    }
    return 0;
}

}  // namespace

struct Sdl2Host::Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    KeyboardTilt tilt;
    Uint32 nextSampleAt = 0;
    // The last sample sent was level with no arrow held: a device at rest sends nothing more until an
    // arrow moves it (a settled screen is then left entirely asleep).
    bool restSampleSent = false;
    // The code each held key was pressed with, by scancode, so that its release sends the same code
    // whatever the modifiers are by then.
    std::map<SDL_Scancode, int> heldKeys;
    // The next text event repeats a key already sent (a keypad key) or comes from a desktop repeat.
    bool dropNextText = false;
    bool mousePressed = false;
    bool fingerPressed = false;
    SDL_FingerID finger = 0;
    // The display went away under the window, or another program destroyed it: nothing of SDL's video
    // may be called any more (its quit would meet the window's errors after it has given Xlib back its
    // own handler, which ends the process).
    bool lostDisplay = false;
    // The window's X display, when the driver is X11: only the main thread uses it.
    Display* xDisplay = nullptr;
    // The window's background holds its first picture, which the server paints when the window first
    // comes on the screen; given up once it has.
    bool pictureBackground = false;
    // What the texture holds, pixel for pixel (textureWidth x textureHeight words, perhaps more storage).
    std::vector<uint32_t> shown;
    // A pixmap of the window's size made while the application draws its first frame, so that the server
    // has taken its memory by then (megabytes never touched before, which delayed the map): the first
    // picture goes into it. 0 once used or given up.
    Pixmap warmPixmap = 0;
    int warmWidth = 0;
    int warmHeight = 0;

    ~Window() {
        if (lostDisplay) return;
        if (texture != nullptr) SDL_DestroyTexture(texture);
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (window != nullptr) SDL_DestroyWindow(window);
        // A window another program destroyed as the program ended fails the destroy above: its error is
        // taken now, by the program's handler, not at the library's quit under Xlib's own, which exits.
        if (xDisplay != nullptr) XSync(xDisplay, False);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
};

Sdl2Host::Sdl2Host(const Sdl2HostOptions& options)
    : m_options(options),
      m_tasks([this] { wake(); }),
      m_urlOpener(options.urlOpener),
      m_mainThread(std::this_thread::get_id()) {}

std::unique_ptr<Sdl2Host> Sdl2Host::open(const Sdl2HostOptions& options, std::string& error) {
    const HostScreen& screen = options.screen;
    if (screen.widthPoints <= 0 || screen.heightPoints <= 0 || screen.scale < 1 || options.zoom < 1) {
        error = "the screen needs a positive size, scale and zoom";
        return nullptr;
    }
    // The display can go, or the window be destroyed, while SDL is still setting up: Xlib's own
    // handlers would end the program with exit status 1 and their own words. Ours end it with the
    // display's status and line (a failed request before the host exists is left to the window's
    // later requests, which fail as well).
    XSetIOErrorHandler(&onXDisplayLost);
    XSetErrorHandler(&onXRequestFailed);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display available (") + SDL_GetError() +
                "); run with --headless to go without a window";
        return nullptr;
    }
    // Without a display SDL settles for a driver that shows nothing, and the program would run
    // unseen; such a driver is used only when asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
    if (isInvisibleVideoDriver(driver) && !videoDriverAskedFor(driver)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        error = "no display available (SDL found only its " + driver +
                " driver); run with --headless to go without a window";
        return nullptr;
    }
    if (options.endLimitMs > 0) EndBackstop::start(options.endLimitMs, kEndGraceMs);
    SDL_Rect desktop{};
    if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) desktop = SDL_Rect{};
    const WindowSizing size = chooseWindowSize(screen.widthPoints, screen.heightPoints,
                                               screen.scale * options.zoom, desktop.w, desktop.h);
    if (size.shrunk) {
        std::fprintf(stderr,
                     "quill: the desktop (%d x %d) is too small for a %d x %d window; it opens at %d x %d\n",
                     desktop.w, desktop.h, screen.widthPoints * screen.scale * options.zoom,
                     screen.heightPoints * screen.scale * options.zoom, size.width, size.height);
    }
    // A click on the window counts whether or not the window had the focus: the player means the
    // button under the pointer, not only to raise the window.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    const bool onX11 = SDL_strcasecmp(driver.c_str(), "x11") == 0;
    if (onX11) {
        // The window's DestroyNotify tells of another program destroying it before a request fails,
        // however soon after its creation that comes.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        // On X11 the picture is put into the window as an image: a GL driver drawing into a window
        // another program destroys mid-frame can stall for many seconds on it (the software one clears
        // a buffer of whatever size its failed look at the window left), or crash when the display goes
        // as it starts, where a put image only fails. SDL would back even its software renderer's window
        // with GL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    std::unique_ptr<Sdl2Host> host(new Sdl2Host(options));
    host->m_window = std::make_unique<Window>();
    Window& w = *host->m_window;
    // Hidden until it has a picture to show (the launch picture or the first frame): never a black window.
    w.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                size.width, size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (w.window != nullptr) {
        if (!onX11)
            w.renderer =
                SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (w.renderer == nullptr) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (w.renderer == nullptr) {
        error = std::string("no window could be opened (") + SDL_GetError() +
                "); run with --headless to go without a window";
        return nullptr;
    }
    SDL_RenderSetLogicalSize(w.renderer, screen.widthPoints, screen.heightPoints);
    // Whole window pixels per point keep the picture sharp; a window smaller than the points cannot.
    SDL_RenderSetIntegerScale(w.renderer, size.pixelsPerPoint >= 1 ? SDL_TRUE : SDL_FALSE);
    host->m_wakeEvent = SDL_RegisterEvents(1);
    host->m_invisibleDriver = isInvisibleVideoDriver(driver);
    if (onX11) {
        xDisplayHost = host.get();
        // SDL's start put its own error handler in front of ours.
        XSetErrorHandler(&onXRequestFailed);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(w.window, &info) && info.subsystem == SDL_SYSWM_X11) {
            host->m_boxParent = static_cast<unsigned long>(info.info.x11.window);
            host->m_xWindow = static_cast<unsigned long>(info.info.x11.window);
            // A thread that wakes the loop through SDL's queue sends an X event itself, and so may be the
            // one to meet a display's loss inside Xlib; this descriptor keeps the others out of it.
            // Without one the window is still the host's own on X11 (the library's show and hide wait
            // for events a destroyed window never sends), and the loop looks for work itself.
            w.xDisplay = info.info.x11.display;
            host->warmUpPicture();
            host->m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
            if (host->m_wakeFd < 0)
                std::fprintf(stderr,
                             "quill: no descriptor to wake the window's loop (%s); it looks for work every "
                             "%d ms\n",
                             std::strerror(errno), kUnrungWaitMs);
        }
    }
    if (host->m_wakeEvent == static_cast<Uint32>(-1)) {
        error = "SDL has no user events left";
        return nullptr;
    }
    return host;
}

Sdl2Host::~Sdl2Host() {
    statusAfterHost = m_quitStatus.load();
    windowGoneAfterHost = m_windowDestroyed.load();
    Sdl2Host* self = this;
    xDisplayHost.compare_exchange_strong(self, nullptr);
    if (m_windowDestroyed && m_window != nullptr) m_window->lostDisplay = true;
    m_tasks.close();
    m_tasks.discardPending();
    if (m_wakeFd >= 0) close(m_wakeFd);
}

void Sdl2Host::wake() {
    if (m_invisibleDriver || m_displayLost) {
        {
            std::lock_guard<std::mutex> guard(m_restLock);
            m_restRung = true;
        }
        m_restSignal.notify_one();
    }
    if (m_displayLost || m_wakePending.exchange(true)) return;
    if (m_window->xDisplay != nullptr) {
        if (m_wakeFd >= 0) {
            const uint64_t one = 1;
            // Only a counter at its maximum refuses, and that wakes the loop as well.
            [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof one);
        }
        return;
    }
    SDL_Event event{};
    event.type = m_wakeEvent;
    // A full queue loses this event; the loop still looks at its tasks and frames at the next tilt
    // sample, 20 ms later at most (kRestWaitMs with the device at rest).
    if (SDL_PushEvent(&event) != 1) m_wakePending = false;
}

int Sdl2Host::run(HostEvents& events) {
    if (!isMainThread() || m_running.exchange(true)) {
        std::fprintf(stderr, "quill: the window's loop runs once, on the thread that opened it\n");
        return -1;
    }
    m_events = &events;
    Window& w = *m_window;
    events.launched();
    w.nextSampleAt = SDL_GetTicks() + kSampleIntervalMs;
    while (!m_quitRequested) {
        const bool sampling = !w.restSampleSent || !w.tilt.atRest();
        const Uint32 now = SDL_GetTicks();
        int timeout = kRestWaitMs;
        if (sampling)
            timeout = SDL_TICKS_PASSED(now, w.nextSampleAt) ? 0 : static_cast<int>(w.nextSampleAt - now);
        SDL_Event event;
        ++m_loopTurns.turns;
        if (w.xDisplay != nullptr) {
            // SDL's own wait would have the waking threads send X events; the loop waits itself, once
            // what the display sent so far is handled.
            bool handled = false;
            while (SDL_PollEvent(&event) != 0) {
                handleEvent(&event);
                handled = true;
            }
            if (!handled) {
                waitForInput(timeout);
                while (SDL_PollEvent(&event) != 0) handleEvent(&event);
            }
        } else if (!sampling && m_invisibleDriver) {
            restUntilRung();
            while (SDL_PollEvent(&event) != 0) handleEvent(&event);
        } else if (SDL_WaitEventTimeout(&event, timeout) != 0) {
            handleEvent(&event);
            while (SDL_PollEvent(&event) != 0) handleEvent(&event);
        }
        if (m_xErrorPending.load() != 0) settleXError();
        if (m_windowDestroyed && !m_terminating) endForGoneWindow();
        if (!sampling) {
            // An arrow pressed at rest starts the samples at the usual pace from now.
            w.nextSampleAt = SDL_GetTicks() + kSampleIntervalMs;
        } else if (SDL_TICKS_PASSED(SDL_GetTicks(), w.nextSampleAt)) {
            deliverTilt();
            w.restSampleSent = w.tilt.atRest();
            w.nextSampleAt += kSampleIntervalMs;
            // After a long stall, go on from now rather than send the missed samples in a burst.
            if (SDL_TICKS_PASSED(SDL_GetTicks(), w.nextSampleAt))
                w.nextSampleAt = SDL_GetTicks() + kSampleIntervalMs;
        }
        m_wakePending = false;
        // Looked at after the ring is reset, so that an end asked from here on rings for the next turn.
        if (m_endAsked.exchange(false)) endAsThePlayerAsked();
        m_tasks.runPending();
        if (m_mailbox.takeLatest()) {
            const MailboxFrame frame = m_mailbox.front();
            m_frameShown = true;
            showFrame(frame.pixels, frame.width, frame.height, false);
            // The frame just taken becomes the copy of what is shown, for the next one to be compared
            // with; the old copy's storage carries a later frame.
            m_mailbox.exchangeFrontPixels(w.shown);
        }
        if (m_needsRender) render();
    }
    m_tasks.close();
    m_tasks.runPending();
    m_events = nullptr;
    // The notices still up go with the program.
    closeNotices();
    waitForEndNotices();
    std::string failure;
    {
        std::lock_guard<std::mutex> guard(m_failureLock);
        failure = m_failure;
    }
    // Where no message box can be shown (no window system behind the driver), stderr's line stands.
    // Closing the window or an end signal (see terminate()) end the box with the program.
    MessageBoxProcess box;
    if (!failure.empty() && !m_invisibleDriver) {
        // The box stands over the window the player has been looking at, showing what it last showed or
        // a plain background, and drawn again whenever the box uncovers it.
        if (!m_terminating) {
            m_showPlainBackground = true;
            render();
        }
        if (box.start(MessageBoxProcess::Kind::Error, m_options.title, failure, m_boxParent.load())) {
            box.waitUntilClosed([this] {
                if (m_endAsked.exchange(false)) return true;
                SDL_Event event;
                if (SDL_WaitEventTimeout(&event, 100) == 0) return m_endAsked.exchange(false);
                if (event.type == SDL_WINDOWEVENT && !m_terminating) render();
                return event.type == SDL_QUIT ||
                       (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
            });
        }
    }
    return m_quitStatus;
}

void Sdl2Host::endAfterDisplayLost() {
    if (!isMainThread() || m_displayLost.exchange(true)) {
        // Another thread inside Xlib (none is meant to be) or a second loss: the main thread's end
        // stands, this thread only waits for it.
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }
    // After another program destroyed the window, the display's loss is part of that same end: its
    // line has been said, and its status stands.
    EndBackstop::endBegun();
    const bool windowGone = m_windowDestroyed.load();
    m_window->lostDisplay = true;
    m_inputClosed = true;
    // A box started now could not open the display, and those up went with it.
    m_boxParent = 0;
    // Said before the application is told: its destroy may wait on a call of its own for the whole limit.
    const char* displayName =
        m_window->xDisplay != nullptr ? DisplayString(m_window->xDisplay) : std::getenv("DISPLAY");
    const bool connectionCut = !windowGone && sayDisplayLoss(displayName);
    // The program ends as when its window is closed, serving the tear-down's tasks without the display.
    tellTerminating();
    closeNotices();
    while (m_events != nullptr && !m_quitRequested) {
        // Once the application's part is over, what is left of the tear-down waits for its threads
        // before it frees what the process drops at its end anyway.
        if (m_options.applicationEnded && m_options.applicationEnded()) break;
        restUntilRung();
        m_tasks.runPending();
        m_mailbox.takeLatest();
    }
    m_tasks.close();
    m_tasks.runPending();
    int status = m_quitStatus;
    if (status == 0 && !windowGone && !connectionCut) status = kExitDisplayLost;
    if (m_options.endAfterDisplayLost) m_options.endAfterDisplayLost(status);
    std::fflush(nullptr);
    std::_Exit(status);
}

void Sdl2Host::xRequestFailed(bool windowGone, unsigned long resource, int errorCode, unsigned long serial) {
    if (windowGone && resource != 0 && resource == m_xWindow.load()) {
        // Said here, where it is known: the loop may be in the middle of a request that waits on the
        // window, and learns of it when that returns.
        windowDestroyed();
        return;
    }
    // A pixmap made ahead that the server refused fails again where the picture uses it, and is made up
    // for there.
    if (serial >= m_warmRequestsFirst.load() && serial < m_warmRequestsEnd.load()) return;
    // The picture background refused is made up for where it was asked for.
    if (serial >= m_pictureRequestsFirst.load() && serial < m_pictureRequestsEnd.load()) {
        m_pictureRefused = true;
        return;
    }
    // A request on the window's drawable or on another resource of it fails with other codes once the
    // window is gone: the loop looks at the window before it calls the failure one of its own.
    if (!m_windowDestroyed) {
        int none = 0;
        m_xErrorPending.compare_exchange_strong(none, errorCode);
        wake();
    }
}

void Sdl2Host::windowDestroyed() {
    if (m_windowDestroyed.exchange(true)) return;
    m_ending = true;
    EndBackstop::endBegun();
    m_boxParent = 0;
    std::fprintf(stderr, "quill: the window was destroyed by another program; the program ends\n");
    wake();
}

void Sdl2Host::settleXError() {
    const int errorCode = m_xErrorPending.exchange(0);
    if (errorCode == 0 || m_windowDestroyed || m_window->lostDisplay) return;
    Display* display = m_window->xDisplay;
    if (display != nullptr) {
        // A destroyed window fails this request too, and its handler says so; the events read meanwhile
        // may hold the window's DestroyNotify.
        XWindowAttributes attributes;
        if (destroyNoticeQueued() || XGetWindowAttributes(display, m_xWindow.load(), &attributes) == 0) {
            windowDestroyed();
            return;
        }
        if (m_windowDestroyed) return;
    }
    if (!m_xErrorSaid.exchange(true))
        std::fprintf(stderr, "quill: the display refused a request (X error %d); the program goes on\n",
                     errorCode);
}

bool Sdl2Host::destroyNoticeQueued() {
    Display* display = m_window->xDisplay;
    if (display == nullptr || m_windowDestroyed) return m_windowDestroyed;
    XEvent event;
    if (!XCheckTypedWindowEvent(display, m_xWindow.load(), DestroyNotify, &event)) return false;
    windowDestroyed();
    return true;
}

void Sdl2Host::endAsThePlayerAsked() {
    m_ending = true;
    // The window goes before the application is told, whose destroy may wait on a call of its own; a
    // display lost while it goes tells the application itself.
    if (!m_inputClosed) {
        m_inputClosed = true;
        hideWindow();
    }
    tellTerminating();
}

void Sdl2Host::terminate() {
    // The limit runs from here even when the loop is held in a call to a display that stopped answering,
    // and before the ring, which on a driver other than X11 goes through the library's queue.
    EndBackstop::endBegun();
    m_endAsked = true;
    wake();
}

void Sdl2Host::endForGoneWindow() {
    // Not hidden: that would wait for an unmap that never comes.
    closeNotices();
    tellTerminating();
}

void Sdl2Host::tellTerminating() {
    // Marked as the call begins: a display lost inside it must not tell the application again.
    if (m_events == nullptr || m_terminating) return;
    m_ending = true;
    EndBackstop::endBegun();
    m_terminating = true;
    m_events->terminating();
}

void Sdl2Host::hideWindow() {
    // The player has asked the window to go: it goes now, whatever the application's threads are
    // doing, and so do the notices over it; the program ends once its tear-down lets it.
    m_boxParent = 0;
    Window& w = *m_window;
    if (w.xDisplay != nullptr) {
        // Withdrawn, it leaves the window manager whatever its state (a minimised window would stay in
        // the task bar). Not through the library's hide, which waits for the unmap: a window another
        // program destroys meanwhile never sends one.
        if (!m_windowDestroyed && !w.lostDisplay) {
            XWithdrawWindow(w.xDisplay, m_xWindow.load(), DefaultScreen(w.xDisplay));
            XFlush(w.xDisplay);
        }
    } else if (!m_windowDestroyed && !w.lostDisplay) {
        SDL_HideWindow(w.window);
    }
    closeNotices();
}

void Sdl2Host::closeNotices() {
    std::lock_guard<std::mutex> guard(m_noticeLock);
    m_noticesClosed = true;
    for (const NoticeBox& notice : m_noticeBoxes) notice.box->end();
    m_noticeBoxes.clear();
}

void Sdl2Host::waitForInput(int timeoutMs) {
    pollfd watched[2] = {{m_wakeFd, POLLIN, 0}, {ConnectionNumber(m_window->xDisplay), POLLIN, 0}};
    ++m_loopTurns.waits;
    // Nothing rings a loop without its descriptor (poll passes over a negative one).
    if (m_wakeFd < 0) timeoutMs = std::min(timeoutMs, kUnrungWaitMs);
    // An interrupted wait only comes back early.
    const int ready = poll(watched, 2, timeoutMs);
    uint64_t rung = 0;
    [[maybe_unused]] const ssize_t drained = read(m_wakeFd, &rung, sizeof rung);
    m_loopTurns.rung += rung;
    if ((watched[1].revents & POLLIN) != 0) ++m_loopTurns.displayReady;
    if (ready == 0) ++m_loopTurns.timedOut;
}

void Sdl2Host::restUntilRung() {
    std::unique_lock<std::mutex> guard(m_restLock);
    m_restSignal.wait_for(guard, std::chrono::milliseconds(kInvisibleRestWaitMs),
                          [this] { return m_restRung; });
    m_restRung = false;
}

void Sdl2Host::handleEvent(const void* raw) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
    Window& w = *m_window;
    const int width = m_options.screen.widthPoints;
    const int height = m_options.screen.heightPoints;
    const bool input = !m_inputClosed && !m_terminating;
    const auto clampX = [&](int x) { return std::clamp(x, 0, width - 1); };
    const auto clampY = [&](int y) { return std::clamp(y, 0, height - 1); };
    const auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < width && y < height; };
    switch (event.type) {
        case SDL_QUIT:
            // Closing the window.
            endAsThePlayerAsked();
            break;
        case SDL_SYSWMEVENT: {
            const SDL_SysWMmsg* message = event.syswm.msg;
            if (message != nullptr && message->subsystem == SDL_SYSWM_X11 &&
                message->msg.x11.event.type == DestroyNotify &&
                message->msg.x11.event.xdestroywindow.window == m_xWindow.load())
                windowDestroyed();
            break;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_MINIMIZED && !m_paused && input) {
                m_paused = true;
                m_events->paused();
            } else if (event.window.event == SDL_WINDOWEVENT_RESTORED && m_paused && input) {
                m_paused = false;
                m_events->resumed();
            }
            // Exposed, the window has been painted with its first picture: kept as its background, that
            // picture would be painted again wherever the window is uncovered before it is drawn anew. Not
            // at the map, which a window manager's frame may not have followed yet.
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED && w.pictureBackground && !w.lostDisplay &&
                !m_windowDestroyed) {
                XSetWindowBackgroundPixmap(w.xDisplay, m_xWindow.load(), None);
                w.pictureBackground = false;
            }
            m_needsRender = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Touches come as finger events; SDL's copies of them as mouse events are left out.
            if (!input || event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                w.fingerPressed || w.mousePressed || !inside(event.button.x, event.button.y))
                break;
            w.mousePressed = true;
            m_events->touchDown(event.button.x, event.button.y);
            break;
        case SDL_MOUSEMOTION:
            if (!input || event.motion.which == SDL_TOUCH_MOUSEID || !w.mousePressed) break;
            m_events->touchDragged(clampX(event.motion.x), clampY(event.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (!input || event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                !w.mousePressed)
                break;
            w.mousePressed = false;
            m_events->touchUp(clampX(event.button.x), clampY(event.button.y));
            break;
        case SDL_MOUSEWHEEL: {
            // A wheel is no touch: it moves what a drag moves, and never presses what lies under the pointer.
            if (!input || event.wheel.which == SDL_TOUCH_MOUSEID) break;
            int notches = event.wheel.y;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            // Turned away from the user (y > 0) it shows what lies above, as a finger pulling the content
            // down.
            if (notches != 0) m_events->scrolled(std::clamp(notches, -100, 100) * kWheelNotchPoints);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (!input) break;
            // With a logical size set, SDL gives finger positions as fractions of the logical screen.
            const int x = static_cast<int>(std::floor(event.tfinger.x * static_cast<float>(width)));
            const int y = static_cast<int>(std::floor(event.tfinger.y * static_cast<float>(height)));
            if (event.type == SDL_FINGERDOWN) {
                if (w.fingerPressed || w.mousePressed || !inside(x, y)) break;
                w.fingerPressed = true;
                w.finger = event.tfinger.fingerId;
                m_events->touchDown(x, y);
            } else if (w.fingerPressed && event.tfinger.fingerId == w.finger) {
                if (event.type == SDL_FINGERMOTION) {
                    m_events->touchDragged(clampX(x), clampY(y));
                } else {
                    w.fingerPressed = false;
                    m_events->touchUp(clampX(x), clampY(y));
                }
            }
            break;
        }
        case SDL_KEYDOWN: {
            if (!input) break;
            // The desktop's own repeats are not sent (a high-level screen repeats held keys itself), nor
            // the text a repeat types.
            if (event.key.repeat != 0) {
                w.dropNextText = true;
                break;
            }
            w.dropNextText = false;
            const bool screenKeys = m_events->highLevelScreenShown();
            if (screenKeys || m_options.midpKeys) {
                const int code = desktopKeyCode(event.key.keysym.sym, event.key.keysym.mod,
                                                screenKeys ? KeyTarget::HighLevelScreen : KeyTarget::Canvas);
                if (code == 0 || w.heldKeys.count(event.key.keysym.scancode) != 0) break;
                w.dropNextText = screenKeys && desktopKeyAlsoTypesText(event.key.keysym.sym);
                w.heldKeys[event.key.keysym.scancode] = code;
                m_events->keyPressed(code);
            } else if (KeyboardTilt::Key key; tiltKeyOf(event.key.keysym.sym, key)) {
                w.tilt.setKey(key, true);
            }
            break;
        }
        case SDL_KEYUP: {
            const auto held = w.heldKeys.find(event.key.keysym.scancode);
            if (held != w.heldKeys.end()) {
                const int code = held->second;
                w.heldKeys.erase(held);
                if (input) m_events->keyReleased(code);
            } else if (KeyboardTilt::Key key; tiltKeyOf(event.key.keysym.sym, key)) {
                w.tilt.setKey(key, false);
            }
            break;
        }
        case SDL_TEXTINPUT: {
            const bool drop = std::exchange(w.dropNextText, false);
            if (!input || drop || !m_events->highLevelScreenShown()) break;
            for (const int code : desktopTextCodes(event.text.text)) {
                m_events->keyPressed(code);
                m_events->keyReleased(code);
            }
            break;
        }
        default:
            break;
    }
}

void Sdl2Host::deliverTilt() {
    const AccelerometerSample sample = m_window->tilt.nextSample();
    if (!m_terminating) m_events->accelerated(sample.x, sample.y, sample.z);
}

void Sdl2Host::showFrame(const uint32_t* pixels, int width, int height, bool copyShown) {
    Window& w = *m_window;
    ++m_handOver.frames;
    if (m_windowDestroyed || w.lostDisplay) return;
    const auto rowWords = static_cast<size_t>(width);
    int first = 0;
    int last = height - 1;
    if (w.texture == nullptr || w.textureWidth != width || w.textureHeight != height) {
        if (w.texture != nullptr) SDL_DestroyTexture(w.texture);
        w.texture = SDL_CreateTexture(w.renderer, kFrameFormat, SDL_TEXTUREACCESS_STREAMING, width, height);
        w.textureWidth = w.texture != nullptr ? width : 0;
        w.textureHeight = w.texture != nullptr ? height : 0;
        if (w.texture == nullptr) {
            std::fprintf(stderr, "quill: no texture for a %dx%d frame: %s\n", width, height, SDL_GetError());
            return;
        }
        SDL_SetTextureBlendMode(w.texture, SDL_BLENDMODE_NONE);
    } else {
        // Only the band of rows that differ from the picture shown goes to the display; a frame equal
        // to it sends nothing and is not presented again.
        const auto rowDiffers = [&](int row) {
            const size_t at = static_cast<size_t>(row) * rowWords;
            return std::memcmp(pixels + at, w.shown.data() + at, rowWords * 4) != 0;
        };
        while (first < height && !rowDiffers(first)) ++first;
        if (first == height) return;
        while (!rowDiffers(last)) --last;
    }
    const SDL_Rect band{0, first, width, last - first + 1};
    SDL_UpdateTexture(w.texture, &band, pixels + static_cast<size_t>(first) * rowWords, width * 4);
    m_handOver.uploads += 1;
    m_handOver.rows += static_cast<uint64_t>(band.h);
    // Without copyShown the record is replaced as it is: storage for it would be megabytes touched for
    // nothing on the way to the first picture.
    if (copyShown) {
        const size_t words = rowWords * static_cast<size_t>(height);
        if (w.shown.size() < words) w.shown.resize(words);
        std::copy(pixels + static_cast<size_t>(first) * rowWords,
                  pixels + static_cast<size_t>(last + 1) * rowWords,
                  w.shown.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(first) * rowWords));
    }
    m_needsRender = true;
}

bool Sdl2Host::setPictureBackground() {
    Window& w = *m_window;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(w.xDisplay, m_xWindow.load(), &attributes) == 0) return false;
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(w.renderer, &width, &height) != 0 || width <= 0 || height <= 0)
        return false;
    XImage* image =
        XCreateImage(w.xDisplay, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0,
                     nullptr, static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (image == nullptr) return false;
    // The picture in the window's own pixel format, as the library writes its frames.
    image->byte_order = SDL_BYTEORDER == SDL_BIG_ENDIAN ? MSBFirst : LSBFirst;
    const Uint32 format = SDL_MasksToPixelFormatEnum(image->bits_per_pixel, image->red_mask,
                                                     image->green_mask, image->blue_mask, 0);
    const size_t words = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Where the window shows the picture one for one, its own pixels go as they are in memory already
    // (red and blue swapped for the while, where the visual has them the other way round): drawn through
    // the library, they would first fill its framebuffer, megabytes never touched before, which delays
    // the map; the library draws them after it.
    const bool ownPixels = w.texture != nullptr && w.textureWidth == width && w.textureHeight == height &&
                           w.shown.size() >= words && attributes.depth == 24 && image->bits_per_pixel == 32 &&
                           (format == kFrameFormat || format == kSwappedFrameFormat);
    const bool swapped = ownPixels && format == kSwappedFrameFormat;
    std::unique_ptr<char[]> data;
    bool drawn = ownPixels;
    if (ownPixels) {
        if (swapped) swapRedAndBlue(w.shown.data(), words);
        image->data = reinterpret_cast<char*>(w.shown.data());
        image->bytes_per_line = width * 4;
    } else {
        drawPicture();
        // Sent from the surface the renderer draws into, which the library presents as it is: a copy
        // would take megabytes of memory never touched before, each page a cost that delayed the map.
        SDL_Surface* surface = SDL_RenderFlush(w.renderer) == 0 ? SDL_GetWindowSurface(w.window) : nullptr;
        drawn = surface != nullptr && !SDL_MUSTLOCK(surface) && surface->w == width && surface->h == height &&
                surface->format->format == format && surface->format->BitsPerPixel == image->bits_per_pixel;
        if (drawn) {
            image->data = static_cast<char*>(surface->pixels);
            image->bytes_per_line = surface->pitch;
        } else {
            data.reset(new char[static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height)]);
            image->data = data.get();
            drawn = format != SDL_PIXELFORMAT_UNKNOWN &&
                    SDL_RenderReadPixels(w.renderer, nullptr, format, data.get(), image->bytes_per_line) == 0;
        }
    }
    if (drawn) {
        m_pictureRefused = false;
        m_pictureRequestsFirst = NextRequest(w.xDisplay);
        m_pictureRequestsEnd = ~0UL;
        const bool warm = w.warmPixmap != 0 && w.warmWidth == width && w.warmHeight == height;
        const Pixmap pixmap =
            warm ? std::exchange(w.warmPixmap, 0)
                 : XCreatePixmap(w.xDisplay, m_xWindow.load(), static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), static_cast<unsigned>(attributes.depth));
        GC gc = XCreateGC(w.xDisplay, pixmap, 0, nullptr);
        XPutImage(w.xDisplay, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
        XFreeGC(w.xDisplay, gc);
        // Sent by now: the record of what is shown is given back as it was.
        if (swapped) swapRedAndBlue(w.shown.data(), words);
        // The server keeps the pixmap as long as it is the background.
        XSetWindowBackgroundPixmap(w.xDisplay, m_xWindow.load(), pixmap);
        XFreePixmap(w.xDisplay, pixmap);
        m_pictureRequestsEnd = NextRequest(w.xDisplay);
        // A server short of memory refuses the pixmap (and so the rest), and the window would come on
        // the screen black: its background is then plainly not a screen gone black.
        XSync(w.xDisplay, False);
        m_pictureRequestsEnd = 0;
        if (m_pictureRefused && !m_windowDestroyed) {
            const auto channel = [](Uint8 value, unsigned long mask) {
                return mask == 0 ? 0UL
                                 : (static_cast<unsigned long>(value) * (mask >> __builtin_ctzl(mask)) / 255)
                                       << __builtin_ctzl(mask);
            };
            XSetWindowBackground(w.xDisplay, m_xWindow.load(),
                                 channel(kPlainBackground[0], image->red_mask) |
                                     channel(kPlainBackground[1], image->green_mask) |
                                     channel(kPlainBackground[2], image->blue_mask));
        }
    }
    image->data = nullptr;
    XDestroyImage(image);
    return drawn;
}

void Sdl2Host::warmUpPicture() {
    Window& w = *m_window;
    int width = 0;
    int height = 0;
    XWindowAttributes attributes{};
    if (SDL_GetRendererOutputSize(w.renderer, &width, &height) != 0 || width <= 0 || height <= 0 ||
        XGetWindowAttributes(w.xDisplay, m_xWindow.load(), &attributes) == 0)
        return;
    m_warmRequestsFirst = NextRequest(w.xDisplay);
    m_warmRequestsEnd = ~0UL;
    w.warmPixmap = XCreatePixmap(w.xDisplay, m_xWindow.load(), static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), static_cast<unsigned>(attributes.depth));
    // Drawn on, so that the server takes the memory now rather than when the picture comes.
    GC gc = XCreateGC(w.xDisplay, w.warmPixmap, 0, nullptr);
    XFillRectangle(w.xDisplay, w.warmPixmap, gc, 0, 0, static_cast<unsigned>(width),
                   static_cast<unsigned>(height));
    XFreeGC(w.xDisplay, gc);
    m_warmRequestsEnd = NextRequest(w.xDisplay);
    XFlush(w.xDisplay);
    w.warmWidth = width;
    w.warmHeight = height;
}

void Sdl2Host::dropWarmPixmap() {
    Window& w = *m_window;
    if (w.warmPixmap == 0) return;
    // What the server said of the pixmap's making is in by the end of the sync; a refused one fails its
    // free as well, which is nothing to act on.
    XSync(w.xDisplay, False);
    m_warmRequestsFirst = NextRequest(w.xDisplay);
    m_warmRequestsEnd = ~0UL;
    XFreePixmap(w.xDisplay, std::exchange(w.warmPixmap, 0));
    m_warmRequestsEnd = NextRequest(w.xDisplay);
}

void Sdl2Host::drawPicture() {
    Window& w = *m_window;
    if (w.texture == nullptr)
        SDL_SetRenderDrawColor(w.renderer, kPlainBackground[0], kPlainBackground[1], kPlainBackground[2],
                               255);
    else
        SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    if (w.texture != nullptr) SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
}

void Sdl2Host::render() {
    Window& w = *m_window;
    m_needsRender = false;
    if (w.lostDisplay) return;
    if (!m_windowShown) {
        // A window the player has closed before it came up stays away.
        if (m_terminating || (w.texture == nullptr && !m_showPlainBackground)) return;
        // Shown once there is something to draw; mapped first, so that the picture presented stays.
        m_windowShown = true;
        if (w.xDisplay != nullptr) {
            // Not through the library's show, which waits for the map: a window another program destroys
            // meanwhile never sends one. The library learns of the map from its event, presents only from
            // then on, and says so with a window event, which draws the picture.
            const ::Window window = m_xWindow.load();
            // Mapped with nothing in it, the window would show black (or what lay beneath) until the
            // library has seen the map and presented, long under load: its background is the picture.
            w.pictureBackground = setPictureBackground();
            dropWarmPixmap();
            XMapRaised(w.xDisplay, window);
            // With no window manager to give it the keyboard, the window takes it itself, as the
            // library's show did; where one redirects the map, the focus is its to give.
            XWindowAttributes root{};
            if (XGetWindowAttributes(w.xDisplay, DefaultRootWindow(w.xDisplay), &root) != 0 &&
                (root.all_event_masks & SubstructureRedirectMask) == 0)
                XSetInputFocus(w.xDisplay, window, RevertToNone, CurrentTime);
            XFlush(w.xDisplay);
            return;
        }
        SDL_ShowWindow(w.window);
    }
    drawPicture();
    SDL_RenderPresent(w.renderer);
    ++m_handOver.presents;
}

void Sdl2Host::quit(int status) {
    // The first quit decides the status, which is in place before the loop can see the request.
    if (m_quitClaimed.exchange(true)) return;
    EndBackstop::quitAsked(status);
    m_quitStatus = status;
    m_quitRequested = true;
    wake();
}

void Sdl2Host::runOnMain(std::function<void()> fn, bool wait) {
    if (wait && isMainThread()) {
        fn();
        return;
    }
    m_tasks.post(std::move(fn), wait);
}

bool Sdl2Host::isMainThread() const {
    return std::this_thread::get_id() == m_mainThread;
}

HostScreen Sdl2Host::screen() const {
    return m_options.screen;
}

void Sdl2Host::presentFrame(const std::uint32_t* pixels, int width, int height, int stride) {
    if (m_mailbox.publish(pixels, width, height, stride)) wake();
}

bool Sdl2Host::showLaunchImage(const std::string& path) {
    auto image = loadLaunchImage(path);
    if (!image) return false;
    auto shared = std::make_shared<LaunchImage>(std::move(*image));
    runOnMain(
        [this, shared] {
            if (m_frameShown) return;
            // Handed over as the record of what is shown rather than copied: megabytes touched for
            // nothing on the way to the first picture.
            showFrame(shared->pixels.data(), shared->width, shared->height, false);
            m_window->shown.swap(shared->pixels);
        },
        false);
    return true;
}

bool Sdl2Host::showIcon(const std::vector<std::string>& paths) {
    auto icons = std::make_shared<std::vector<LaunchImage>>();
    for (const std::string& path : paths) {
        auto icon = loadLaunchImage(path);
        const bool sizeKnown =
            icon && std::any_of(icons->begin(), icons->end(), [&](const LaunchImage& other) {
                return other.width == icon->width && other.height == icon->height;
            });
        if (icon && !sizeKnown) icons->push_back(std::move(*icon));
    }
    if (icons->empty()) return false;
    runOnMain(
        [this, icons] {
            if (m_window->lostDisplay || m_windowDestroyed) return;
            // The desktop picks the size it needs from all of them (a title bar, a task bar, a
            // switcher); without X, the window gets the largest.
            const auto largest = std::max_element(
                icons->begin(), icons->end(), [](const auto& a, const auto& b) { return a.width < b.width; });
            SDL_Surface* surface =
                SDL_CreateRGBSurfaceWithFormatFrom(largest->pixels.data(), largest->width, largest->height,
                                                   32, largest->width * 4, SDL_PIXELFORMAT_ABGR8888);
            if (surface != nullptr) {
                SDL_SetWindowIcon(m_window->window, surface);
                SDL_FreeSurface(surface);
            }
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            if (!SDL_GetWindowWMInfo(m_window->window, &info) || info.subsystem != SDL_SYSWM_X11) return;
            // Each size as its width, height and 0xAARRGGBB pixels, in longs as Xlib wants them.
            std::vector<unsigned long> property;
            for (const LaunchImage& icon : *icons) {
                property.push_back(static_cast<unsigned long>(icon.width));
                property.push_back(static_cast<unsigned long>(icon.height));
                for (uint32_t word : icon.pixels) {
                    const uint32_t r = word & 0xFF, g = (word >> 8) & 0xFF, b = (word >> 16) & 0xFF,
                                   a = word >> 24;
                    property.push_back((a << 24) | (r << 16) | (g << 8) | b);
                }
            }
            Display* display = info.info.x11.display;
            const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
            XChangeProperty(display, info.info.x11.window, icon, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(property.data()),
                            static_cast<int>(property.size()));
            XFlush(display);
        },
        false);
    return true;
}

void Sdl2Host::showFailure(const std::string& message) {
    std::lock_guard<std::mutex> guard(m_failureLock);
    if (m_failure.empty()) m_failure = message;
}

void Sdl2Host::showNotice(const std::string& message) {
    replaceNotice({}, message);
}

void Sdl2Host::replaceNotice(const std::string& topic, const std::string& message) {
    std::lock_guard<std::mutex> guard(m_noticeLock);
    if (m_noticesClosed) return;
    // Boxes the player has closed are reaped already; only their records go here. The topic's box
    // still up says what no longer holds.
    std::erase_if(m_noticeBoxes, [&topic](const NoticeBox& notice) {
        if (notice.box->closed()) return true;
        if (topic.empty() || notice.topic != topic) return false;
        notice.box->end();
        return true;
    });
    auto box = std::make_unique<MessageBoxProcess>();
    if (box->start(MessageBoxProcess::Kind::Information, m_options.title, message, m_boxParent.load()))
        m_noticeBoxes.push_back({topic, std::move(box)});
}

void Sdl2Host::showEndNotice(const std::string& message) {
    std::lock_guard<std::mutex> guard(m_endNoticeLock);
    if (m_endNoticesOver || m_displayLost || m_invisibleDriver) return;
    auto box = std::make_unique<MessageBoxProcess>();
    if (box->start(MessageBoxProcess::Kind::Error, m_options.title, message))
        m_endBoxes.push_back(std::move(box));
}

void Sdl2Host::waitForEndNotices() {
    std::vector<std::unique_ptr<MessageBoxProcess>> boxes;
    {
        std::lock_guard<std::mutex> guard(m_endNoticeLock);
        m_endNoticesOver = true;
        boxes.swap(m_endBoxes);
    }
    bool stopped = m_window->lostDisplay;
    for (const std::unique_ptr<MessageBoxProcess>& box : boxes) {
        box->waitUntilClosed([this, &stopped] {
            const long long left = EndBackstop::millisecondsLeft();
            // Another end signal: the player wants the program gone now.
            if (m_endAsked.exchange(false)) stopped = true;
            if (stopped || left < kEndNoticeMarginMs) return true;
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, 100) == 0) return false;
            stopped = event.type == SDL_QUIT;
            return stopped;
        });
    }
}

void Sdl2Host::vibrate(int) {
    ++m_vibrations;
}

bool Sdl2Host::openUrl(const std::string& url) {
    return m_urlOpener.open(url);
}

std::vector<uint32_t> Sdl2Host::readWindowPixels(int& width, int& height) {
    width = 0;
    height = 0;
    if (!isMainThread() || m_windowDestroyed || m_window->lostDisplay) return {};
    Window& w = *m_window;
    int outputWidth = 0;
    int outputHeight = 0;
    if (SDL_GetRendererOutputSize(w.renderer, &outputWidth, &outputHeight) != 0) return {};
    // What was presented is gone from the back buffer on some renderers, so draw it once more.
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    if (w.texture != nullptr) SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
    std::vector<uint32_t> pixels(static_cast<size_t>(outputWidth) * static_cast<size_t>(outputHeight));
    if (SDL_RenderReadPixels(w.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), outputWidth * 4) !=
        0)
        return {};
    m_needsRender = true;
    for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    width = outputWidth;
    height = outputHeight;
    return pixels;
}

Sdl2Host::HandOver Sdl2Host::handOver() const {
    return HandOver{m_handOver.frames.load(), m_handOver.uploads.load(), m_handOver.rows.load(),
                    m_handOver.presents.load()};
}

Sdl2Host::LoopTurns Sdl2Host::loopTurns() const {
    return LoopTurns{m_loopTurns.turns.load(), m_loopTurns.waits.load(), m_loopTurns.rung.load(),
                     m_loopTurns.displayReady.load(), m_loopTurns.timedOut.load()};
}

uint32_t Sdl2Host::windowId() const {
    return SDL_GetWindowID(m_window->window);
}

}  // namespace platform
