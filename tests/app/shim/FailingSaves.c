// Preloaded into a program under test: files opened for a record store's rewrite or creation ("rs_swap"
// or "rs_tmp" and a number; with QUILL_FAIL_SAVES alone, only when made) fail to open with an errno ("EROFS":
// a read-only data folder, "EACCES": a refused permission, "ENOSPC": a full one, "EIO"), chosen by the first
// of:
//   QUILL_FAIL_SAVES_FILE   a file whose first word, read at each such open, is the errno's name or
//                           "ok" (the open goes on; so does a file missing or empty);
//   QUILL_FAIL_SAVES_PLAN   words separated by spaces, one for each such open in turn ("ok" or an
//                           errno's name); past the last, the opens go on;
//   QUILL_FAIL_SAVES        the errno's name for every such open.
// Each such open adds a line to the file QUILL_FAIL_SAVES_LOG: the word it took (with the last
// variable, only the failures, as the file's name alone).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int errnoNamed(const char* word) {
    if (strcmp(word, "ENOSPC") == 0) return ENOSPC;
    if (strcmp(word, "EACCES") == 0) return EACCES;
    if (strcmp(word, "EIO") == 0) return EIO;
    if (strcmp(word, "ok") == 0 || word[0] == '\0') return 0;
    return EROFS;
}

static void logLine(const char* first, const char* second) {
    const char* log = getenv("QUILL_FAIL_SAVES_LOG");
    if (log == NULL) return;
    FILE* out = fopen(log, "a");
    if (out == NULL) return;
    fprintf(out, "%s%s%s\n", first, second != NULL ? " " : "", second != NULL ? second : "");
    fclose(out);
}

// The word of the plan for the open numbered turn, into word; empty past the plan's end.
static void planWord(const char* plan, unsigned turn, char* word, size_t size) {
    word[0] = '\0';
    for (unsigned i = 0;; ++i) {
        while (*plan == ' ') ++plan;
        if (*plan == '\0') return;
        size_t length = strcspn(plan, " ");
        if (i == turn) {
            if (length >= size) length = size - 1;
            memcpy(word, plan, length);
            word[length] = '\0';
            return;
        }
        plan += length;
    }
}

static int failureFor(const char* path, int flags) {
    const char* file = getenv("QUILL_FAIL_SAVES_FILE");
    const char* plan = getenv("QUILL_FAIL_SAVES_PLAN");
    const char* fail = getenv("QUILL_FAIL_SAVES");
    // A save makes its file, or opens the one the last save kept to write over it.
    const int writes = fail != NULL && file == NULL && plan == NULL ? (flags & O_CREAT) != 0
                                                                    : (flags & O_ACCMODE) != O_RDONLY;
    if ((file == NULL && plan == NULL && fail == NULL) || !writes || path == NULL) return 0;
    const char* name = strrchr(path, '/');
    name = name != NULL ? name + 1 : path;
    if (strncmp(name, "rs_tmp", 6) != 0 && strncmp(name, "rs_swap", 7) != 0) return 0;
    char word[32] = "";
    if (file != NULL) {
        FILE* in = fopen(file, "r");
        if (in != NULL) {
            if (fscanf(in, "%31s", word) != 1) word[0] = '\0';
            fclose(in);
        }
    } else if (plan != NULL) {
        static unsigned turns;
        planWord(plan, __atomic_fetch_add(&turns, 1, __ATOMIC_SEQ_CST), word, sizeof word);
    } else {
        const int error = strcmp(fail, "ENOSPC") == 0 ? ENOSPC : EROFS;
        logLine(name, NULL);
        return error;
    }
    const int error = errnoNamed(word);
    logLine(error != 0 ? word : "ok", name);
    return error;
}

static int beforeOpen(const char* path, int flags) {
    return failureFor(path, flags);
}

#include "OpenEntries.h"
