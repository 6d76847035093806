/*
 * Routes the program's file calls through tables of function pointers. fileOperations() always
 * hands out one fixed table whose entries look up, on every call, whichever table
 * setFileOperations last installed (the system calls by default). They forward to it and, when the
 * result is negative, note errno in a per-thread slot. takeLastFileFailure reads and clears that
 * slot, and fileFailureText turns it, or one of the program's own codes, into words.
 */
#include "platform/files/FileOperations.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files/DirectoryListing.h"

namespace platform {
namespace {

int systemOpen(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

int systemList(const char* path, std::vector<std::string>* names) {
    // The walk's true or false becomes 0 or -1, so the entry matches the other int-returning calls
    // and noted() sees a failure.
    return readDirectoryTree(path, *names) ? 0 : -1;
}

int systemFstat(int descriptor, struct stat* status) {
    return ::fstat(descriptor, status);
}
int systemStat(const char* path, struct stat* status) {
    return ::stat(path, status);
}
int systemLstat(const char* path, struct stat* status) {
    return ::lstat(path, status);
}

int systemExchange(const char* first, const char* second) {
    return ::renameat2(AT_FDCWD, first, AT_FDCWD, second, RENAME_EXCHANGE);
}

// Initialized by position, so the entries must follow the order of FileOperations' members.
const FileOperations systemTable = {systemOpen, ::write,     ::fsync,        ::close,    std::rename,
                                    ::unlink,   systemList,  ::fdatasync,    ::read,     systemFstat,
                                    systemStat, systemLstat, systemExchange, ::ftruncate};

// The release store in setFileOperations pairs with the acquire load in inUse(), so a thread sees
// the new table whole.
std::atomic<const FileOperations*> tableInUse{&systemTable};

// Per thread, so a failure noted on one thread is never taken by another.
thread_local int lastFailure = 0;

const FileOperations& inUse() {
    return *tableInUse.load(std::memory_order_acquire);
}

// The call's result, its errno noted when it failed.
template <typename Result>
Result noted(Result result) {
    // For example, close answering -1 with errno EBADF notes EBADF, while a read answering 0 bytes
    // notes nothing.
    if (result < 0) noteFileFailure(errno);
    return result;
}

const FileOperations notingTable = {
    [](const char* path, int flags, mode_t mode) { return noted(inUse().open(path, flags, mode)); },
    [](int descriptor, const void* bytes, size_t count) {
        return noted(inUse().write(descriptor, bytes, count));
    },
    [](int descriptor) { return noted(inUse().fsync(descriptor)); },
    [](int descriptor) { return noted(inUse().close(descriptor)); },
    [](const char* from, const char* to) { return noted(inUse().rename(from, to)); },
    [](const char* path) { return noted(inUse().unlink(path)); },
    [](const char* path, std::vector<std::string>* names) { return noted(inUse().list(path, names)); },
    [](int descriptor) { return noted(inUse().fdatasync(descriptor)); },
    [](int descriptor, void* bytes, size_t count) { return noted(inUse().read(descriptor, bytes, count)); },
    [](int descriptor, struct stat* status) { return noted(inUse().fstat(descriptor, status)); },
    [](const char* path, struct stat* status) { return noted(inUse().stat(path, status)); },
    [](const char* path, struct stat* status) { return noted(inUse().lstat(path, status)); },
    [](const char* first, const char* second) {
        // A table without an exchange entry fails here with EINVAL, and that failure is not noted.
        if (inUse().exchange == nullptr) {
            errno = EINVAL;
            return -1;
        }
        return noted(inUse().exchange(first, second));
    },
    [](int descriptor, off_t length) {
        // A table without ftruncate falls back to the system call instead of failing.
        return noted(inUse().ftruncate != nullptr ? inUse().ftruncate(descriptor, length)
                                                  : ::ftruncate(descriptor, length));
    },
};

}  // namespace

const FileOperations& fileOperations() {
    return notingTable;
}

int takeLastFileFailure() {
    // Reading clears the slot, so each failure is reported once and 0 means none since the last
    // take.
    const int error = lastFailure;
    lastFailure = 0;
    return error;
}

void noteFileFailure(int error) {
    // Zero becomes EIO, so a noted failure never reads as no failure.
    lastFailure = error != 0 ? error : EIO;
}

std::string fileFailureText(int error) {
    if (error == kWroteNothing) return "the device took no bytes of a write";
    if (error == kReadEndedEarly) return "the file ended before its length";
    if (error == kFileChanged) return "the file changed while it was read";
    if (error == kStoreReplaced) return "another program changed the file since it was read";
    if (error == kStillWritten) return "the file is still being written";
    if (error == kFileRemoved) return "the file was removed while it was read";
    if (error == kFileLinked) return "the file was given a second name while it was read";
    if (error == kJustWritten) return "the file was written moments ago and may not be whole yet";
    if (error == kDatedAhead) return "the file is dated ahead of the clock and may not be whole yet";
    // Any other value is taken as an errno.
    return std::strerror(error);
}

const FileOperations& systemFileOperations() {
    return systemTable;
}

void setFileOperations(const FileOperations* table) {
    // Null puts the system table back.
    tableInUse.store(table != nullptr ? table : &systemTable, std::memory_order_release);
}

}  // namespace platform
