// Preloaded into a program under test: stands for a helper that a library starts while a message box
// sets itself up. The box's first XOpenDisplay first runs a program (a shell) and waits for it; the
// program writes, into the directory QUILL_EXEC_PROBE names, a file named after the box's process id
// holding what its descriptor 3 is ("closed" when it has none), so that the test sees what the box
// lets a program it starts inherit.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

static int probed;

void* XOpenDisplay(const char* name) {
    const char* directory = getenv("QUILL_EXEC_PROBE");
    if (directory != NULL && !__atomic_exchange_n(&probed, 1, __ATOMIC_SEQ_CST)) {
        const pid_t child = fork();
        if (child == 0) {
            execl("/bin/sh", "sh", "-c",
                  "readlink /proc/self/fd/3 >\"$1/$PPID\" 2>/dev/null || echo closed >\"$1/$PPID\"", "sh",
                  directory, (char*)NULL);
            _exit(127);
        }
        if (child > 0) {
            while (waitpid(child, NULL, 0) < 0 && errno == EINTR) {
            }
        }
    }
    void* (*real)(const char*) = (void* (*)(const char*))dlsym(RTLD_NEXT, "XOpenDisplay");
    return real != NULL ? real(name) : NULL;
}
