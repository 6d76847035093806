// Preloaded into the program under test: the X server's shared memory (MIT-SHM) as the program meets it,
// and the picture it puts before its window's first map.
//   SHARED_PICTURES_LOG: a file where each image put ("put W H", "shm-put W H" through shared memory) and
//     each map ("map") is written as it is asked, in order.
//   SHARED_PICTURES_SAVE: a file where the last image put before the first map is written as a PPM
//     picture (as the window watch writes what it sees).
//   SHARED_PICTURES_HOLD: once the first map is sent, the call waits (a minute at most) until this file
//     exists: nothing the program draws afterwards can reach the window before another program has looked.
//   SHARED_PICTURES_REFUSE=attach: every attach names a segment the server cannot find, which it refuses
//     as it refuses a client on another machine; =query: the server is said to offer no shared memory.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int mapped;

// The program's message boxes are processes of their own, with maps of their own: they are left alone.
__attribute__((constructor)) static void onlyThisProcess(void) {
    unsetenv("LD_PRELOAD");
}

static void said(const char* what, unsigned width, unsigned height) {
    const char* path = getenv("SHARED_PICTURES_LOG");
    FILE* log = path != NULL ? fopen(path, "a") : NULL;
    if (log == NULL) return;
    if (width > 0)
        fprintf(log, "%s %u %u\n", what, width, height);
    else
        fprintf(log, "%s\n", what);
    fclose(log);
}

static void saved(XImage* image, int x, int y, unsigned width, unsigned height) {
    const char* path = getenv("SHARED_PICTURES_SAVE");
    FILE* file = path != NULL && !mapped ? fopen(path, "wb") : NULL;
    if (file == NULL) return;
    fprintf(file, "P6\n%u %u\n255\n", width, height);
    for (unsigned row = 0; row < height; ++row)
        for (unsigned column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, x + (int)column, y + (int)row);
            const unsigned char rgb[3] = {(unsigned char)(pixel >> 16), (unsigned char)(pixel >> 8),
                                          (unsigned char)pixel};
            fwrite(rgb, 1, 3, file);
        }
    fclose(file);
}

static int refused(const char* what) {
    const char* refuse = getenv("SHARED_PICTURES_REFUSE");
    return refuse != NULL && strcmp(refuse, what) == 0;
}

Bool XShmQueryExtension(Display* display) {
    Bool (*real)(Display*) = (Bool(*)(Display*))dlsym(RTLD_NEXT, "XShmQueryExtension");
    return refused("query") ? False : real(display);
}

Bool XShmAttach(Display* display, XShmSegmentInfo* segment) {
    Bool (*real)(Display*, XShmSegmentInfo*) =
        (Bool(*)(Display*, XShmSegmentInfo*))dlsym(RTLD_NEXT, "XShmAttach");
    if (!refused("attach")) return real(display, segment);
    XShmSegmentInfo missing = *segment;
    missing.shmid = 0x7FFFFFF0;
    const Bool sent = real(display, &missing);
    segment->shmseg = missing.shmseg;
    return sent;
}

Bool XShmPutImage(Display* display, Drawable drawable, GC gc, XImage* image, int srcX, int srcY, int dstX,
                  int dstY, unsigned int width, unsigned int height, Bool sendEvent) {
    Bool (*real)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int, unsigned int, Bool) =
        (Bool(*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int, unsigned int, Bool))dlsym(
            RTLD_NEXT, "XShmPutImage");
    said("shm-put", width, height);
    saved(image, srcX, srcY, width, height);
    return real(display, drawable, gc, image, srcX, srcY, dstX, dstY, width, height, sendEvent);
}

int XPutImage(Display* display, Drawable drawable, GC gc, XImage* image, int srcX, int srcY, int dstX,
              int dstY, unsigned int width, unsigned int height) {
    int (*real)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int, unsigned int) =
        (int (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int, unsigned int))dlsym(
            RTLD_NEXT, "XPutImage");
    said("put", width, height);
    saved(image, srcX, srcY, width, height);
    return real(display, drawable, gc, image, srcX, srcY, dstX, dstY, width, height);
}

int XMapRaised(Display* display, Window window) {
    int (*real)(Display*, Window) = (int (*)(Display*, Window))dlsym(RTLD_NEXT, "XMapRaised");
    int (*flush)(Display*) = (int (*)(Display*))dlsym(RTLD_NEXT, "XFlush");
    said("map", 0, 0);
    const int result = real(display, window);
    const char* hold = getenv("SHARED_PICTURES_HOLD");
    if (!mapped && hold != NULL) {
        flush(display);
        const struct timespec tenth = {0, 100000000};
        for (int i = 0; i < 600 && access(hold, F_OK) != 0; ++i) nanosleep(&tenth, NULL);
    }
    mapped = 1;
    return result;
}
