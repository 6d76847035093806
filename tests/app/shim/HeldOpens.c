// Preloaded into a program under test: the first open of a record store's file ("rs_" and a number) is
// held, as on a network disk that has stopped answering, until the test lets it go. QUILL_HOLD_OPENS
// names a directory: the shim makes "held" there once the open is held, and lets it go once "release"
// appears (or after five minutes, so that nothing is held for ever). With QUILL_HOLD_NAME set, the open
// held is instead the first one of a file whose name begins with it, made by a thread other than the
// program's first (the application's, not the window's).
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
    const char* wanted = getenv("QUILL_HOLD_NAME");
    if (wanted != NULL) {
        if (strncmp(name, wanted, strlen(wanted)) != 0 || gettid() == getpid()) return;
    } else if (strncmp(name, "rs_", 3) != 0 || name[3] < '0' || name[3] > '9') {
        return;
    }
    if (__atomic_exchange_n(&heldOnce, 1, __ATOMIC_SEQ_CST)) return;
    char held[4096], release[4096];
    snprintf(held, sizeof held, "%s/held", directory);
    snprintf(release, sizeof release, "%s/release", directory);
    FILE* marker = fopen(held, "w");
    if (marker != NULL) fclose(marker);
    const struct timespec step = {0, 50 * 1000 * 1000};
    for (int i = 0; i < 5 * 60 * 20 && access(release, F_OK) != 0; ++i) nanosleep(&step, NULL);
}

static int beforeOpen(const char* path, int flags) {
    (void)flags;
    holdIfTheStore(path);
    return 0;
}

#include "OpenEntries.h"
