// Preloaded into a program under test: holds its main thread just after the K-th thread it starts once it
// has locked its data folder (QUILL_HOLD_START_THREAD=K, 1 by default), that thread running, until the test
// lets it go: the moments just before a host's loop runs (headless, the first such thread is the signal
// watcher; with a window, the end's backstop comes first, then the watcher). The shim makes "held" in the
// directory QUILL_HOLD_START names and goes on once "release" appears there (five minutes at most).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

static int locked;
static int started;

static int onMainThread(void) {
    return gettid() == getpid();
}

int flock(int fd, int operation) {
    int (*real)(int, int) = dlsym(RTLD_NEXT, "flock");
    const int result = real(fd, operation);
    if (result == 0 && (operation & LOCK_EX) != 0 && onMainThread())
        __atomic_store_n(&locked, 1, __ATOMIC_SEQ_CST);
    return result;
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                   void* argument) {
    int (*real)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) =
        dlsym(RTLD_NEXT, "pthread_create");
    const int result = real(thread, attributes, start, argument);
    const char* directory = getenv("QUILL_HOLD_START");
    if (result != 0 || directory == NULL || !onMainThread() || !__atomic_load_n(&locked, __ATOMIC_SEQ_CST))
        return result;
    const char* which = getenv("QUILL_HOLD_START_THREAD");
    if (++started != (which != NULL ? atoi(which) : 1)) return result;
    char held[4096], release[4096];
    snprintf(held, sizeof held, "%s/held", directory);
    snprintf(release, sizeof release, "%s/release", directory);
    FILE* marker = fopen(held, "w");
    if (marker != NULL) {
        fprintf(marker, "after thread %d\n", started);
        fclose(marker);
    }
    const struct timespec step = {0, 20 * 1000 * 1000};
    for (int i = 0; i < 5 * 60 * 50 && access(release, F_OK) != 0; ++i) nanosleep(&step, NULL);
    return result;
}
