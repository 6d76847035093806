// Preloaded into a program under test: every file made for a record store's rewrite or creation
// ("rs_swap" or "rs_tmp" and a number) fails to open with the errno named by QUILL_FAIL_SAVES ("EROFS": a
// read-only data folder, "ENOSPC": a full one), and each such failure adds a line to the file
// QUILL_FAIL_SAVES_LOG.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int failureFor(const char* path, int flags) {
    const char* fail = getenv("QUILL_FAIL_SAVES");
    if (fail == NULL || (flags & O_CREAT) == 0 || path == NULL) return 0;
    const char* name = strrchr(path, '/');
    name = name != NULL ? name + 1 : path;
    if (strncmp(name, "rs_tmp", 6) != 0 && strncmp(name, "rs_swap", 7) != 0) return 0;
    const int error = strcmp(fail, "ENOSPC") == 0 ? ENOSPC : EROFS;
    const char* log = getenv("QUILL_FAIL_SAVES_LOG");
    if (log != NULL) {
        FILE* out = fopen(log, "a");
        if (out != NULL) {
            fprintf(out, "%s\n", name);
            fclose(out);
        }
    }
    return error;
}

static int beforeOpen(const char* path, int flags) {
    return failureFor(path, flags);
}

#include "OpenEntries.h"
