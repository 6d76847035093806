// Preloaded into a program under test: holds the program's main thread at one of its calls to the X
// display on the way out, as a display that stops there would, until the test lets it go (having ended
// the server meanwhile). The way out begins where the window is withdrawn (XWithdrawWindow). With
// QUILL_HOLD_X naming a directory and QUILL_HOLD_X_AT a number K, the hold is at the withdraw itself (K
// 0) or at the K-th exchange with the display after it (a poll of the display's connection, a read or a
// write on it); with QUILL_HOLD_X_WRITES set, only writes are counted. The shim makes "held" in the
// directory, naming the call and the Xlib function it came from, and goes on once "release" appears
// (five minutes at most, so that nothing is held for ever). No hold comes when the way out has fewer. Two
// other holds are named below.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

static int armed;
static long counted;

static int onMainThread(void) {
    return gettid() == getpid();
}

// Whether the descriptor is a connection to a local X server.
static int isDisplay(int fd) {
    struct sockaddr_un peer;
    socklen_t length = sizeof peer;
    memset(&peer, 0, sizeof peer);
    if (getpeername(fd, (struct sockaddr*)&peer, &length) != 0 || peer.sun_family != AF_UNIX) return 0;
    // An abstract name starts with a zero byte.
    const char* path = peer.sun_path[0] == 0 ? peer.sun_path + 1 : peer.sun_path;
    return strstr(path, "/.X11-unix/X") != NULL;
}

// The Xlib function the call came from, for the test's report.
static const char* xlibCaller(void) {
    void* frames[32];
    const int depth = backtrace(frames, 32);
    for (int i = 1; i < depth; ++i) {
        Dl_info info;
        if (dladdr(frames[i], &info) != 0 && info.dli_fname != NULL &&
            strstr(info.dli_fname, "libX11") != NULL && info.dli_sname != NULL && info.dli_sname[0] != '_')
            return info.dli_sname;
    }
    return "?";
}

static void hold(const char* call) {
    const char* directory = getenv("QUILL_HOLD_X");
    char held[4096], release[4096];
    snprintf(held, sizeof held, "%s/held", directory);
    snprintf(release, sizeof release, "%s/release", directory);
    FILE* marker = fopen(held, "w");
    if (marker != NULL) {
        fprintf(marker, "%ld %s in %s\n", counted, call, xlibCaller());
        fclose(marker);
    }
    const struct timespec step = {0, 20 * 1000 * 1000};
    for (int i = 0; i < 5 * 60 * 50 && access(release, F_OK) != 0; ++i) nanosleep(&step, NULL);
}

// Counts an exchange with the display on the way out, and holds at the one asked for.
static void exchange(const char* call, int fd, int isWrite) {
    if (!armed || !onMainThread() || getenv("QUILL_HOLD_X") == NULL ||
        getenv("QUILL_HOLD_X_SIGNALS_BACK") != NULL)
        return;
    if (getenv("QUILL_HOLD_X_WRITES") != NULL && !isWrite) return;
    if (fd >= 0 && !isDisplay(fd)) return;
    const char* at = getenv("QUILL_HOLD_X_AT");
    if (++counted == (at != NULL ? atol(at) : 0)) hold(call);
}

// With QUILL_HOLD_X_START set, the program is held instead where it first sets Xlib's handlers, before the
// windowing library has started: the earliest moment of its start that the shim can see.
XIOErrorHandler XSetIOErrorHandler(XIOErrorHandler handler) {
    static int started;
    if (onMainThread() && getenv("QUILL_HOLD_X") != NULL && getenv("QUILL_HOLD_X_START") != NULL &&
        !__atomic_exchange_n(&started, 1, __ATOMIC_SEQ_CST))
        hold("XSetIOErrorHandler");
    XIOErrorHandler (*real)(XIOErrorHandler) = dlsym(RTLD_NEXT, "XSetIOErrorHandler");
    return real(handler);
}

int XWithdrawWindow(Display* display, Window window, int screen) {
    if (onMainThread() && getenv("QUILL_HOLD_X") != NULL &&
        !__atomic_exchange_n(&armed, 1, __ATOMIC_SEQ_CST)) {
        const char* at = getenv("QUILL_HOLD_X_AT");
        if ((at == NULL || atol(at) == 0) && getenv("QUILL_HOLD_X_SIGNALS_BACK") == NULL)
            hold("XWithdrawWindow");
    }
    int (*real)(Display*, Window, int) = dlsym(RTLD_NEXT, "XWithdrawWindow");
    return real(display, window, screen);
}

// With QUILL_HOLD_X_SIGNALS_BACK set, the hold is instead at the windowing library's quit on the way out,
// just before it: where the library gives back the signals it took, had it taken them.
void SDL_QuitSubSystem(unsigned int flags) {
    static int quitting;
    if (armed && onMainThread() && getenv("QUILL_HOLD_X_SIGNALS_BACK") != NULL &&
        !__atomic_exchange_n(&quitting, 1, __ATOMIC_SEQ_CST))
        hold("SDL_QuitSubSystem");
    void (*real)(unsigned int) = dlsym(RTLD_NEXT, "SDL_QuitSubSystem");
    real(flags);
}

int poll(struct pollfd* fds, nfds_t count, int timeout) {
    for (nfds_t i = 0; armed && i < count; ++i) {
        if (fds[i].fd >= 0 && isDisplay(fds[i].fd)) {
            exchange("poll", -1, 0);
            break;
        }
    }
    int (*real)(struct pollfd*, nfds_t, int) = dlsym(RTLD_NEXT, "poll");
    return real(fds, count, timeout);
}

ssize_t writev(int fd, const struct iovec* vector, int count) {
    exchange("writev", fd, 1);
    ssize_t (*real)(int, const struct iovec*, int) = dlsym(RTLD_NEXT, "writev");
    return real(fd, vector, count);
}

ssize_t sendmsg(int fd, const struct msghdr* message, int flags) {
    exchange("sendmsg", fd, 1);
    ssize_t (*real)(int, const struct msghdr*, int) = dlsym(RTLD_NEXT, "sendmsg");
    return real(fd, message, flags);
}

ssize_t recvmsg(int fd, struct msghdr* message, int flags) {
    exchange("recvmsg", fd, 0);
    ssize_t (*real)(int, struct msghdr*, int) = dlsym(RTLD_NEXT, "recvmsg");
    return real(fd, message, flags);
}

ssize_t recv(int fd, void* buffer, size_t length, int flags) {
    exchange("recv", fd, 0);
    ssize_t (*real)(int, void*, size_t, int) = dlsym(RTLD_NEXT, "recv");
    return real(fd, buffer, length, flags);
}

ssize_t read(int fd, void* buffer, size_t length) {
    if (armed) exchange("read", fd, 0);
    ssize_t (*real)(int, void*, size_t) = dlsym(RTLD_NEXT, "read");
    return real(fd, buffer, length);
}
