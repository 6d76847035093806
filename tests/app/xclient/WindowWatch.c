// Another program on the window scripts' private display, looking at the game's window (found by its
// title) as a player's screen shows it. Usage: window-watch MODE TITLE SECONDS, on $DISPLAY, giving up
// after SECONDS; it says "ready" once it watches, and then one line per thing seen:
//   first-sight: the window's pixels at the moment it first comes on the screen ("first-sight LIT ALL",
//     LIT the pixels that are not black), then how long it stays black ("lit-after-ms MS", for people:
//     nothing is decided by it). Then, once the window shows another picture, the server paints the
//     window's background where it is uncovered: "uncovered same" when that leaves the picture as it is,
//     "uncovered changed N" (N pixels) when a background still holds an older one.
//   first-sight-late-frame: the same, the watch standing in for a window manager whose frame is mapped a
//     moment after the window in it.
//   close-then-destroy: a second after the window first came on the screen, it is closed as a window
//     manager closes it and destroyed at once ("closed and destroyed").
//   destroy-at-map: stands in for a window manager until the game's window is destroyed in place of its
//     first map ("destroyed"); every other window is mapped and configured as asked.
// With WINDOW_WATCH_SAVE naming a file, the first sight is written there as a PPM picture for a person.
// Exit status 0 when it saw what it watched for, 1 when SECONDS passed first, 2 on a usage or display
// fault.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>

static int redirectRefused;

// The game's window may go at any moment: a request on a window gone is no fault of the watch.
static int ignoreFailedRequest(Display* display, XErrorEvent* error) {
    (void)display;
    if (error->error_code == BadAccess) redirectRefused = 1;
    return 0;
}

static double nowMs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

static int titled(Display* display, Window window, const char* title) {
    char* name = NULL;
    int same = XFetchName(display, window, &name) != 0 && name != NULL && strcmp(name, title) == 0;
    if (name != NULL) XFree(name);
    return same;
}

// The window's part that lies on the screen, as XGetImage needs it; NULL when the window is gone.
static XImage* grab(Display* display, Window window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return NULL;
    int x = 0, y = 0;
    Window child;
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return NULL;
    const int left = x < 0 ? -x : 0, top = y < 0 ? -y : 0;
    int right = attributes.width, bottom = attributes.height;
    if (x + right > DisplayWidth(display, DefaultScreen(display)))
        right = DisplayWidth(display, DefaultScreen(display)) - x;
    if (y + bottom > DisplayHeight(display, DefaultScreen(display)))
        bottom = DisplayHeight(display, DefaultScreen(display)) - y;
    if (right <= left || bottom <= top) return NULL;
    return XGetImage(display, window, left, top, (unsigned)(right - left), (unsigned)(bottom - top),
                     AllPlanes, ZPixmap);
}

static long litPixels(XImage* image) {
    long lit = 0;
    if (image->bits_per_pixel == 32) {
        for (int y = 0; y < image->height; ++y) {
            const unsigned int* row = (const unsigned int*)(image->data + (long)y * image->bytes_per_line);
            for (int x = 0; x < image->width; ++x)
                if ((row[x] & 0xFFFFFF) != 0) ++lit;
        }
        return lit;
    }
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            if ((XGetPixel(image, x, y) & 0xFFFFFF) != 0) ++lit;
    return lit;
}

// FILE as a binary PPM, for a person to look at.
static void savePicture(XImage* image, const char* path) {
    FILE* file = fopen(path, "wb");
    if (file == NULL) return;
    fprintf(file, "P6\n%d %d\n255\n", image->width, image->height);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const unsigned char rgb[3] = {(unsigned char)(pixel >> 16), (unsigned char)(pixel >> 8),
                                          (unsigned char)pixel};
            fwrite(rgb, 1, 3, file);
        }
    fclose(file);
}

static long differentPixels(XImage* a, XImage* b) {
    if (a->width != b->width || a->height != b->height) return (long)a->width * a->height;
    long different = 0;
    for (int y = 0; y < a->height; ++y)
        for (int x = 0; x < a->width; ++x)
            if ((XGetPixel(a, x, y) & 0xFFFFFF) != (XGetPixel(b, x, y) & 0xFFFFFF)) ++different;
    return different;
}

// The next event, or 0 when the deadline passed first.
static int nextEvent(Display* display, XEvent* event, double deadline) {
    while (XPending(display) == 0) {
        const double left = deadline - nowMs();
        if (left <= 0) return 0;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(ConnectionNumber(display), &readable);
        struct timeval wait = {(time_t)(left / 1000), (suseconds_t)((long)left % 1000 * 1000)};
        select(ConnectionNumber(display) + 1, &readable, NULL, NULL, &wait);
    }
    XNextEvent(display, event);
    return 1;
}

static void pause100ms(void) {
    const struct timespec step = {0, 100 * 1000 * 1000};
    nanosleep(&step, NULL);
}

static void configureAsAsked(Display* display, const XConfigureRequestEvent* request) {
    XWindowChanges changes = {
        request->x,     request->y,     request->width, request->height, request->border_width,
        request->above, request->detail};
    XConfigureWindow(display, request->window, (unsigned)request->value_mask, &changes);
}

// Selects the window's events; true when it is on the screen already (a watch slowed by a loaded machine
// comes to a window's creation after its map, and is told of no change of its visibility).
static int watchNewWindow(Display* display, Window window, long events) {
    XSelectInput(display, window, events);
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

// As a window manager whose frame comes a moment after the window: the window is mapped in a frame of
// its own, which is mapped 300 ms later.
static void mapInLateFrame(Display* display, Window window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) return;
    const Window frame =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, (unsigned)attributes.width,
                            (unsigned)attributes.height, 0, 0, 0);
    // Back on the root when the watch ends: the game's window outlives the frame.
    XAddToSaveSet(display, window);
    XReparentWindow(display, window, frame, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    for (int i = 0; i < 3; ++i) pause100ms();
    XMapWindow(display, frame);
}

static int firstSight(Display* display, const char* title, int lateFrame, double deadline) {
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask | (lateFrame ? SubstructureRedirectMask : 0));
    XSync(display, False);
    if (redirectRefused) {
        fprintf(stderr, "window-watch: another window manager runs\n");
        return 2;
    }
    printf("ready\n");
    fflush(stdout);
    Window game = 0;
    XImage* first = NULL;
    XEvent event;
    while (first == NULL) {
        if (!nextEvent(display, &event, deadline)) return 1;
        Window visible = 0;
        if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
            // Every new window is watched: the game's has no title yet when it is made.
            if (watchNewWindow(display, event.xcreatewindow.window,
                               StructureNotifyMask | VisibilityChangeMask))
                visible = event.xcreatewindow.window;
        } else if (event.type == MapRequest) {
            if (titled(display, event.xmaprequest.window, title))
                mapInLateFrame(display, event.xmaprequest.window);
            else
                XMapWindow(display, event.xmaprequest.window);
        } else if (event.type == ConfigureRequest) {
            configureAsAsked(display, &event.xconfigurerequest);
        } else if (event.type == VisibilityNotify && event.xvisibility.state != VisibilityFullyObscured) {
            visible = event.xvisibility.window;
        }
        if (visible == 0) continue;
        // Looked at before anything else is asked, the title after.
        XImage* image = grab(display, visible);
        if (image != NULL && titled(display, visible, title)) {
            game = visible;
            first = image;
        } else if (image != NULL) {
            XDestroyImage(image);
        }
    }
    const double seen = nowMs();
    double litAt = seen;
    const long firstLit = litPixels(first);
    printf("first-sight %ld %ld\n", firstLit, (long)first->width * first->height);
    long lit = firstLit;
    while (lit == 0 && nowMs() < deadline) {
        XImage* image = grab(display, game);
        litAt = nowMs();
        lit = image != NULL ? litPixels(image) : 0;
        if (image != NULL) XDestroyImage(image);
    }
    if (lit == 0) return 1;
    printf("lit-after-ms %.1f\n", litAt - seen);
    if (getenv("WINDOW_WATCH_SAVE") != NULL) savePicture(first, getenv("WINDOW_WATCH_SAVE"));
    fflush(stdout);
    // The next picture (the game's first frame after its launch picture, or a later one), a moment to
    // settle, then the window uncovered with no one else drawing meanwhile.
    for (;;) {
        if (nowMs() > deadline) return 1;
        XImage* image = grab(display, game);
        const int changed = image != NULL && differentPixels(first, image) > 0;
        if (image != NULL) XDestroyImage(image);
        if (changed) break;
        pause100ms();
    }
    for (int i = 0; i < 5; ++i) pause100ms();
    XGrabServer(display);
    XImage* before = grab(display, game);
    XClearArea(display, game, 0, 0, 0, 0, False);
    XImage* after = grab(display, game);
    XUngrabServer(display);
    XSync(display, False);
    if (before == NULL || after == NULL) return 1;
    const long changed = differentPixels(before, after);
    if (changed == 0)
        printf("uncovered same\n");
    else
        printf("uncovered changed %ld\n", changed);
    return 0;
}

// As a window manager would close the window (WM_DELETE_WINDOW), and then another program destroys it in
// the same breath, a second after it first came on the screen.
static int closeThenDestroy(Display* display, const char* title, double deadline) {
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    printf("ready\n");
    fflush(stdout);
    Window game = 0;
    XEvent event;
    while (game == 0) {
        if (!nextEvent(display, &event, deadline)) return 1;
        if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
            if (watchNewWindow(display, event.xcreatewindow.window, VisibilityChangeMask) &&
                titled(display, event.xcreatewindow.window, title))
                game = event.xcreatewindow.window;
        } else if (event.type == VisibilityNotify && titled(display, event.xvisibility.window, title)) {
            game = event.xvisibility.window;
        }
    }
    for (int i = 0; i < 10; ++i) pause100ms();
    XEvent close;
    memset(&close, 0, sizeof close);
    close.xclient.type = ClientMessage;
    close.xclient.window = game;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, game, False, NoEventMask, &close);
    XDestroyWindow(display, game);
    XSync(display, False);
    printf("closed and destroyed\n");
    return 0;
}

static int destroyAtMap(Display* display, const char* title, double deadline) {
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    if (redirectRefused) {
        fprintf(stderr, "window-watch: another window manager runs\n");
        return 2;
    }
    printf("ready\n");
    fflush(stdout);
    XEvent event;
    while (nextEvent(display, &event, deadline)) {
        if (event.type == MapRequest) {
            const Window window = event.xmaprequest.window;
            if (titled(display, window, title)) {
                XDestroyWindow(display, window);
                XSync(display, False);
                printf("destroyed\n");
                return 0;
            } else {
                XMapWindow(display, window);
            }
        } else if (event.type == ConfigureRequest) {
            configureAsAsked(display, &event.xconfigurerequest);
        }
    }
    return 1;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr,
                "usage: window-watch first-sight|first-sight-late-frame|close-then-destroy|destroy-at-map "
                "TITLE SECONDS\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "window-watch: no display\n");
        return 2;
    }
    XSetErrorHandler(ignoreFailedRequest);
    const double deadline = nowMs() + atof(argv[3]) * 1000;
    int status = 2;
    if (strcmp(argv[1], "first-sight") == 0 || strcmp(argv[1], "first-sight-late-frame") == 0)
        status = firstSight(display, argv[2], strcmp(argv[1], "first-sight-late-frame") == 0, deadline);
    else if (strcmp(argv[1], "close-then-destroy") == 0)
        status = closeThenDestroy(display, argv[2], deadline);
    else if (strcmp(argv[1], "destroy-at-map") == 0)
        status = destroyAtMap(display, argv[2], deadline);
    else
        fprintf(stderr, "window-watch: no mode %s\n", argv[1]);
    fflush(stdout);
    XCloseDisplay(display);
    return status;
}
