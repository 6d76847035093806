// Preloaded into a program under test: the first open of a record store's file ("rs_" and a number) is
// held, as on a network disk that has stopped answering, until the test lets it go. QUILL_HOLD_OPENS
// names a directory: the shim makes "held" there once the open is held, and lets it go once "release"
// appears (or after five minutes, so that nothing is held for ever).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int heldOnce;

static void holdIfTheStore(const char* path) {
    const char* directory = getenv("QUILL_HOLD_OPENS");
    if (directory == NULL || path == NULL) return;
    const char* name = strrchr(path, '/');
    name = name != NULL ? name + 1 : path;
    if (strncmp(name, "rs_", 3) != 0 || name[3] < '0' || name[3] > '9') return;
    if (__atomic_exchange_n(&heldOnce, 1, __ATOMIC_SEQ_CST)) return;
    char held[4096], release[4096];
    snprintf(held, sizeof held, "%s/held", directory);
    snprintf(release, sizeof release, "%s/release", directory);
    FILE* marker = fopen(held, "w");
    if (marker != NULL) fclose(marker);
    const struct timespec step = {0, 50 * 1000 * 1000};
    for (int i = 0; i < 5 * 60 * 20 && access(release, F_OK) != 0; ++i) nanosleep(&step, NULL);
}

// Whether an open passes a mode: O_TMPFILE holds O_DIRECTORY's bit, so a directory's open has none.
static int takesMode(int flags) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

int openat(int directory, const char* path, int flags, ...) {
    mode_t mode = 0;
    if (takesMode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    holdIfTheStore(path);
    int (*real)(int, const char*, int, ...) = dlsym(RTLD_NEXT, "openat");
    return real(directory, path, flags, mode);
}

// open and open64 are openat from the working directory: one place decides.
#define HELD_OPEN(NAME)                             \
    int NAME(const char* path, int flags, ...) {    \
        mode_t mode = 0;                            \
        if (takesMode(flags)) {                     \
            va_list arguments;                      \
            va_start(arguments, flags);             \
            mode = va_arg(arguments, mode_t);       \
            va_end(arguments);                      \
        }                                           \
        return openat(AT_FDCWD, path, flags, mode); \
    }

HELD_OPEN(open)
HELD_OPEN(open64)
