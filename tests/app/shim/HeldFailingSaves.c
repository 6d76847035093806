// Preloaded into a program under test: saves work until the test arms the shim, then a save's write
// fails as on a disk that filled or broke. QUILL_HELD_SAVES names a directory; once "arm" appears there,
// every open for writing of a record store's file ("rs_" and a number, or "rs_swap" or "rs_tmp" and one)
// fails with the errno QUILL_HELD_SAVES_ERRNO names ("ENOSPC", "EIO", else EROFS), and adds a line to
// "refused" there. Once "hold" appears there too, the next such open is first held, as on a disk that has
// stopped answering: the shim makes "held" once it holds it, and lets it go (to fail) once "release"
// appears, or after five minutes, so that nothing is held for ever.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int heldOnce;

static int inDirectory(const char* directory, const char* name, char* path, size_t size) {
    return snprintf(path, size, "%s/%s", directory, name) < (int)size;
}

static int isStoreFile(const char* name) {
    if (strncmp(name, "rs_swap", 7) == 0 || strncmp(name, "rs_tmp", 6) == 0) return 1;
    return strncmp(name, "rs_", 3) == 0 && name[3] >= '0' && name[3] <= '9';
}

static int beforeOpen(const char* path, int flags) {
    const char* directory = getenv("QUILL_HELD_SAVES");
    if (directory == NULL || path == NULL || (flags & O_ACCMODE) == O_RDONLY) return 0;
    const char* name = strrchr(path, '/');
    name = name != NULL ? name + 1 : path;
    char marker[4096];
    if (!isStoreFile(name) || !inDirectory(directory, "arm", marker, sizeof marker) ||
        access(marker, F_OK) != 0)
        return 0;
    char release[4096];
    if (inDirectory(directory, "hold", release, sizeof release) && access(release, F_OK) == 0 &&
        !__atomic_exchange_n(&heldOnce, 1, __ATOMIC_SEQ_CST)) {
        if (inDirectory(directory, "held", marker, sizeof marker)) {
            FILE* held = fopen(marker, "w");
            if (held != NULL) fclose(held);
        }
        const struct timespec step = {0, 50 * 1000 * 1000};
        if (inDirectory(directory, "release", release, sizeof release)) {
            for (int i = 0; i < 5 * 60 * 20 && access(release, F_OK) != 0; ++i) nanosleep(&step, NULL);
        }
    }
    if (inDirectory(directory, "refused", marker, sizeof marker)) {
        FILE* log = fopen(marker, "a");
        if (log != NULL) {
            fprintf(log, "%s\n", name);
            fclose(log);
        }
    }
    const char* named = getenv("QUILL_HELD_SAVES_ERRNO");
    if (named != NULL && strcmp(named, "ENOSPC") == 0) return ENOSPC;
    if (named != NULL && strcmp(named, "EIO") == 0) return EIO;
    return EROFS;
}

#include "OpenEntries.h"
