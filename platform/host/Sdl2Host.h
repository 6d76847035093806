// The host with a window, on SDL2: the program a person runs. The window is the screen's pixels (points
// times scale) times a zoom, smaller only when the desktop is; frames are shown through a streaming
// texture scaled into it (letterboxed, whole multiples). Without a display it refuses to open rather
// than run in one of SDL's invisible drivers, unless that driver is asked for by name.
// The mouse and the first finger are the touch screen, the arrow keys tilt the device (or, in MIDP
// keys mode and always while a high-level screen is shown, are the phone's keys; such a screen also
// gets typed text as keyboard keys), minimising pauses, and closing the window or an end signal (see
// terminate()) end the program. SDL stays inside this back end: the header names none of its types.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/EndBackstop.h"
#include "platform/host/FrameMailbox.h"
#include "platform/host/Host.h"
#include "platform/host/MainTaskQueue.h"
#include "platform/host/MessageBoxProcess.h"
#include "platform/host/UrlOpener.h"

namespace platform {

struct Sdl2HostOptions {
    HostScreen screen;
    // Window pixels per frame pixel; 1 or more.
    int zoom = 1;
    // The window's title: the application's name.
    std::string title;
    // Keys go to the key entries as the phone's key codes, instead of tilting the device.
    bool midpKeys = false;
    // The program that opens web addresses.
    std::string urlOpener = "xdg-open";
    // Called with the exit status once the application's tear-down after a lost display has ended;
    // ends the process (the host ends it with that status when this is empty or returns).
    std::function<void(int status)> endAfterDisplayLost;
    // After a lost display: whether the application's part of its end is over (its destroy returned, its
    // progress kept). The process then ends without waiting for the rest of the tear-down.
    std::function<bool()> applicationEnded;
    // The one limit from the program's first end (0: none kept by the host). The process ends a little
    // after it even when its loop is held in a call to a display that has stopped answering.
    long long endLimitMs = 0;
};

class Sdl2Host : public Host {
public:
    // The status the program ends with when its display goes away and the tear-down went well.
    static constexpr int kExitDisplayLost = 5;

    // Opens the window. The calling thread must be the one that later calls run(): SDL's video works
    // on one thread. Null when no window can be opened, with error set to one line for the user.
    static std::unique_ptr<Sdl2Host> open(const Sdl2HostOptions& options, std::string& error);
    ~Sdl2Host() override;
    Sdl2Host(const Sdl2Host&) = delete;
    Sdl2Host& operator=(const Sdl2Host&) = delete;

    int run(HostEvents& events) override;
    void quit(int status) override;
    void runOnMain(std::function<void()> fn, bool wait) override;
    void runMainTasks() override { m_tasks.runPending(); }
    bool isMainThread() const override;
    HostScreen screen() const override;
    void presentFrame(const std::uint32_t* pixels, int width, int height, int stride) override;
    bool showLaunchImage(const std::string& path) override;
    bool showIcon(const std::vector<std::string>& paths) override;
    // A desktop has nothing to vibrate; the request is counted.
    void vibrate(int milliseconds) override;
    bool openUrl(const std::string& url) override;
    // Kept until the loop has ended, then shown in a message box over the window (standing alone once
    // the window is closed), which closing the window or an end signal end as well.
    void showFailure(const std::string& message) override;
    // Shown at once in a message box of its own process, kept above the window; the program goes on,
    // and its end or the window's close closes the box.
    void showNotice(const std::string& message) override;
    // The same, closing the box of the topic's last notice first.
    void replaceNotice(const std::string& topic, const std::string& message) override;

    // SIGINT, SIGTERM or a hang-up of the terminal: the program ends as when the player closes the
    // window. Any thread, from the window's open on: one asked before the loop runs, or while it is held
    // in a call, is acted on at its next turn.
    void terminate();
    // Shown at once in a message box standing alone (the window has gone by then), which the loop's end
    // waits for: until the player closes it, an end signal comes, or the one limit from the first end
    // has nearly run out. None without a display to show it on.
    void showEndNotice(const std::string& message) override;
    // From the signal too, before the loop has taken it.
    bool ending() const override { return m_ending.load() || EndBackstop::begun(); }

    // Main thread, from Xlib's handler of a lost connection: the display has gone. Runs the
    // application's tear-down as a close of the window does, without touching the display, and ends
    // the process; never returns.
    [[noreturn]] void endAfterDisplayLost();
    // From Xlib's handler of a failed request (any thread inside Xlib): a request on the window that
    // another program destroyed ends the program as a close of the window does. Any other failure is
    // weighed by the loop: one that came of the window's going is part of that end, the rest is said
    // once and the program goes on.
    void xRequestFailed(bool windowGone, unsigned long resource, int errorCode, unsigned long serial);

    // Main thread: the window's picture as it is shown now, 0xRRGGBB per window pixel, row by row;
    // empty when it cannot be read. For tests and screenshots of a real window.
    std::vector<uint32_t> readWindowPixels(int& width, int& height);
    // SDL's id of the window, for tests that push events at it.
    uint32_t windowId() const;
    uint64_t vibrations() const { return m_vibrations.load(); }

    // What the window has sent its display so far: frames taken from the drawing threads, uploads to
    // the texture (a frame equal to the one shown makes none), rows uploaded, and presents.
    struct HandOver {
        uint64_t frames = 0;
        uint64_t uploads = 0;
        uint64_t rows = 0;
        uint64_t presents = 0;
    };
    // Any thread.
    HandOver handOver() const;

    // The loop's own turns, and on X11 its sleeps and how they ended: the rings of wake() read (each ring
    // once, however many a sleep took), the display with something to read, the timeout. For tests.
    struct LoopTurns {
        uint64_t turns = 0;
        uint64_t waits = 0;
        uint64_t rung = 0;
        uint64_t displayReady = 0;
        uint64_t timedOut = 0;
    };
    // Any thread.
    LoopTurns loopTurns() const;

private:
    struct Window;
    explicit Sdl2Host(const Sdl2HostOptions& options);

    void wake();
    // Main thread, X11: sleeps until wake() rings, the display has something to read, or timeoutMs has
    // passed. Only the main thread enters Xlib: the others wake it through a descriptor of its own.
    void waitForInput(int timeoutMs);
    void handleEvent(const void* event);
    // Main thread: the player or a signal asked to end: the window goes, and the application is told.
    void endAsThePlayerAsked();
    // Main thread: once the window is known gone, the application is told to end, and nothing is done to
    // the window again.
    void endForGoneWindow();
    // Main thread: tells the application to end, once, whatever ends it and however often.
    void tellTerminating();
    // Any thread: another program destroyed the window; said once.
    void windowDestroyed();
    // Main thread: decides a failed request left for the loop (see xRequestFailed).
    void settleXError();
    // Main thread, X11: whether another program destroyed the window, from the display's events so far.
    bool destroyNoticeQueued();
    void deliverTilt();
    // Sleeps until wake() rings or the rest wait has passed, without SDL's events.
    void restUntilRung();
    // With copyShown the pixels are copied into the record of what is shown; without, the caller hands
    // that record over itself.
    void showFrame(const uint32_t* pixels, int width, int height, bool copyShown);
    void render();
    // Main thread: the picture the window shows (the last frame, or a plain background), drawn but not
    // presented.
    void drawPicture();
    // Main thread, X11, before the first map: the window's background becomes the picture drawn as the
    // library will present it, which the server paints the moment the window is on the screen. False
    // when it could not be made.
    bool setPictureBackground();
    // Main thread, X11, as the window is made: a pixmap for the first picture, its memory taken by the
    // server while the application draws.
    void warmUpPicture();
    // Main thread: the pixmap made ahead given back where the first picture did not take it (a window
    // resized meanwhile, a picture that could not be made).
    void dropWarmPixmap();
    // Main thread: the window leaves the screen at the player's close, its notices with it. A window
    // already gone is left alone.
    void hideWindow();
    void closeNotices();
    // Main thread, after the loop: waits for the end's boxes as showEndNotice says, then ends them.
    void waitForEndNotices();

    const Sdl2HostOptions m_options;
    std::unique_ptr<Window> m_window;
    FrameMailbox m_mailbox;
    MainTaskQueue m_tasks;
    UrlOpener m_urlOpener;
    const std::thread::id m_mainThread;
    uint32_t m_wakeEvent = 0;
    // On X11 the loop sleeps on this (an eventfd) beside the display's connection; -1 when none could be
    // made.
    int m_wakeFd = -1;
    // Set while a wake event waits in SDL's queue, so that a burst of posts sends one.
    std::atomic<bool> m_wakePending{false};
    // A driver that shows nothing (offscreen, dummy) has no way for SDL to sleep until an event: its
    // waits poll every millisecond. There the loop at rest sleeps on m_restSignal, which wake() rings,
    // and looks at SDL's queue when it wakes (events pushed by others wait at most kInvisibleRestWaitMs).
    bool m_invisibleDriver = false;
    std::mutex m_restLock;  // guards m_restRung
    std::condition_variable m_restSignal;
    bool m_restRung = false;
    // An end asked by terminate(), not yet acted on by the loop.
    std::atomic<bool> m_endAsked{false};
    std::atomic<bool> m_quitClaimed{false};
    std::atomic<bool> m_quitRequested{false};
    std::atomic<int> m_quitStatus{0};
    std::atomic<uint64_t> m_vibrations{0};
    struct {
        std::atomic<uint64_t> frames{0};
        std::atomic<uint64_t> uploads{0};
        std::atomic<uint64_t> rows{0};
        std::atomic<uint64_t> presents{0};
    } m_handOver;
    struct {
        std::atomic<uint64_t> turns{0};
        std::atomic<uint64_t> waits{0};
        std::atomic<uint64_t> rung{0};
        std::atomic<uint64_t> displayReady{0};
        std::atomic<uint64_t> timedOut{0};
    } m_loopTurns;
    std::mutex m_failureLock;  // guards m_failure
    std::string m_failure;
    std::mutex m_noticeLock;  // guards the two below
    struct NoticeBox {
        std::string topic;  // empty: none
        std::unique_ptr<MessageBoxProcess> box;
    };
    std::vector<NoticeBox> m_noticeBoxes;
    bool m_noticesClosed = false;
    std::mutex m_endNoticeLock;  // guards the two below
    std::vector<std::unique_ptr<MessageBoxProcess>> m_endBoxes;
    bool m_endNoticesOver = false;
    // The X window the boxes are kept above; 0 without one, and once the window is hidden.
    std::atomic<unsigned long> m_boxParent{0};
    // The game's X window, kept after it is hidden: a failed request on it means another program destroyed
    // it.
    std::atomic<unsigned long> m_xWindow{0};
    std::atomic<bool> m_windowDestroyed{false};
    // A failed request not yet weighed, by its error code (0: none).
    std::atomic<int> m_xErrorPending{0};
    std::atomic<bool> m_xErrorSaid{false};
    // The requests that make the window's picture background, by serial ([first, end), end 0 when none
    // are out), and whether the server refused one of them (a pixmap too big for its memory, say).
    std::atomic<unsigned long> m_pictureRequestsFirst{0};
    std::atomic<unsigned long> m_pictureRequestsEnd{0};
    std::atomic<bool> m_pictureRefused{false};
    // The requests that make the pixmap for the first picture ahead of it ([first, end)): a refusal there
    // shows again where the picture uses the pixmap.
    std::atomic<unsigned long> m_warmRequestsFirst{0};
    std::atomic<unsigned long> m_warmRequestsEnd{0};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_displayLost{false};
    std::atomic<bool> m_ending{false};
    // Main thread only.
    HostEvents* m_events = nullptr;
    // No input reaches the application: the player or a signal asked to end, or the window is gone.
    bool m_inputClosed = false;
    // The application has been told to end (set as it is told, never before).
    bool m_terminating = false;
    bool m_paused = false;
    bool m_frameShown = false;
    bool m_needsRender = true;
    // The window is on the screen: from the first picture it has, or behind a failure's box.
    bool m_windowShown = false;
    bool m_showPlainBackground = false;
};

}  // namespace platform
