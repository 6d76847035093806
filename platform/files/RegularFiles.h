// Opening regular files only, writing them whole and making writes durable, all through the file
// operations (platform/files/FileOperations.h). A directory, FIFO, socket or device under a file name is
// refused without blocking: on Linux a directory opens for reading and then fails every read, and a
// FIFO would block the open itself.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <span>

namespace platform {

// The file open for reading ("rb" stream), or null when it is missing, unreadable or not regular.
FILE* openRegularFileForReading(const char* path);

// Truncate empties the file, Append keeps its bytes and writes after them (both create a missing
// file); CreateNew makes a new file and fails with EEXIST when the name is taken, touching nothing.
enum class WriteMode { Truncate, Append, CreateNew };

// A descriptor open for writing, the file created with mode 0666 less the umask when missing; -1 with
// errno when it cannot be opened or is not regular (an existing non-regular file is left as it was).
int openRegularFileForWriting(const char* path, WriteMode mode);

// Writes all count bytes, going on after short writes; false (errno set) when the device refuses any.
bool writeFully(int descriptor, const void* bytes, size_t count);

// Has the kernel put the file's data and size on its device (not its times); false on failure.
bool syncDescriptor(int descriptor);

// Closes the descriptor; false when the close reports an error (the descriptor is gone either way).
bool closeDescriptor(int descriptor);

// Whether path names a regular file (following symbolic links), readable or not; false also when its
// attributes could not be read.
bool isRegularFile(const char* path);

// Which file stood under a name and in what state: its identity, size and times, as one attribute read
// saw them. A file written in place keeps its identity but not its times; one renamed over the name
// has another identity. Unknown stamps equal nothing.
struct FileStamp {
    bool known = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modifiedNs = 0;
    long long changedNs = 0;

    static FileStamp of(const struct stat& status);
    bool operator==(const FileStamp& other) const;
    // Both known and the same file (device and inode), whatever its size and times.
    bool sameFileAs(const FileStamp& other) const;
    // The same file, its size and last write as earlier: only its ctime (a rename, a link) moved.
    bool unwrittenSince(const FileStamp& earlier) const;
};
// The stamp of the file at path (following links); unknown when its attributes could not be read.
FileStamp stampOf(const char* path);
// A descriptor open for writing over the file at path (no link followed, nothing created or emptied)
// when it is still the file stamped expected (written to since, it is another) and has no other name;
// -1 with errno (ESTALE when it is another file or has another name) otherwise.
int openFileToOverwrite(const char* path, const FileStamp& expected);
// Cuts or extends the open file to length bytes; false (errno set) when the device refuses.
bool truncateDescriptor(int descriptor, long long length);

// One bound on the waits of every retry of an attempt (a save, a start's reading) on this thread, while
// the object lives: a failing disk then costs the attempt that bound, not the sum of every read's own
// waits. Attempts nest; the inner shares the outer's end when that comes first.
class FileRetryBudget {
public:
    explicit FileRetryBudget(std::chrono::milliseconds total);
    ~FileRetryBudget();
    FileRetryBudget(const FileRetryBudget&) = delete;
    FileRetryBudget& operator=(const FileRetryBudget&) = delete;

    std::chrono::milliseconds remaining() const;
    // Waits up to wantedMs before a retry, no longer than the budget in scope allows (with none, the
    // whole wait). False, without waiting, when the budget is spent: the caller gives up.
    static bool waitBeforeRetry(int wantedMs);

private:
    FileRetryBudget* m_outer;
    std::chrono::steady_clock::time_point m_end;
};
// Whether anything at all stands under path (a dangling link too); Unknown when the system could not
// tell (an I/O error, no memory), which a caller about to replace what stands there must not take for
// Absent.
enum class EntryState { Absent, Present, Unknown };
EntryState entryState(const char* path);

// How a read of a file's bytes went: Missing when there is no regular file that opens, TooLarge when
// the whole file was wanted and it is larger than allowed, Failed when a read failed for good (its
// reason noted) or the file changed under the reader.
enum class FileRead { Done, Missing, TooLarge, Failed };

// Reads the regular file at path from its start: the whole file, or its first `wanted` bytes when it
// is longer. The bytes go to room for `capacity` bytes that allocate gives (null: no memory, Failed with
// ENOMEM noted); length says how many came. As few read calls as the size allows: one, asking a byte
// more than the file holds, so that its short answer is the end. A read that fails (an error, or an end
// before the size) is asked again by itself, after each of retryWaitsMs in turn (within the retry budget
// in scope), so that a passing fault costs one call and not the reading. A file whose size or times
// changed while it was read is Failed: kFileRemoved when it was removed, kFileLinked when it was given
// another name, kFileChanged otherwise. With stamp, the file's stamp as read (Done only).
FileRead readFileStart(const char* path, size_t wanted, size_t largest,
                       const std::function<char*(size_t capacity)>& allocate, size_t& length,
                       std::span<const int> retryWaitsMs, FileStamp* stamp = nullptr);

// Puts the directory holding path on its device, so that a rename or removal in it survives a crash.
bool syncParentDirectory(const char* path);

}  // namespace platform
