#include "platform/files/RegularFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/files/FileOperations.h"

namespace platform {
namespace {

// Why keepRegularFile refused a descriptor: no descriptor or an attribute read that failed say
// nothing of the file; only NotRegular says what stands under the name.
enum class Refusal { None, Failed, NotRegular };

// Takes the descriptor (closing it on failure): refuses anything but a regular file, empties it when
// asked, then turns blocking back on. Answers the descriptor or -1, errno set and why in refusal.
int keepRegularFile(int descriptor, bool truncate, Refusal* refusal = nullptr) {
    Refusal scratch = Refusal::None;
    Refusal& why = refusal != nullptr ? *refusal : scratch;
    why = Refusal::Failed;
    if (descriptor < 0) return -1;
    struct stat status {};
    const bool known = fileOperations().fstat(descriptor, &status) == 0;
    const bool regular = known && S_ISREG(status.st_mode);
    if (!regular || (truncate && ftruncate(descriptor, 0) != 0)) {
        const int saved = !known || regular ? errno : EINVAL;
        why = known && !regular ? Refusal::NotRegular : Refusal::Failed;
        fileOperations().close(descriptor);
        errno = saved;
        return -1;
    }
    why = Refusal::None;
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags >= 0) fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    return descriptor;
}

bool sameStatus(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// What became of a file whose attributes moved while it was read. Only its links and ctime moved: it
// gained a name (a link made to it), or left its path (removed or moved away, its folder maybe with
// it, when nothing stands under the path now); its bytes are as read. Anything else wrote or replaced it.
int changeWhileRead(const char* path, const struct stat& before, const struct stat& after, bool grew) {
    const bool unwritten = !grew && before.st_dev == after.st_dev && before.st_ino == after.st_ino &&
                           before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
                           before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
    if (!unwritten) return kFileChanged;
    if (after.st_nlink > before.st_nlink) return kFileLinked;
    // Nothing under its path now: removed, or moved away, which leaves the folder as a removal does.
    if (entryState(path) == EntryState::Absent) return kFileRemoved;
    return kFileChanged;
}

// The retry budget of this thread's current attempt, when one is in scope.
thread_local FileRetryBudget* currentBudget = nullptr;

}  // namespace

FILE* openRegularFileForReading(const char* path) {
    if (path == nullptr) return nullptr;
    const int descriptor =
        keepRegularFile(fileOperations().open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0), false);
    if (descriptor < 0) return nullptr;
    // The stream reads through the table, so that a read error reaches the stream as the system's would.
    cookie_io_functions_t calls{};
    calls.read = [](void* cookie, char* bytes, size_t count) -> ssize_t {
        const int fd = static_cast<int>(reinterpret_cast<intptr_t>(cookie));
        while (true) {
            const ssize_t got = fileOperations().read(fd, bytes, count);
            if (got >= 0 || errno != EINTR) return got;
        }
    };
    calls.seek = [](void* cookie, off64_t* offset, int whence) -> int {
        const off64_t at = lseek64(static_cast<int>(reinterpret_cast<intptr_t>(cookie)), *offset, whence);
        if (at < 0) return -1;
        *offset = at;
        return 0;
    };
    calls.close = [](void* cookie) -> int {
        return fileOperations().close(static_cast<int>(reinterpret_cast<intptr_t>(cookie)));
    };
    FILE* stream = fopencookie(reinterpret_cast<void*>(static_cast<intptr_t>(descriptor)), "rb", calls);
    if (stream == nullptr) fileOperations().close(descriptor);
    return stream;
}

int openRegularFileForWriting(const char* path, WriteMode mode) {
    if (path == nullptr) {
        errno = EINVAL;
        return -1;
    }
    // No O_TRUNC here: the file is emptied only once it is known to be regular.
    int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC;
    if (mode == WriteMode::Append) flags |= O_APPEND;
    if (mode == WriteMode::CreateNew) flags |= O_EXCL;
    const int opened = fileOperations().open(path, flags, 0666);
    const int descriptor = keepRegularFile(opened, mode == WriteMode::Truncate);
    if (opened >= 0 && descriptor < 0 && mode == WriteMode::CreateNew) {
        // The file was made here and is of no use: it goes, rather than stay behind empty.
        const int saved = errno;
        fileOperations().unlink(path);
        errno = saved;
    }
    return descriptor;
}

int openFileToOverwrite(const char* path, const FileStamp& expected) {
    if (path == nullptr || !expected.known) {
        errno = EINVAL;
        return -1;
    }
    const int descriptor = keepRegularFile(
        fileOperations().open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW, 0), false);
    if (descriptor < 0) return -1;
    // A second name would see the new bytes before they are whole (a backup linked to the file).
    struct stat status {};
    const bool known = fileOperations().fstat(descriptor, &status) == 0;
    // Its size and times too: another program may have written its own bytes into the very file.
    if (!known || status.st_nlink != 1 || !(FileStamp::of(status) == expected)) {
        const int saved = known ? ESTALE : errno;
        fileOperations().close(descriptor);
        errno = saved;
        return -1;
    }
    return descriptor;
}

bool truncateDescriptor(int descriptor, long long length) {
    while (fileOperations().ftruncate(descriptor, static_cast<off_t>(length)) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

bool writeFully(int descriptor, const void* bytes, size_t count) {
    const char* next = static_cast<const char*>(bytes);
    while (count > 0) {
        const ssize_t written = fileOperations().write(descriptor, next, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) {
                // Nothing set errno: what is noted is this write's own failure, not an earlier call's.
                noteFileFailure(kWroteNothing);
                errno = EIO;
            }
            return false;
        }
        next += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

bool syncDescriptor(int descriptor) {
    return descriptor >= 0 && fileOperations().fdatasync(descriptor) == 0;
}

bool closeDescriptor(int descriptor) {
    return descriptor >= 0 && fileOperations().close(descriptor) == 0;
}

bool isRegularFile(const char* path) {
    struct stat status {};
    return path != nullptr && fileOperations().stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

FileStamp FileStamp::of(const struct stat& status) {
    FileStamp stamp;
    stamp.known = true;
    stamp.device = static_cast<unsigned long long>(status.st_dev);
    stamp.inode = static_cast<unsigned long long>(status.st_ino);
    stamp.size = static_cast<long long>(status.st_size);
    stamp.modifiedNs = static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec;
    stamp.changedNs = static_cast<long long>(status.st_ctim.tv_sec) * 1000000000LL + status.st_ctim.tv_nsec;
    return stamp;
}

bool FileStamp::operator==(const FileStamp& other) const {
    return known && other.known && device == other.device && inode == other.inode && size == other.size &&
           modifiedNs == other.modifiedNs && changedNs == other.changedNs;
}

bool FileStamp::sameFileAs(const FileStamp& other) const {
    return known && other.known && device == other.device && inode == other.inode;
}

bool FileStamp::unwrittenSince(const FileStamp& earlier) const {
    return sameFileAs(earlier) && size == earlier.size && modifiedNs == earlier.modifiedNs;
}

FileStamp stampOf(const char* path) {
    struct stat status {};
    if (path == nullptr || fileOperations().stat(path, &status) != 0) return {};
    return FileStamp::of(status);
}

FileRetryBudget::FileRetryBudget(std::chrono::milliseconds total)
    : m_outer(currentBudget), m_end(std::chrono::steady_clock::now() + total) {
    // An attempt inside another shares the outer one's bound: the tighter of the two.
    if (m_outer != nullptr && m_outer->m_end < m_end) m_end = m_outer->m_end;
    currentBudget = this;
}

FileRetryBudget::~FileRetryBudget() {
    currentBudget = m_outer;
}

std::chrono::milliseconds FileRetryBudget::remaining() const {
    const auto left = m_end - std::chrono::steady_clock::now();
    return left > std::chrono::steady_clock::duration::zero()
               ? std::chrono::duration_cast<std::chrono::milliseconds>(left)
               : std::chrono::milliseconds(0);
}

bool FileRetryBudget::waitBeforeRetry(int wantedMs) {
    if (currentBudget == nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(wantedMs));
        return true;
    }
    const std::chrono::milliseconds left = currentBudget->remaining();
    if (left.count() <= 0) return false;
    std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(wantedMs)));
    return true;
}

FileRead readFileStart(const char* path, size_t wanted, size_t largest,
                       const std::function<char*(size_t)>& allocate, size_t& length,
                       std::span<const int> retryWaitsMs, FileStamp* stamp) {
    length = 0;
    if (stamp != nullptr) *stamp = {};
    if (path == nullptr) return FileRead::Missing;
    Refusal refusal = Refusal::None;
    const int opened = fileOperations().open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    const bool absent = opened < 0 && (errno == ENOENT || errno == ENOTDIR);
    const int descriptor = keepRegularFile(opened, false, &refusal);
    if (descriptor < 0) {
        // Only a name that is not there, or not a regular file, is missing: an open or an attribute
        // read that failed (EIO, EMFILE, EACCES, ENOMEM) says nothing of what the file holds.
        if (absent || refusal == Refusal::NotRegular) return FileRead::Missing;
        noteFileFailure(errno);
        return FileRead::Failed;
    }
    struct stat status {};
    if (fileOperations().fstat(descriptor, &status) != 0 || status.st_size < 0) {
        noteFileFailure(errno);
        fileOperations().close(descriptor);
        return FileRead::Failed;
    }
    // Opened, and then its last name went: it was removed (or replaced) as it was opened, as surely as
    // one removed during the read.
    if (status.st_nlink == 0) {
        noteFileFailure(entryState(path) == EntryState::Absent ? kFileRemoved : kFileChanged);
        fileOperations().close(descriptor);
        return FileRead::Failed;
    }
    const size_t size = static_cast<size_t>(status.st_size);
    if (wanted >= size && size > largest) {
        fileOperations().close(descriptor);
        return FileRead::TooLarge;
    }
    // One byte past the size tells a file that grew meanwhile from one read whole.
    const size_t target = wanted < size ? wanted : size;
    const size_t capacity = wanted > size ? size + 1 : target;
    char* bytes = allocate(capacity == 0 ? 1 : capacity);
    if (bytes == nullptr) {
        noteFileFailure(ENOMEM);
        fileOperations().close(descriptor);
        return FileRead::Failed;
    }
    size_t got = 0;
    size_t retries = 0;
    FileRead outcome = FileRead::Done;
    while (got < capacity) {
        const ssize_t n = fileOperations().read(descriptor, bytes + got, capacity - got);
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) {
            const bool shortAnswer = static_cast<size_t>(n) < capacity - got;
            got += static_cast<size_t>(n);
            // A short answer at or past the size is the end, as for every regular file.
            if (shortAnswer && got >= target) break;
            continue;
        }
        if (n == 0 && got >= target) break;
        if (n == 0) noteFileFailure(kReadEndedEarly);
        if (retries == retryWaitsMs.size() || !FileRetryBudget::waitBeforeRetry(retryWaitsMs[retries++])) {
            outcome = FileRead::Failed;
            break;
        }
    }
    // A file written while it was read (a copy rewriting it in place) may have answered a mix of old and
    // new bytes, or none yet: its size and times tell.
    struct stat after {};
    if (outcome == FileRead::Done) {
        if (fileOperations().fstat(descriptor, &after) != 0) {
            noteFileFailure(errno);
            outcome = FileRead::Failed;
        } else if (got > target || !sameStatus(status, after)) {
            noteFileFailure(changeWhileRead(path, status, after, got > target));
            outcome = FileRead::Failed;
        }
    }
    fileOperations().close(descriptor);
    if (outcome == FileRead::Done && stamp != nullptr) *stamp = FileStamp::of(after);
    length = got;
    return outcome;
}

EntryState entryState(const char* path) {
    if (path == nullptr) return EntryState::Absent;
    struct stat status {};
    if (fileOperations().lstat(path, &status) == 0) return EntryState::Present;
    if (errno == ENOENT || errno == ENOTDIR) return EntryState::Absent;
    noteFileFailure(errno);
    return EntryState::Unknown;
}

bool syncParentDirectory(const char* path) {
    if (path == nullptr) return false;
    std::string directory(path);
    const size_t slash = directory.find_last_of('/');
    directory = slash == std::string::npos ? "." : slash == 0 ? "/" : directory.substr(0, slash);
    const FileOperations& calls = fileOperations();
    const int descriptor = calls.open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (descriptor < 0) return false;
    const bool synced = calls.fsync(descriptor) == 0;
    const bool closed = calls.close(descriptor) == 0;
    return synced && closed;
}

}  // namespace platform
