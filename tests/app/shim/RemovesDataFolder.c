// Preloaded into a program under test: counts the file calls the program makes on its data folder
// (QUILL_DATA, an absolute path) between two marks, and removes the whole folder, as a player would,
// right before the Nth of them (QUILL_REMOVE_AT; 0: at the first mark). A mark is the opening of a
// script's snapshot: "arm.png.tmp" starts the count, "disarm.png.tmp" ends it; with QUILL_ARMED set
// the count starts with the program. QUILL_CALLS_LOG, when set, gets a line per call counted ("N call
// file") and "removed" once the folder is gone. QUILL_HOLD_ERRNO "EIO" fails every read of a store file
// ("rs_" and a number), "EACCES" every open of one for reading, until the folder has been removed: a
// store the start cannot read. With QUILL_FOLDER_FOR naming a file of the folder ("rs_1"), the folder
// stays and that file is replaced by an empty folder instead, as another program making a folder of
// that name would ("replaced" in the log).
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kMaxDescriptor = 65536 };
static unsigned char folderDescriptor[kMaxDescriptor];  // 1: the folder's or a file in it; 2: a store file
static int armed, removed, counted;
static __thread int inShim;

static const char* folder(void) {
    return getenv("QUILL_DATA");
}

// 0: not the data folder's; 1: the folder or a file in it; 2: a store file in it.
static int kindOf(const char* path) {
    const char* data = folder();
    if (path == NULL || data == NULL) return 0;
    const size_t length = strlen(data);
    if (strncmp(path, data, length) != 0 || (path[length] != 0 && path[length] != '/')) return 0;
    const char* name = strrchr(path, '/');
    name = name != NULL ? name + 1 : path;
    return strncmp(name, "rs_", 3) == 0 && name[3] >= '0' && name[3] <= '9' ? 2 : 1;
}

static int holdError(void) {
    const char* hold = getenv("QUILL_HOLD_ERRNO");
    if (hold == NULL || __atomic_load_n(&removed, __ATOMIC_SEQ_CST)) return 0;
    return strcmp(hold, "EIO") == 0 ? EIO : strcmp(hold, "EACCES") == 0 ? EACCES : 0;
}

// The file named goes and an empty folder takes its name.
static void replaceByFolder(const char* data, const char* file) {
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", data, file);
    unlink(path);
    mkdir(path, 0755);
    const char* log = getenv("QUILL_CALLS_LOG");
    FILE* out = log != NULL ? fopen(log, "a") : NULL;
    if (out != NULL) {
        fprintf(out, "replaced\n");
        fclose(out);
    }
}

// The folder and the files in it go (it holds no folders), as rm -r would.
static void removeFolder(void) {
    const char* data = folder();
    if (data == NULL || __atomic_exchange_n(&removed, 1, __ATOMIC_SEQ_CST)) return;
    ++inShim;
    const char* replaced = getenv("QUILL_FOLDER_FOR");
    if (replaced != NULL) {
        replaceByFolder(data, replaced);
        --inShim;
        return;
    }
    DIR* listing = opendir(data);
    if (listing != NULL) {
        for (struct dirent* entry; (entry = readdir(listing)) != NULL;) {
            if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
            unlinkat(dirfd(listing), entry->d_name, 0);
        }
        closedir(listing);
    }
    rmdir(data);
    const char* log = getenv("QUILL_CALLS_LOG");
    FILE* out = log != NULL ? fopen(log, "a") : NULL;
    if (out != NULL) {
        fprintf(out, "removed\n");
        fclose(out);
    }
    --inShim;
}

__attribute__((constructor)) static void armedFromTheStart(void) {
    if (getenv("QUILL_ARMED") != NULL) armed = 1;
}

static void mark(const char* path) {
    if (path == NULL) return;
    const char* name = strrchr(path, '/');
    name = name != NULL ? name + 1 : path;
    const char* at = getenv("QUILL_REMOVE_AT");
    if (strcmp(name, "arm.png.tmp") == 0) {
        __atomic_store_n(&armed, 1, __ATOMIC_SEQ_CST);
        if (at != NULL && atoi(at) == 0) removeFolder();
    } else if (strcmp(name, "disarm.png.tmp") == 0) {
        __atomic_store_n(&armed, 0, __ATOMIC_SEQ_CST);
    }
}

// One call on the folder: counted while armed, the folder removed right before the chosen one.
static void call(const char* what, const char* path) {
    if (inShim || !__atomic_load_n(&armed, __ATOMIC_SEQ_CST)) return;
    ++inShim;
    const int n = __atomic_add_fetch(&counted, 1, __ATOMIC_SEQ_CST);
    const char* log = getenv("QUILL_CALLS_LOG");
    if (log != NULL) {
        FILE* out = fopen(log, "a");
        if (out != NULL) {
            const char* name = path != NULL ? strrchr(path, '/') : NULL;
            fprintf(out, "%d %s %s\n", n, what, name != NULL ? name + 1 : path != NULL ? path : "-");
            fclose(out);
        }
    }
    --inShim;
    const char* at = getenv("QUILL_REMOVE_AT");
    if (at != NULL && atoi(at) == n) removeFolder();
}

static int tracked(int descriptor) {
    return !inShim && descriptor >= 0 && descriptor < kMaxDescriptor && folderDescriptor[descriptor] != 0;
}

#define REAL(NAME, TYPE) ((TYPE)dlsym(RTLD_NEXT, NAME))

int openat(int directory, const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    const int kind = inShim ? 0 : kindOf(path);
    if (!inShim) mark(path);
    if (kind != 0) call("open", path);
    if (kind == 2 && (flags & O_ACCMODE) == O_RDONLY && holdError() == EACCES) {
        errno = EACCES;
        return -1;
    }
    const int descriptor = REAL("openat", int (*)(int, const char*, int, ...))(directory, path, flags, mode);
    if (descriptor >= 0 && descriptor < kMaxDescriptor) folderDescriptor[descriptor] = (unsigned char)kind;
    return descriptor;
}

#define SHIM_OPEN(NAME)                                                   \
    int NAME(const char* path, int flags, ...) {                          \
        mode_t mode = 0;                                                  \
        if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) { \
            va_list arguments;                                            \
            va_start(arguments, flags);                                   \
            mode = va_arg(arguments, mode_t);                             \
            va_end(arguments);                                            \
        }                                                                 \
        return openat(AT_FDCWD, path, flags, mode);                       \
    }
SHIM_OPEN(open)
SHIM_OPEN(open64)

ssize_t read(int descriptor, void* bytes, size_t count) {
    if (tracked(descriptor)) {
        call("read", NULL);
        if (folderDescriptor[descriptor] == 2 && holdError() == EIO) {
            errno = EIO;
            return -1;
        }
    }
    return REAL("read", ssize_t(*)(int, void*, size_t))(descriptor, bytes, count);
}

ssize_t write(int descriptor, const void* bytes, size_t count) {
    if (tracked(descriptor)) call("write", NULL);
    return REAL("write", ssize_t(*)(int, const void*, size_t))(descriptor, bytes, count);
}

int close(int descriptor) {
    if (tracked(descriptor)) call("close", NULL);
    if (descriptor >= 0 && descriptor < kMaxDescriptor) folderDescriptor[descriptor] = 0;
    return REAL("close", int (*)(int))(descriptor);
}

#define SHIM_DESCRIPTOR(NAME)                         \
    int NAME(int descriptor) {                        \
        if (tracked(descriptor)) call(#NAME, NULL);   \
        return REAL(#NAME, int (*)(int))(descriptor); \
    }
SHIM_DESCRIPTOR(fsync)
SHIM_DESCRIPTOR(fdatasync)

int flock(int descriptor, int operation) {
    if (tracked(descriptor)) call("flock", NULL);
    return REAL("flock", int (*)(int, int))(descriptor, operation);
}

int ftruncate(int descriptor, off_t length) {
    if (tracked(descriptor)) call("ftruncate", NULL);
    return REAL("ftruncate", int (*)(int, off_t))(descriptor, length);
}

int fstat(int descriptor, struct stat* status) {
    if (tracked(descriptor)) call("fstat", NULL);
    return REAL("fstat", int (*)(int, struct stat*))(descriptor, status);
}

#define SHIM_PATH_STAT(NAME)                                                  \
    int NAME(const char* path, struct stat* status) {                         \
        if (!inShim && kindOf(path) != 0) call(#NAME, path);                  \
        return REAL(#NAME, int (*)(const char*, struct stat*))(path, status); \
    }
SHIM_PATH_STAT(stat)
SHIM_PATH_STAT(lstat)

#define SHIM_PATH(NAME)                                      \
    int NAME(const char* path) {                             \
        if (!inShim && kindOf(path) != 0) call(#NAME, path); \
        return REAL(#NAME, int (*)(const char*))(path);      \
    }
SHIM_PATH(unlink)
SHIM_PATH(rmdir)

int mkdir(const char* path, mode_t mode) {
    if (!inShim && kindOf(path) != 0) call("mkdir", path);
    return REAL("mkdir", int (*)(const char*, mode_t))(path, mode);
}

int rename(const char* from, const char* to) {
    if (!inShim && (kindOf(from) != 0 || kindOf(to) != 0)) call("rename", to);
    return REAL("rename", int (*)(const char*, const char*))(from, to);
}

int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to, unsigned flags) {
    if (!inShim && (kindOf(from) != 0 || kindOf(to) != 0)) call("renameat2", to);
    return REAL("renameat2", int (*)(int, const char*, int, const char*, unsigned))(fromDirectory, from,
                                                                                    toDirectory, to, flags);
}
