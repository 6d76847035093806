// Puts a table of file operations in use that numbers every call (from 0) and makes chosen calls fail
// with a chosen errno before they reach the system: one call, every call from one on, or every call of
// one kind. For single-threaded tests; the system's table comes back at the end of the scope.
#pragma once

#include <cerrno>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/FileOperations.h"

namespace testsupport {

class FileOperationFaults {
public:
    // Read, Fstat, Stat and Lstat are numbered apart from the others (see failKindAt), so that the
    // numbers failAt counts stay those of the calls that change the disk or list it.
    enum class Kind { Open, Write, Fsync, Close, Rename, Unlink, List, Read, Fstat, Stat, Lstat };
    static constexpr int kKinds = 11;

    FileOperationFaults() {
        active() = this;
        platform::setFileOperations(&table());
    }
    ~FileOperationFaults() {
        platform::setFileOperations(nullptr);
        active() = nullptr;
    }
    FileOperationFaults(const FileOperationFaults&) = delete;
    FileOperationFaults& operator=(const FileOperationFaults&) = delete;

    // Call number index fails; with persistent, every later call too.
    void failAt(int index, int error, bool persistent = false) {
        m_failIndex = index;
        m_error = error;
        m_persistent = persistent;
    }
    // Reads are numbered apart (from 0), so that the numbers of the other calls stay as they were:
    // read number index fails, with persistent every later read too, with error (0: the read answers
    // 0, the end of the file, as a file cut under the reader would).
    void failRead(int index, int error, bool persistent = false) {
        m_failReadIndex = index;
        m_readError = error;
        m_readsPersistent = persistent;
    }
    // The reads failRead chose work again from now on; safe within an action (below), as a file that
    // would not read goes with its folder.
    void stopFailingReads() { m_failReadIndex = -1; }
    int reads() const { return m_reads; }
    // Every read whose number leaves remainder `remainder` when divided by `period` fails with error,
    // for as long as the table is in use: a device failing one call in `period`.
    void failEveryNthRead(int period, int remainder, int error) {
        m_readPeriod = period;
        m_readRemainder = remainder;
        m_readError = error;
    }
    // Read number index arrives with the bits of mask flipped in the byte at offset (of what the read
    // answered; a read of a whole file starts at its first byte), once.
    void flipInRead(int index, size_t offset, unsigned char mask) {
        m_flipRead = index;
        m_flipOffset = offset;
        m_flipMask = mask;
    }
    // Call number index of that kind (each kind numbered from 0 on its own) fails with error; with
    // persistent, every later call of the kind too.
    void failKindAt(Kind kind, int index, int error, bool persistent = false) {
        m_kindFail = static_cast<int>(kind);
        m_kindFailIndex = index;
        m_kindError = error;
        m_kindPersistent = persistent;
    }
    // How many calls of that kind came so far.
    int callsOf(Kind kind) const { return m_kindCalls[static_cast<int>(kind)]; }
    // Every call of that kind fails.
    void failEvery(Kind kind, int error) {
        m_failKind = static_cast<int>(kind);
        m_error = error;
    }
    void clear() {
        m_failIndex = -1;
        m_failKind = -1;
        m_failReadIndex = -1;
        m_readPeriod = 0;
        m_flipRead = -1;
        m_kindFail = -1;
    }
    // Runs action (another program at work on the files) just before the call numbered index, every
    // call of every kind counted in one sequence from 0; allCalls says how many came so far. The action
    // works on the files directly, never through the table.
    void beforeCall(int index, std::function<void()> action) {
        m_actions.emplace_back(index, std::move(action));
    }
    int allCalls() const { return m_allCalls; }
    // Runs action just before call number index of that kind (each kind numbered from 0 on its own, as
    // failKindAt counts): between a read's open and its reads, say, whatever the other calls around it.
    void beforeCallOf(Kind kind, int index, std::function<void()> action) {
        m_kindActions.push_back({static_cast<int>(kind), index, std::move(action)});
    }
    // Attribute reads answer no times (0), as on a file system that keeps none.
    void withoutTimes() { m_withoutTimes = true; }
    // A swap of two names is refused with EINVAL, as on a file system that has none.
    void withoutExchange() { m_withoutExchange = true; }
    int calls() const { return m_calls; }
    int failures() const { return m_failures; }
    // The kinds of the calls so far, in order.
    const std::vector<Kind>& kinds() const { return m_kinds; }

private:
    static FileOperationFaults*& active() {
        static FileOperationFaults* current = nullptr;
        return current;
    }

    static void runActions() {
        FileOperationFaults* self = active();
        if (self == nullptr) return;
        const int index = self->m_allCalls++;
        for (const auto& [at, action] : self->m_actions) {
            if (at == index) action();
        }
    }

    // Numbers the call within its kind; true (errno set) when failKindAt chose it.
    static bool refuseByKind(Kind kind) {
        FileOperationFaults* self = active();
        if (self == nullptr) return false;
        runActions();
        const int index = self->m_kindCalls[static_cast<int>(kind)]++;
        for (const KindAction& action : self->m_kindActions) {
            if (action.kind == static_cast<int>(kind) && action.index == index) action.run();
        }
        if (self->m_kindFail != static_cast<int>(kind)) return false;
        if (index != self->m_kindFailIndex && !(self->m_kindPersistent && index > self->m_kindFailIndex))
            return false;
        ++self->m_failures;
        errno = self->m_kindError;
        return true;
    }

    // Attribute reads are numbered apart: refused only by kind.
    static bool refuseAttributes(Kind kind) {
        FileOperationFaults* self = active();
        if (self == nullptr) return false;
        if (refuseByKind(kind)) return true;
        if (self->m_failKind != static_cast<int>(kind)) return false;
        ++self->m_failures;
        errno = self->m_error;
        return true;
    }

    // Numbers the call; true (errno set) when it is to fail.
    static bool refuse(Kind kind) {
        FileOperationFaults* self = active();
        if (self == nullptr) return false;
        const bool chosen = refuseByKind(kind);
        const int index = self->m_calls++;
        self->m_kinds.push_back(kind);
        if (chosen) return true;
        const bool byIndex = self->m_failIndex >= 0 && (index == self->m_failIndex ||
                                                        (self->m_persistent && index > self->m_failIndex));
        const bool byKind = self->m_failKind == static_cast<int>(kind);
        if (!byIndex && !byKind) return false;
        ++self->m_failures;
        errno = self->m_error;
        return true;
    }

    // Numbers the read; true (errno set, or 0 for an early end) when it is to fail.
    static bool refuseRead() {
        FileOperationFaults* self = active();
        if (self == nullptr) return false;
        if (refuseByKind(Kind::Read)) return true;
        const int index = self->m_reads++;
        if (self->m_readPeriod > 0 && index % self->m_readPeriod == self->m_readRemainder) {
            ++self->m_failures;
            errno = self->m_readError;
            return true;
        }
        if (self->m_failReadIndex < 0 ||
            !(index == self->m_failReadIndex || (self->m_readsPersistent && index > self->m_failReadIndex)))
            return false;
        ++self->m_failures;
        errno = self->m_readError;
        return true;
    }

    static int timed(int result, struct stat* status) {
        FileOperationFaults* self = active();
        if (result == 0 && self != nullptr && self->m_withoutTimes) {
            status->st_mtim = {};
            status->st_ctim = {};
        }
        return result;
    }

    static const platform::FileOperations& table() {
        static const platform::FileOperations faulty = {
            [](const char* path, int flags, mode_t mode) {
                return refuse(Kind::Open) ? -1 : platform::systemFileOperations().open(path, flags, mode);
            },
            // With the error 0 a refused write answers 0: nothing written, no errno.
            [](int descriptor, const void* bytes, size_t count) -> ssize_t {
                if (!refuse(Kind::Write))
                    return platform::systemFileOperations().write(descriptor, bytes, count);
                return errno == 0 ? 0 : -1;
            },
            [](int descriptor) {
                return refuse(Kind::Fsync) ? -1 : platform::systemFileOperations().fsync(descriptor);
            },
            [](int descriptor) {
                // A failed close still lets go of the descriptor, as on Linux.
                const bool refused = refuse(Kind::Close);
                const int result = platform::systemFileOperations().close(descriptor);
                return refused ? -1 : result;
            },
            [](const char* from, const char* to) {
                return refuse(Kind::Rename) ? -1 : platform::systemFileOperations().rename(from, to);
            },
            [](const char* path) {
                return refuse(Kind::Unlink) ? -1 : platform::systemFileOperations().unlink(path);
            },
            [](const char* path, std::vector<std::string>* names) {
                return refuse(Kind::List) ? -1 : platform::systemFileOperations().list(path, names);
            },
            // A sync of either kind counts as one.
            [](int descriptor) {
                return refuse(Kind::Fsync) ? -1 : platform::systemFileOperations().fdatasync(descriptor);
            },
            [](int descriptor, void* bytes, size_t count) -> ssize_t {
                FileOperationFaults* self = active();
                const int index = self != nullptr ? self->m_reads : -1;
                if (refuseRead()) return errno == 0 ? 0 : -1;
                const ssize_t got = platform::systemFileOperations().read(descriptor, bytes, count);
                if (self != nullptr && index == self->m_flipRead &&
                    got > static_cast<ssize_t>(self->m_flipOffset)) {
                    static_cast<unsigned char*>(bytes)[self->m_flipOffset] ^= self->m_flipMask;
                    ++self->m_failures;
                }
                return got;
            },
            [](int descriptor, struct stat* status) {
                if (refuseAttributes(Kind::Fstat)) return -1;
                return timed(platform::systemFileOperations().fstat(descriptor, status), status);
            },
            [](const char* path, struct stat* status) {
                if (refuseAttributes(Kind::Stat)) return -1;
                return timed(platform::systemFileOperations().stat(path, status), status);
            },
            [](const char* path, struct stat* status) {
                return refuseAttributes(Kind::Lstat) ? -1
                                                     : platform::systemFileOperations().lstat(path, status);
            },
            // A swap of two names counts as a rename.
            [](const char* first, const char* second) {
                if (refuse(Kind::Rename)) return -1;
                if (active() != nullptr && active()->m_withoutExchange) {
                    errno = EINVAL;
                    return -1;
                }
                return platform::systemFileOperations().exchange(first, second);
            },
            // Cutting a file to its length counts as a write.
            [](int descriptor, off_t length) {
                if (!refuse(Kind::Write))
                    return platform::systemFileOperations().ftruncate(descriptor, length);
                // A refusal without an error of its own (a write answering 0) is still a failure here.
                if (errno == 0) errno = EIO;
                return -1;
            },
        };
        return faulty;
    }

    int m_calls = 0;
    int m_failures = 0;
    int m_failIndex = -1;
    int m_failKind = -1;
    bool m_persistent = false;
    int m_error = EIO;
    int m_reads = 0;
    int m_failReadIndex = -1;
    bool m_readsPersistent = false;
    int m_readError = EIO;
    int m_readPeriod = 0;
    int m_readRemainder = 0;
    int m_flipRead = -1;
    size_t m_flipOffset = 0;
    unsigned char m_flipMask = 0;
    std::vector<Kind> m_kinds;
    std::vector<std::pair<int, std::function<void()>>> m_actions;
    struct KindAction {
        int kind;
        int index;
        std::function<void()> run;
    };
    std::vector<KindAction> m_kindActions;
    int m_allCalls = 0;
    bool m_withoutTimes = false;
    bool m_withoutExchange = false;
    int m_kindCalls[kKinds] = {};
    int m_kindFail = -1;
    int m_kindFailIndex = -1;
    int m_kindError = EIO;
    bool m_kindPersistent = false;
};

}  // namespace testsupport
