// Preloaded into a program under test: every file made for a record store's rewrite ("rs_tmp" and a
// number) fails to open with the errno named by QUILL_FAIL_SAVES ("EROFS": a read-only data folder,
// "ENOSPC": a full one), and each such failure adds a line to the file QUILL_FAIL_SAVES_LOG.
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
    if (strncmp(name, "rs_tmp", 6) != 0) return 0;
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
    const int error = failureFor(path, flags);
    if (error != 0) {
        errno = error;
        return -1;
    }
    int (*real)(int, const char*, int, ...) = dlsym(RTLD_NEXT, "openat");
    return real(directory, path, flags, mode);
}

// open and open64 are openat from the working directory: one place decides.
#define FAILING_OPEN(NAME)                          \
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

FAILING_OPEN(open)
FAILING_OPEN(open64)
