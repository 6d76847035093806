// The open calls a preloaded shim stands in for. The shim defines beforeOpen first: it answers 0 to let
// the open go on to the real one, or an errno to fail it with.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>

static int beforeOpen(const char* path, int flags);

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
    const int error = beforeOpen(path, flags);
    if (error != 0) {
        errno = error;
        return -1;
    }
    int (*real)(int, const char*, int, ...) = dlsym(RTLD_NEXT, "openat");
    return real(directory, path, flags, mode);
}

// open and open64 are openat from the working directory: one place decides.
#define SHIM_OPEN(NAME)                             \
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

SHIM_OPEN(open)
SHIM_OPEN(open64)
