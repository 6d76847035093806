#include "platform/files/DirectoryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

namespace platform {
namespace {

struct SharedLock {
    int descriptor = -1;
    int holders = 0;
    // The directory locked, told from one made anew under its path.
    dev_t device = 0;
    ino_t inode = 0;
};

// flock treats two descriptors of one process as two owners, so each path is opened and locked once
// and counted. The mutex guards the table.
std::mutex& tableLock() {
    static std::mutex lock;
    return lock;
}

std::map<std::string, SharedLock>& table() {
    static std::map<std::string, SharedLock> locks;
    return locks;
}

// Opens and locks the directory at path into lock; false with errno set.
bool lockDirectory(const char* path, SharedLock& lock) {
    const int descriptor = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int result = descriptor < 0 ? -1 : 0;
    while (descriptor >= 0 && (result = flock(descriptor, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    struct stat locked {};
    if (result == 0) result = fstat(descriptor, &locked);
    if (result != 0) {
        const int reason = errno;
        if (descriptor >= 0) close(descriptor);
        errno = reason;
        return false;
    }
    lock.descriptor = descriptor;
    lock.device = locked.st_dev;
    lock.inode = locked.st_ino;
    return true;
}

// A directory removed and made again under the path is another directory, which a second program
// could lock and write in beside this one: the lock moves to it. Nothing at the path leaves the lock
// as it is, as there is nothing to write in. False, the old lock kept, when the new one is not had.
bool followReplacedDirectory(const char* path, SharedLock& shared) {
    struct stat now {};
    if (stat(path, &now) != 0 || (now.st_dev == shared.device && now.st_ino == shared.inode)) return true;
    SharedLock renewed;
    if (!lockDirectory(path, renewed)) return false;
    close(shared.descriptor);
    shared.descriptor = renewed.descriptor;
    shared.device = renewed.device;
    shared.inode = renewed.inode;
    return true;
}

}  // namespace

bool DirectoryLock::acquire(const char* path) {
    if (path == nullptr) {
        errno = EINVAL;
        return false;
    }
    if (!holds(path)) release();
    std::lock_guard<std::mutex> guard(tableLock());
    SharedLock& shared = table()[path];
    if (shared.holders > 0) {
        if (!followReplacedDirectory(path, shared)) return false;
    } else if (!lockDirectory(path, shared)) {
        const int reason = errno;
        table().erase(path);
        errno = reason;
        return false;
    }
    if (!m_held) {
        ++shared.holders;
        m_held = true;
        m_path = path;
    }
    return true;
}

void DirectoryLock::release() {
    if (!m_held) return;
    std::lock_guard<std::mutex> guard(tableLock());
    const auto found = table().find(m_path);
    if (found != table().end() && --found->second.holders == 0) {
        // Closing the only descriptor of the open file drops its lock.
        close(found->second.descriptor);
        table().erase(found);
    }
    m_held = false;
    m_path.clear();
}

bool DirectoryLock::holds(const char* path) const {
    return m_held && path != nullptr && m_path == path;
}

}  // namespace platform
