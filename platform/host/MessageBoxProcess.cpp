#include "platform/host/MessageBoxProcess.h"

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/host/EndSignals.h"
#include "platform/host/FreshSignals.h"

extern char** environ;

namespace platform {
namespace {

std::mutex programLock;  // guards program
std::string program = "/proc/self/exe";

constexpr const char* kBoxFlag = "--message-box";
// Where a box finds the turn its program's boxes share.
constexpr int kTurnDescriptor = 3;
// How long the program waits for a box to end its group before killing the group itself.
constexpr auto kEndGrace = std::chrono::seconds(5);
// A box's text is at most this share of the screen's width, so that a box fits a small desktop.
constexpr int kTextWidthPercent = 60;
// What the windowing library's box adds around its text, on each side.
constexpr int kBoxMargin = 14;
// A box over the program's window leaves this much of the window showing on each side...
constexpr int kWindowEdge = 12;
// ...but its text is never narrower than this, or a line would hold only a word or two.
constexpr int kMinTextWidth = 200;
// The font the windowing library's box draws with on X; measured with the same, lines fit exactly.
constexpr const char* kBoxFontSet = "-*-*-medium-r-normal--*-120-*-*-*-*-*-*";
constexpr const char* kBoxFontLatin1 = "-*-*-medium-r-normal--0-120-*-*-p-0-iso8859-1";

// Box process side. The library forks the process that draws, and that process keeps this one's
// signal handlers: a signal ends it at once, while the box process itself only notes the request and
// lets its watcher end the group, so that it can reap what it forked before it goes.
pid_t boxPid = 0;
// Set by the signal handler on whichever thread takes the signal, read by others: lock-free atomic.
std::atomic<bool> endRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void onEndSignal(int) {
    if (getpid() != boxPid) _exit(0);
    endRequested.store(true);
}

// Watches the lifeline (the box's standard input, whose other end only the program holds): at its end,
// or at a signal, the group's other processes are told to end until this one has gone, its box with them.
void watchLifeline() {
    bool ending = false;
    int tries = 0;
    for (;;) {
        if (!ending) {
            pollfd lifeline{0, POLLIN, 0};
            if (poll(&lifeline, 1, 100) > 0) {
                char byte;
                const ssize_t got = read(0, &byte, 1);
                if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) ending = true;
            }
            if (endRequested.load()) ending = true;
            continue;
        }
        // Told again and again: the library may not have forked yet when the request came.
        kill(0, tries < 50 ? SIGTERM : SIGKILL);
        ++tries;
        usleep(100 * 1000);
    }
}

// The width of each line as the library's box will draw it, or an estimate without the font.
class BoxTextMeasure {
public:
    BoxTextMeasure() {
        std::setlocale(LC_ALL, "");
        m_display = XOpenDisplay(nullptr);
        if (m_display == nullptr) return;
        m_screenWidth = DisplayWidth(m_display, DefaultScreen(m_display));
        char** missing = nullptr;
        int missingCount = 0;
        char* fallback = nullptr;
        m_fontSet = XCreateFontSet(m_display, kBoxFontSet, &missing, &missingCount, &fallback);
        if (missing != nullptr) XFreeStringList(missing);
        if (m_fontSet == nullptr) m_font = XLoadQueryFont(m_display, kBoxFontLatin1);
    }
    ~BoxTextMeasure() {
        if (m_fontSet != nullptr) XFreeFontSet(m_display, m_fontSet);
        if (m_font != nullptr) XFreeFont(m_display, m_font);
        if (m_display != nullptr) XCloseDisplay(m_display);
    }
    BoxTextMeasure(const BoxTextMeasure&) = delete;
    BoxTextMeasure& operator=(const BoxTextMeasure&) = delete;

    int screenWidth() const { return m_screenWidth; }
    // The window's width, 0 when it cannot be read.
    int windowWidth(unsigned long window) const {
        XWindowAttributes attributes{};
        if (m_display == nullptr || window == 0 || XGetWindowAttributes(m_display, window, &attributes) == 0)
            return 0;
        return attributes.width;
    }
    int width(const std::string& line) const {
        const int length = static_cast<int>(line.size());
        if (m_fontSet != nullptr) {
            XRectangle ink, logical;
            Xutf8TextExtents(m_fontSet, line.data(), length, &ink, &logical);
            return logical.width;
        }
        if (m_font != nullptr) return XTextWidth(m_font, line.data(), length);
        return length * 9;
    }

private:
    Display* m_display = nullptr;
    XFontSet m_fontSet = nullptr;
    XFontStruct* m_font = nullptr;
    int m_screenWidth = 0;
};

// A window that goes while the box looks at it (the program's, closed) is no reason to end the box.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

std::string programName() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "quill";
    path[length] = 0;
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// Whether the window's property (a list of atoms of the type) holds the atom wanted.
bool windowHasAtom(Display* display, Window window, Atom property, Atom type, Atom wanted) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, window, property, 0, 32, False, type, &actualType, &format, &count,
                           &after, &data) == Success &&
        actualType == type && format == 32 && data != nullptr) {
        const auto* atoms = reinterpret_cast<const unsigned long*>(data);
        found = std::find(atoms, atoms + count, wanted) != atoms + count;
    }
    if (data != nullptr) XFree(data);
    return found;
}

// The window's name as the desktop shows it, empty when it has none.
std::string windowNetName(Display* display, Window window, Atom netName, Atom utf8) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &actualType, &format, &count,
                           &after, &data) == Success &&
        actualType == utf8 && format == 8 && data != nullptr)
        name.assign(reinterpret_cast<const char*>(data), count);
    if (data != nullptr) XFree(data);
    return name;
}

// Whether a window manager runs on the display (one holds the root's redirection of its children).
bool windowManagerRuns(Display* display) {
    XWindowAttributes root{};
    return XGetWindowAttributes(display, DefaultRootWindow(display), &root) != 0 &&
           (root.all_event_masks & SubstructureRedirectMask) != 0;
}

// A connection of its own to the display, watched by a thread of its own from before the box is made.
// The owner calls stop() first in its destructor, before the members its watcher reads are gone.
class DisplayWatcher {
public:
    DisplayWatcher(const DisplayWatcher&) = delete;
    DisplayWatcher& operator=(const DisplayWatcher&) = delete;

protected:
    DisplayWatcher() = default;
    ~DisplayWatcher() { stop(); }

    // Watching before the box is made, or its creation could pass unseen.
    template <typename Watch>
    void startWatching(Watch watch) {
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        XSync(m_display, False);
        m_stopFd = eventfd(0, EFD_CLOEXEC);
        m_watcher = std::thread(std::move(watch));
    }

    void stop() {
        m_stop.store(true);
        if (m_stopFd >= 0) {
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = write(m_stopFd, &one, sizeof one);
        }
        if (m_watcher.joinable()) m_watcher.join();
        if (m_stopFd >= 0) close(m_stopFd);
        m_stopFd = -1;
        if (m_display != nullptr) XCloseDisplay(m_display);
        m_display = nullptr;
    }

    bool stopping() const { return m_stop.load(); }

    // Asleep until the display or the stop rings; without the stop's descriptor, a tenth of a second
    // at most, and so too where the watcher has something to look at again now and then.
    void waitForEvents(bool untilRung) {
        pollfd watched[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        poll(watched, m_stopFd >= 0 ? 2 : 1, untilRung && m_stopFd >= 0 ? -1 : 100);
    }

    // Used by the watcher alone once it has started.
    Display* m_display = nullptr;

private:
    std::atomic<bool> m_stop{false};
    // Rung by stop(), so that a watcher asleep on the display wakes to stop.
    int m_stopFd = -1;
    std::thread m_watcher;
};

// The library's box window has no class, machine or process id, and is made by the process it forks:
// this watches the windows made on the screen from before the box is asked for, and gives the first
// dialog with the box's title that is transient for the parent the program's class (the parent's own),
// the machine and this process's id, whose end ends the box's whole group. Boxes shown at once look
// alike: each takes the turn its program hands its boxes (turn, an open file of the program's own),
// held until its window is tagged (or the box ends), before it is shown, so that the window a tagger
// finds is its own box's. Boxes of other programs, which have windows of their own, never wait for it.
class BoxWindowTagger : DisplayWatcher {
public:
    BoxWindowTagger(const std::string& title, unsigned long parent, int turn)
        : m_title(title), m_parent(parent) {
        // Opened anew: a lock held through the description every box inherits would exclude no one.
        if (turn >= 0) m_turn = open(("/proc/self/fd/" + std::to_string(turn)).c_str(), O_RDONLY | O_CLOEXEC);
        // Interrupted when the box is asked to end, which then shows nothing.
        while (m_turn >= 0 && flock(m_turn, LOCK_EX) != 0 && errno == EINTR && !endRequested.load()) {
        }
        m_display = XOpenDisplay(nullptr);
        if (m_display == nullptr) {
            if (m_turn >= 0) flock(m_turn, LOCK_UN);
            return;
        }
        m_root = DefaultRootWindow(m_display);
        m_dialogType = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        m_windowType = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False);
        m_netName = XInternAtom(m_display, "_NET_WM_NAME", False);
        m_utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        m_className = m_classClass = programName();
        XClassHint parentClass{};
        if (XGetClassHint(m_display, m_parent, &parentClass) != 0) {
            if (parentClass.res_name != nullptr) m_className = parentClass.res_name;
            if (parentClass.res_class != nullptr) m_classClass = parentClass.res_class;
        }
        if (parentClass.res_name != nullptr) XFree(parentClass.res_name);
        if (parentClass.res_class != nullptr) XFree(parentClass.res_class);
        startWatching([this] { watch(); });
    }
    ~BoxWindowTagger() {
        stop();
        if (m_turn >= 0) close(m_turn);
    }

private:
    void watch() {
        std::vector<Window> made;
        while (!stopping()) {
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (m_tagged && event.type == DestroyNotify && event.xdestroywindow.window == m_box) {
                    // Another program destroyed the box (or the box closed): what draws it would wait on
                    // a window that is gone, unseen, until the program ended.
                    endRequested.store(true);
                    return;
                }
                if (m_placed) continue;
                if (event.type == CreateNotify && event.xcreatewindow.parent == m_root &&
                    !event.xcreatewindow.override_redirect) {
                    const Window window = event.xcreatewindow.window;
                    made.push_back(window);
                    // Its properties may all be set already; later ones are seen as they come, and so
                    // is its showing.
                    XSelectInput(m_display, window, PropertyChangeMask | StructureNotifyMask);
                    XSync(m_display, False);
                    tagIfTheBox(window);
                } else if (event.type == PropertyNotify &&
                           std::find(made.begin(), made.end(), event.xproperty.window) != made.end()) {
                    tagIfTheBox(event.xproperty.window);
                } else if (m_tagged && event.type == MapNotify && event.xmap.window == m_box) {
                    placeOverParent();
                } else if (m_tagged && event.type == ConfigureNotify && event.xconfigure.window == m_box) {
                    // The window manager's answer to a move: looked at again, moved again if it is
                    // not where it was asked to go.
                    m_movePending = 0;
                    placeOverParent();
                }
            }
            // Tagged once shown, or a move answered by nothing: looked at again now and then.
            if (m_tagged && !m_placed && (m_movePending == 0 || --m_movePending == 0) && isViewable(m_box))
                placeOverParent();
            // Once placed, only the box's end is waited for.
            waitForEvents(m_placed);
        }
    }

    bool isViewable(Window window) {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(m_display, window, &attributes) != 0 &&
               attributes.map_state == IsViewable;
    }

    // The library puts its box a third of the way down the parent; over the game that is where the
    // menu's buttons are. The box goes to the middle of the parent instead, inside the screen.
    // Asked again each time the window manager answers, until the box is there (within a pixel) or
    // kMaxMoves moves have been asked for.
    void placeOverParent() {
        if (m_placed || !isViewable(m_box)) return;
        XWindowAttributes parent{}, box{};
        Window child = 0;
        int parentX = 0, parentY = 0, boxX = 0, boxY = 0;
        if (XGetWindowAttributes(m_display, m_parent, &parent) == 0 ||
            XGetWindowAttributes(m_display, m_box, &box) == 0 ||
            !XTranslateCoordinates(m_display, m_parent, m_root, 0, 0, &parentX, &parentY, &child) ||
            !XTranslateCoordinates(m_display, m_box, m_root, 0, 0, &boxX, &boxY, &child)) {
            m_placed = true;
            return;
        }
        long frame[4] = {0, 0, 0, 0};  // left, right, top, bottom
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, m_box, XInternAtom(m_display, "_NET_FRAME_EXTENTS", False), 0, 4,
                               False, XA_CARDINAL, &actualType, &format, &count, &after, &data) == Success &&
            actualType == XA_CARDINAL && format == 32 && count == 4 && data != nullptr)
            std::copy_n(reinterpret_cast<const long*>(data), 4, frame);
        if (data != nullptr) XFree(data);
        int x = parentX + (parent.width - box.width) / 2 - static_cast<int>(frame[0]);
        int y = parentY + (parent.height - box.height) / 2 - static_cast<int>(frame[2]);
        const int screenWidth = DisplayWidth(m_display, DefaultScreen(m_display));
        const int screenHeight = DisplayHeight(m_display, DefaultScreen(m_display));
        x = std::max(0, std::min(x, screenWidth - box.width - static_cast<int>(frame[0] + frame[1])));
        y = std::max(0, std::min(y, screenHeight - box.height - static_cast<int>(frame[2] + frame[3])));
        const int atX = boxX - static_cast<int>(frame[0]), atY = boxY - static_cast<int>(frame[2]);
        if ((std::abs(atX - x) <= 1 && std::abs(atY - y) <= 1) || m_moves >= kMaxMoves) {
            m_placed = true;
            return;
        }
        ++m_moves;
        // The outer corner, as the window manager reads a move of a window it frames.
        XMoveWindow(m_display, m_box, x, y);
        XSync(m_display, False);
        m_movePending = kMoveAnswerPolls;
    }

    void tagIfTheBox(Window window) {
        if (m_tagged) return;
        if (!hasAtom(window, m_windowType, XA_ATOM, m_dialogType) || netName(window) != m_title) return;
        Window transientFor = 0;
        if (XGetTransientForHint(m_display, window, &transientFor) == 0 || transientFor != m_parent) return;
        XClassHint present{};
        if (XGetClassHint(m_display, window, &present) != 0) {
            // Another box's window, tagged by its own process already.
            if (present.res_name != nullptr) XFree(present.res_name);
            if (present.res_class != nullptr) XFree(present.res_class);
            return;
        }
        XClassHint hint{m_className.data(), m_classClass.data()};
        XSetClassHint(m_display, window, &hint);
        char host[256] = {};
        if (gethostname(host, sizeof host - 1) == 0) {
            XChangeProperty(m_display, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(host),
                            static_cast<int>(std::strlen(host)));
        }
        const unsigned long pid = static_cast<unsigned long>(getpid());
        XChangeProperty(m_display, window, m_pidAtom, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        XSync(m_display, False);
        m_tagged = true;
        m_box = window;
        // The next box may be shown.
        flock(m_turn, LOCK_UN);
    }

    bool hasAtom(Window window, Atom property, Atom type, Atom wanted) {
        return windowHasAtom(m_display, window, property, type, wanted);
    }

    std::string netName(Window window) { return windowNetName(m_display, window, m_netName, m_utf8); }

    const std::string m_title;
    const unsigned long m_parent;
    std::string m_className;
    std::string m_classClass;
    // Used by the watcher alone once it has started.
    Window m_root = 0;
    Atom m_dialogType = 0, m_windowType = 0, m_netName = 0, m_utf8 = 0, m_pidAtom = 0;
    bool m_tagged = false;
    Window m_box = 0;
    bool m_placed = false;
    static constexpr int kMaxMoves = 5;
    int m_moves = 0;
    // Polls left before a move no answer came to is looked at again.
    static constexpr int kMoveAnswerPolls = 10;
    int m_movePending = 0;
    int m_turn = -1;
};

// Without a window manager nothing gives a box standing alone the keyboard, and Return would go to what
// lies under the pointer: the box takes it once it is shown, as the program's window does at its first
// show. Its window is the first dialog with the box's title made after this started watching (by the
// process the library forks to draw).
class BoxKeyboardTaker : DisplayWatcher {
public:
    explicit BoxKeyboardTaker(const std::string& title) : m_title(title) {
        m_display = XOpenDisplay(nullptr);
        if (m_display == nullptr) return;
        // Where one runs, the focus is the window manager's to give.
        if (windowManagerRuns(m_display)) {
            XCloseDisplay(m_display);
            m_display = nullptr;
            return;
        }
        m_dialogType = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        m_windowType = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False);
        m_netName = XInternAtom(m_display, "_NET_WM_NAME", False);
        m_utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        startWatching([this] { watch(); });
    }
    ~BoxKeyboardTaker() { stop(); }

private:
    void watch() {
        const Window root = DefaultRootWindow(m_display);
        std::vector<Window> made;
        while (!stopping()) {
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == CreateNotify && event.xcreatewindow.parent == root &&
                    !event.xcreatewindow.override_redirect) {
                    made.push_back(event.xcreatewindow.window);
                } else if (event.type == MapNotify && event.xmap.event == root &&
                           std::find(made.begin(), made.end(), event.xmap.window) != made.end() &&
                           windowHasAtom(m_display, event.xmap.window, m_windowType, XA_ATOM, m_dialogType) &&
                           windowNetName(m_display, event.xmap.window, m_netName, m_utf8) == m_title) {
                    if (!windowManagerRuns(m_display))
                        XSetInputFocus(m_display, event.xmap.window, RevertToPointerRoot, CurrentTime);
                    XSync(m_display, False);
                    return;
                }
            }
            waitForEvents(true);
        }
    }

    const std::string m_title;
    // Used by the watcher alone once it has started.
    Atom m_dialogType = 0, m_windowType = 0, m_netName = 0, m_utf8 = 0;
};

// The turn every box of this program takes before it shows: a file of its own, never on a disk.
int boxTurn() {
    static const int turn = [] {
        const int made = memfd_create("quill-box-turn", MFD_CLOEXEC);
        // Above the descriptors a box's are moved to, so that handing it on is never a no-op.
        if (made < 0 || made > kTurnDescriptor) return made;
        const int moved = fcntl(made, F_DUPFD_CLOEXEC, kTurnDescriptor + 1);
        close(made);
        return moved;
    }();
    return turn;
}

}  // namespace

MessageBoxProcess::~MessageBoxProcess() {
    end();
}

bool MessageBoxProcess::start(Kind kind, const std::string& title, const std::string& text,
                              unsigned long parent) {
    if (m_started) return false;
    std::string path;
    {
        std::lock_guard<std::mutex> guard(programLock);
        path = program;
    }
    int lifeline[2];
    if (pipe2(lifeline, O_CLOEXEC) != 0) return false;
    // A program started with its standard input closed gets the pipe there; moved up, it is still the
    // box's input after the exec.
    if (lifeline[0] <= 2) {
        const int moved = fcntl(lifeline[0], F_DUPFD_CLOEXEC, 3);
        close(lifeline[0]);
        lifeline[0] = moved;
        if (moved < 0) {
            close(lifeline[1]);
            return false;
        }
    }
    std::string flag = kBoxFlag;
    std::string kindName = kind == Kind::Error ? "error" : "information";
    std::string titleCopy = title;
    std::string textCopy = text;
    std::string parentName = std::to_string(parent);
    const int turn = boxTurn();
    std::string turnName = std::to_string(kTurnDescriptor);
    char* argv[] = {path.data(),
                    flag.data(),
                    kindName.data(),
                    titleCopy.data(),
                    textCopy.data(),
                    parentName.data(),
                    turn >= 0 ? turnName.data() : nullptr,
                    nullptr};
    // The box reads its lifeline as its input and writes nowhere: a program reading this one's output
    // through a pipe must not wait for a box the player has not closed.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, lifeline[0], 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    if (turn >= 0) posix_spawn_file_actions_adddup2(&files, turn, kTurnDescriptor);
    // The box starts with the signals as a fresh program has them, whatever this thread blocks, and
    // leads a group of its own, which it ends as one.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    const short fresh = setFreshSignals(attributes, {SIGINT, SIGTERM, SIGHUP, SIGPIPE});
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, fresh | POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, path.c_str(), &files, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    close(lifeline[0]);
    if (error != 0) {
        close(lifeline[1]);
        return false;
    }
    m_pid = pid;
    m_lifeline = lifeline[1];
    m_started = true;
    m_reaper = std::thread([this] { reap(); });
    return true;
}

void MessageBoxProcess::reap() {
    // Waited for without reaping first: until it is reaped, the box's id cannot be given to another
    // process, so its group can still be signalled safely.
    siginfo_t info;
    int waited;
    while ((waited = waitid(P_PID, m_pid, &info, WEXITED | WNOWAIT)) < 0 && errno == EINTR) {
    }
    std::lock_guard<std::mutex> guard(m_lock);
    if (waited == 0) {
        // However the box ended, what it drew with goes with it.
        kill(-m_pid, SIGKILL);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    m_reaped = true;
    m_reapedSignal.notify_all();
}

bool MessageBoxProcess::closed() {
    std::lock_guard<std::mutex> guard(m_lock);
    return !m_started || m_reaped;
}

void MessageBoxProcess::waitUntilClosed(const std::function<bool()>& stop) {
    while (!closed()) {
        if (stop && stop()) break;
        if (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    end();
}

void MessageBoxProcess::end() {
    if (!m_started) return;
    if (m_lifeline >= 0) {
        close(m_lifeline);
        m_lifeline = -1;
    }
    {
        std::unique_lock<std::mutex> guard(m_lock);
        // The box ends what it drew with and then itself; the lifeline would tell it too, a little later.
        if (!m_reaped) kill(-m_pid, SIGTERM);
        if (!m_reapedSignal.wait_for(guard, kEndGrace, [this] { return m_reaped; })) kill(-m_pid, SIGKILL);
    }
    if (m_reaper.joinable()) m_reaper.join();
}

std::string MessageBoxProcess::wrapText(const std::string& text, int width,
                                        const std::function<int(const std::string&)>& measure) {
    std::string wrapped;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line;
        size_t at = start;
        while (at < end) {
            size_t space = text.find(' ', at);
            if (space == std::string::npos || space > end) space = end;
            const std::string word = text.substr(at, space - at);
            if (line.empty()) {
                line = word;
            } else if (measure(line + " " + word) <= width) {
                line += " " + word;
            } else {
                wrapped += line + "\n";
                line = word;
            }
            at = space + 1;
        }
        wrapped += line;
        if (end < text.size()) wrapped += "\n";
        start = end + 1;
    }
    return wrapped;
}

bool MessageBoxProcess::runAsBoxProgram(int argc, char** argv) {
    if (argc < 5 || argc > 7 || std::strcmp(argv[1], kBoxFlag) != 0) return false;
    boxPid = getpid();
    // The group ended at the end is the box's own, also when it was started by hand.
    if (getpgrp() != boxPid) setpgid(0, 0);
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    // One the program was started with ignored stays so, but SIGTERM: the box and the program end the
    // box's group with it.
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        if (signal == SIGTERM || !EndSignals::startedIgnored(signal)) sigaction(signal, &action, nullptr);
    // The program holds them from its start until its host can take them; a box takes them at once.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&endSignals, signal);
    pthread_sigmask(SIG_UNBLOCK, &endSignals, nullptr);
    std::thread(watchLifeline).detach();
    // Three connections of this process's own, each used by one thread.
    XInitThreads();
    XSetErrorHandler(ignoreXError);
    const unsigned long parent = argc >= 6 ? std::strtoul(argv[5], nullptr, 10) : 0;
    int turn = argc == 7 ? std::atoi(argv[6]) : -1;
    // Nothing the box starts (a helper of the library's) keeps the turn open; a number that names no
    // open file (a box started by hand) is no turn.
    if (turn >= 0 && fcntl(turn, F_SETFD, FD_CLOEXEC) != 0) turn = -1;
    std::string text = argv[4];
    // Kept open until the box closes: were it the server's only client, closing it would reset the
    // server (or end it) just as the library connects to draw, and the box would never show.
    const BoxTextMeasure measure;
    if (measure.screenWidth() > 0) {
        int width = measure.screenWidth() * kTextWidthPercent / 100;
        // Over the program's window, no wider than the window.
        if (const int parentWidth = measure.windowWidth(parent); parentWidth > 0)
            width = std::min(width, parentWidth - 2 * kWindowEdge);
        width = std::max(width - 2 * kBoxMargin, kMinTextWidth);
        text = wrapText(text, width, [&](const std::string& line) { return measure.width(line); });
    }
    // The library's box takes the program's window as its parent only as a window of its own: the
    // window is wrapped, never changed (the library leaves a window it did not make in place).
    SDL_Window* parentWindow = nullptr;
    if (parent != 0) {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            parentWindow =
                SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(parent)));
        }
    }
    // A box with no window of the program's stands alone, as the library makes it.
    std::optional<BoxWindowTagger> tagger;
    if (parentWindow != nullptr) tagger.emplace(argv[3], parent, turn);
    // What the box draws with keeps none of it: the tagger holds a description of its own.
    if (turn >= 0) close(turn);
    // Only a box standing alone: a second watcher beside the tagger's while the library forks what draws
    // the box has left the drawing process waiting for ever on the sanitizer's allocator.
    std::optional<BoxKeyboardTaker> keyboard;
    if (!tagger && !endRequested.load()) keyboard.emplace(argv[3]);
    const Uint32 flags =
        std::strcmp(argv[2], "error") == 0 ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    // Without a display there is no box; the program's stderr has said it already.
    if (!endRequested.load()) SDL_ShowSimpleMessageBox(flags, argv[3], text.c_str(), parentWindow);
    keyboard.reset();
    tagger.reset();
    if (parentWindow != nullptr) SDL_DestroyWindow(parentWindow);
    if (parent != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

void MessageBoxProcess::setProgramForTests(const std::string& path) {
    std::lock_guard<std::mutex> guard(programLock);
    program = path;
}

}  // namespace platform
