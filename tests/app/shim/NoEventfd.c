// Preloaded into a program under test: every eventfd() fails, as it does in a process that has run out of
// descriptors or on a kernel built without it.
#define _GNU_SOURCE
#include <errno.h>
#include <sys/eventfd.h>

int eventfd(unsigned int initial, int flags) {
    (void)initial;
    (void)flags;
    errno = EMFILE;
    return -1;
}
