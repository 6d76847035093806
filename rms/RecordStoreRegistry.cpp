// RecordStore's registry: the store objects opened during the run, the scan of the data directory for
// store files and their names, the directory lock, and opening, deleting and listing stores.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/DataInputStream.h"
#include "library/File.h"
#include "library/FileInputStream.h"
#include "library/FileSystem.h"
#include "platform/files/DirectoryLock.h"
#include "platform/files/FileOperations.h"
#include "platform/files/FileSystemPaths.h"
#include "rms/RecordListener.h"
#include "rms/RecordStore.h"
#include "rms/RecordStoreException.h"
#include "rms/RecordStoreFullException.h"
#include "rms/RecordStoreNotFoundException.h"
#include "rms/RecordStoreNotOpenException.h"
#include "rms/StoreFileNames.h"
#include "runtime/IllegalArgumentException.h"
#include "runtime/NullPointerException.h"

namespace javax::microedition::rms {

using ::java::io::DataInputStream;
using ::java::io::File;
using ::java::io::FileInputStream;
using ::java::io::FileSystem;
using ::java::lang::String;

JavaPtr<RecordStore>** RecordStore::referencedRecordStores = nullptr;
int RecordStore::numReferencedRecordStores = 0;
void* (*RecordStore::registryAllocator)(void*, size_t) = std::realloc;

namespace {

// The data directory's lock against a second process; guarded by the store lock.
platform::DirectoryLock& directoryLock() {
    static platform::DirectoryLock lock;
    return lock;
}

bool containsName(const JavaPtr<RecordStore::StringArray>& names, const JavaPtr<String>& name) {
    for (const JavaPtr<String>& each : *names) {
        if (each->equals(name)) return true;
    }
    return false;
}

}  // namespace

// ---- Finding stores ------------------------------------------------------------------------------

JavaPtr<String> RecordStore::getRecordStoreName(const JavaPtr<String>& storeFile) {
    bool unreadable = false;
    return readStoreName(storeFile, unreadable);
}

JavaPtr<String> RecordStore::storeNameIn(const signed char* bytes, long long length, StoreFileHeader& header,
                                         bool& headerWhole) {
    JavaPtr<String> none = jnew<String>("");
    if (!header.readFrom(bytes, length, headerWhole) || !headerWhole) return none;
    std::u16string units;
    bool terminated = false;
    // Reading stops one unit past the longest name, which is then refused, however long the file.
    for (long long at = StoreFileHeader::sizeFor(header.formatVersion);
         at + 2 <= length && units.size() <= MAX_NAME_LENGTH; at += 2) {
        const char16_t unit = static_cast<char16_t>((static_cast<uint8_t>(bytes[at]) << 8) |
                                                    static_cast<uint8_t>(bytes[at + 1]));
        if (unit == 0) {
            terminated = true;
            break;
        }
        units.push_back(unit);
    }
    if (!terminated || units.empty() || units.size() > MAX_NAME_LENGTH) return none;
    return jnew<String>(reinterpret_cast<const unsigned short*>(units.data()),
                        static_cast<int>(units.size()));
}

JavaPtr<String> RecordStore::readStoreName(const JavaPtr<String>& storeFile, bool& unreadable,
                                           StoreFileHeader* read) {
    // The head only, in one read: the header and a name one unit longer than the longest.
    constexpr size_t kHead = StoreFileHeader::sizeFor(RS_FORMAT_VERSION) + 2 * (MAX_NAME_LENGTH + 1);
    platform::FileRead outcome;
    const JavaPtr<JArray<signed char>> head = readFileBytes(storeFile, kHead, outcome);
    if (!head) {
        // A read error makes a store look like no store, or like another store: it is no answer. Missing
        // is only a name that is gone or is no regular file.
        unreadable = outcome == platform::FileRead::Failed;
        return jnew<String>("");
    }
    StoreFileHeader scratch;
    bool headerWhole = false;
    return storeNameIn(head->data, head->length, read != nullptr ? *read : scratch, headerWhole);
}

bool RecordStore::scanStoreFiles(JavaPtr<StringArray>& fileNames, JavaPtr<StringArray>& storeNames,
                                 bool includeShadowed) {
    if (!fileNames) fileNames = jnew<StringArray>(0);
    if (!storeNames) storeNames = jnew<StringArray>(0);
    JavaPtr<StringArray> names;
    bool complete = FileSystem::getFileSystem()->listFilenames(names);
    for (const char* prefix : {kStoreFilePrefix, kTemporaryFilePrefix}) {
        const bool temporary = prefix == kTemporaryFilePrefix;
        for (const JavaPtr<String>& candidate : *names) {
            if (!isNumberedName(candidate, prefix)) continue;
            bool unreadable = false;
            JavaPtr<String> storeName = readStoreName(candidate, unreadable);
            // A file that is there but could not be read may be any store: the scan is short.
            if (unreadable) complete = false;
            if (storeName->length() == 0) continue;
            // A temporary file stands for its store only when no regular file (or earlier temporary
            // file) carries the name.
            if (temporary && !includeShadowed && containsName(storeNames, storeName)) continue;
            fileNames->append(candidate);
            storeNames->append(storeName);
        }
    }
    return complete;
}

bool RecordStore::getFilenamesAndRecordStoreNames(JavaPtr<StringArray>& fileNames,
                                                  JavaPtr<StringArray>& storeNames) {
    return scanStoreFiles(fileNames, storeNames, false);
}

JavaPtr<String> RecordStore::getExistingRecordFilename(const JavaPtr<String>& storeName) {
    JavaPtr<StringArray> fileNames, storeNames;
    // What the scan could not read is not missing: taking it for missing would make a second store of
    // the name, which could hide the first, or delete a store only in part.
    if (!getFilenamesAndRecordStoreNames(fileNames, storeNames)) throw RecordStoreException();
    for (int i = 0; i < storeNames->length; ++i) {
        if (storeNames->data[i]->equals(storeName)) return fileNames->data[i];
    }
    return nullptr;
}

// ---- Opening, closing, deleting, listing -------------------------------------------------------------

void RecordStore::checkStoreName(const JavaPtr<String>& recordStoreName) {
    if (!recordStoreName) throw ::java::lang::NullPointerException();
    // Longer, empty and U+0000-bearing names could be written but never found again by the header scan.
    const int length = recordStoreName->length();
    if (length < 1 || length > MAX_NAME_LENGTH) throw ::java::lang::IllegalArgumentException();
    for (int i = 0; i < length; ++i) {
        if (recordStoreName->charAt(i) == 0) throw ::java::lang::IllegalArgumentException();
    }
}

void RecordStore::lockDataDirectory() {
    if (directoryLock().acquire(_savePathIs)) return;
    // A data directory made anew and taken by another program first is never written in
    // (EWOULDBLOCK); one that became a file cannot be locked (ENOTDIR). Either is what the caller says.
    platform::noteFileFailure(errno);
    throw RecordStoreException();
}

int RecordStore::recordStoreIsReferenced(const JavaPtr<String>& recordStoreName) {
    std::lock_guard<std::mutex> guard(storeLock());
    return recordStoreIsReferencedLocked(recordStoreName);
}

int RecordStore::recordStoreIsReferencedLocked(const JavaPtr<String>& recordStoreName) {
    for (int slot = 0; slot < numReferencedRecordStores; ++slot) {
        JavaPtr<RecordStore>* held = referencedRecordStores[slot];
        if (held != nullptr && (*held)->name->equals(recordStoreName)) return slot;
    }
    return -1;
}

JavaPtr<RecordStore> RecordStore::openRecordStore(const JavaPtr<String>& recordStoreName,
                                                  bool createIfNecessary) {
    checkStoreName(recordStoreName);
    std::lock_guard<std::mutex> guard(storeLock());
    return openRecordStoreLocked(recordStoreName, createIfNecessary);
}

JavaPtr<RecordStore> RecordStore::openRecordStoreLocked(const JavaPtr<String>& recordStoreName,
                                                        bool createIfNecessary) {
    lockDataDirectory();
    const int slot = recordStoreIsReferencedLocked(recordStoreName);
    if (slot >= 0) {
        JavaPtr<RecordStore> store = *referencedRecordStores[slot];
        if (store->replacedElsewhere && !store->isOpen) store->reloadAfterOutsideChange();
        store->isOpen = true;
        return store;
    }
    JavaPtr<String> existing = getExistingRecordFilename(recordStoreName);
    // A reading found no file of this store: one there now came from elsewhere and was never read.
    if (existing && seenMissingLocked(recordStoreName, false)) {
        platform::noteFileFailure(platform::kStoreReplaced);
        throw RecordStoreException();
    }
    if (!existing && !createIfNecessary) throw RecordStoreNotFoundException();
    JavaPtr<RecordStore> store = jnew<RecordStore>(recordStoreName, static_cast<bool>(existing), existing);
    if (!store->isValid) {
        throw RecordStoreFullException();
    }
    seenMissingLocked(recordStoreName, true);
    auto** grown = static_cast<JavaPtr<RecordStore>**>(registryAllocator(
        referencedRecordStores,
        sizeof(JavaPtr<RecordStore>*) * static_cast<size_t>(numReferencedRecordStores + 1)));
    if (grown == nullptr) {
        // Why the progress could not be read, for whoever reports it.
        platform::noteFileFailure(ENOMEM);
        throw RecordStoreFullException();
    }
    referencedRecordStores = grown;
    referencedRecordStores[numReferencedRecordStores++] = new JavaPtr<RecordStore>(store);
    return store;
}

bool RecordStore::storeFileRemoved(const JavaPtr<String>& storeName) {
    std::lock_guard<std::mutex> guard(storeLock());
    const int slot = recordStoreIsReferencedLocked(storeName);
    return slot >= 0 && (*referencedRecordStores[slot])->fileIsGone();
}

void RecordStore::reloadAfterOutsideChange() {
    const JavaPtr<String> existing = getExistingRecordFilename(name);
    if (existing && seenMissingLocked(name, false)) {
        platform::noteFileFailure(platform::kStoreReplaced);
        throw RecordStoreException();
    }
    supersedeKeptFile();
    isValid = false;
    fileStamp = {};
    fileDigestKnown = false;
    written = {};
    if (existing) {
        fileName = existing;
        loadHeader();
    } else {
        fileName = nullptr;
        createStoreFile();
    }
    if (!isValid) throw RecordStoreException();
    replacedElsewhere = false;
    seenMissingLocked(name, true);
}

std::vector<std::u16string>& RecordStore::namesSeenMissing() {
    static std::vector<std::u16string> names;
    return names;
}

bool RecordStore::seenMissingLocked(const JavaPtr<String>& storeName, bool forget) {
    std::u16string units;
    for (int i = 0; i < storeName->length(); ++i)
        units.push_back(static_cast<char16_t>(storeName->charAt(i)));
    std::vector<std::u16string>& names = namesSeenMissing();
    const auto at = std::find(names.begin(), names.end(), units);
    if (at == names.end()) return false;
    if (forget) names.erase(at);
    return true;
}

JavaPtr<RecordStore> RecordStore::dropReferencedSlot(int slot) {
    JavaPtr<RecordStore>* held = referencedRecordStores[slot];
    (*held)->letGoOfKeptFile();
    (*held)->isDeleted = true;
    JavaPtr<RecordStore> dropped = *held;
    referencedRecordStores[slot] = nullptr;
    delete held;
    return dropped;
}

JavaPtr<String> RecordStore::moveAside(const JavaPtr<String>& file, const char* suffix) {
    FileSystem* files = FileSystem::getFileSystem();
    JavaPtr<String> aside = file + suffix;
    // The rename replaces what stands under the name: only a name known free will do.
    auto state = [](const JavaPtr<String>& name) {
        JavaPtr<File> at = jnew<File>(name);
        return at->hasUsablePath() ? platform::entryState(at->path->val()) : platform::EntryState::Unknown;
    };
    for (int n = 2;; ++n) {
        const platform::EntryState taken = state(aside);
        if (taken == platform::EntryState::Absent) break;
        if (taken == platform::EntryState::Unknown || n == INT_MAX) throw RecordStoreException();
        aside = (file + suffix) + n;
    }
    // A rename whose directory sync failed has happened all the same: the store is gone from its name.
    if (files->renameFileDurably(file, aside) == FileSystem::Change::Failed) throw RecordStoreException();
    return aside;
}

JavaPtr<String> RecordStore::setAsideDamagedStore(const JavaPtr<String>& recordStoreName) {
    return setAsideStore(recordStoreName, false);
}

JavaPtr<String> RecordStore::setAsideUnusableStore(const JavaPtr<String>& recordStoreName) {
    return setAsideStore(recordStoreName, true);
}

JavaPtr<String> RecordStore::setAsideStore(const JavaPtr<String>& recordStoreName, bool evenWhenSound) {
    checkStoreName(recordStoreName);
    // A store object leaving the registry is dropped once the lock is let go: its listeners may be the
    // application's.
    JavaPtr<RecordStore> dropped;
    std::lock_guard<std::mutex> guard(storeLock());
    lockDataDirectory();
    const int slot = recordStoreIsReferencedLocked(recordStoreName);
    JavaPtr<RecordStore> probe;
    if (slot >= 0) {
        probe = *referencedRecordStores[slot];
        if (probe->isOpen) throw RecordStoreException();
    } else {
        JavaPtr<String> file = getExistingRecordFilename(recordStoreName);
        if (!file) return nullptr;
        // The file is read again here: whatever the caller saw, only a file read whole and found
        // damaged moves.
        probe = jnew<RecordStore>(recordStoreName, true, file);
        if (!probe->isValid && !probe->headerDamaged) throw RecordStoreException();
    }
    if (!evenWhenSound && probe->isValid && probe->recordsWholeLocked()) return nullptr;
    JavaPtr<String> aside = moveAside(probe->fileName);
    if (slot >= 0) dropped = dropReferencedSlot(slot);
    return aside;
}

JavaPtr<RecordStore::StringArray> RecordStore::setAsideUnnamedStoreFiles() {
    std::lock_guard<std::mutex> guard(storeLock());
    lockDataDirectory();
    FileSystem* files = FileSystem::getFileSystem();
    JavaPtr<StringArray> names;
    if (!files->listFilenames(names)) throw RecordStoreException();
    JavaPtr<StringArray> moved = jnew<StringArray>(0);
    for (const JavaPtr<String>& candidate : *names) {
        if (!isNumberedName(candidate, kStoreFilePrefix) || !files->isRegularFile(candidate)) continue;
        bool unreadable = false;
        StoreFileHeader header;
        const JavaPtr<String> carried = readStoreName(candidate, unreadable, &header);
        if (unreadable) throw RecordStoreException();
        // An empty file is a name claimed and not yet written.
        if (carried->length() == 0 && jnew<File>(candidate)->length() == 0) continue;
        if (carried->length() != 0 && header.checksumHolds(carried)) continue;
        moved->append(moveAside(candidate));
    }
    return moved;
}

JavaPtr<RecordStore> RecordStore::openRecordStore(const JavaPtr<String>& recordStoreName,
                                                  bool createIfNecessary, int authmode, bool writable) {
    checkStoreName(recordStoreName);
    std::lock_guard<std::mutex> guard(storeLock());
    lockDataDirectory();
    const bool existed = static_cast<bool>(getExistingRecordFilename(recordStoreName));
    JavaPtr<RecordStore> store = openRecordStoreLocked(recordStoreName, createIfNecessary);
    if (store && !existed) store->setMode(authmode, writable);
    return store;
}

JavaPtr<RecordStore> RecordStore::openRecordStore(const JavaPtr<String>& recordStoreName,
                                                  const JavaPtr<String>&, const JavaPtr<String>&) {
    return openRecordStore(recordStoreName, false);
}

void RecordStore::closeRecordStore() {
    std::lock_guard<std::mutex> guard(storeLock());
    if (!isOpen) throw RecordStoreNotOpenException();
    if (isDeleted) throw RecordStoreException();
    isOpen = false;
}

void RecordStore::deleteRecordStore(const JavaPtr<String>& recordStoreName) {
    // The store object leaves the registry under the lock but is dropped after it, since its
    // listeners may be the application's.
    JavaPtr<RecordStore> dropped;
    std::lock_guard<std::mutex> guard(storeLock());
    lockDataDirectory();
    const int slot = recordStoreIsReferencedLocked(recordStoreName);
    if (slot >= 0) {
        if ((*referencedRecordStores[slot])->isOpen) throw RecordStoreException();
        // What this run's saves left goes first: once the object leaves, nothing would look for it again.
        if (!(*referencedRecordStores[slot])->removeOwnLeftovers()) throw RecordStoreException();
        dropped = dropReferencedSlot(slot);
    }
    JavaPtr<StringArray> fileNames, storeNames;
    if (!scanStoreFiles(fileNames, storeNames, true)) throw RecordStoreException();
    std::vector<JavaPtr<String>> carrying;
    for (int i = 0; i < storeNames->length; ++i) {
        if (storeNames->data[i]->equals(recordStoreName)) carrying.push_back(fileNames->data[i]);
    }
    if (carrying.empty()) throw RecordStoreNotFoundException();
    FileSystem* files = FileSystem::getFileSystem();
    // A save's files carrying the name (a killed session's) go first: no start reads them as the store,
    // but a later store of the name would set them aside as copies of its own, the deleted records kept.
    JavaPtr<StringArray> names;
    if (!files->listFilenames(names)) throw RecordStoreException();
    for (const JavaPtr<String>& candidate : *names) {
        JavaPtr<String> carried;
        if (isNumberedName(candidate, kSwapFilePrefix) && isLeftoverOf(candidate, recordStoreName, carried) &&
            carried->length() != 0 && !files->deleteFile(candidate))
            throw RecordStoreException();
    }
    // Every file carrying the name goes, or a leftover one would bring the store back. The scan
    // lists the file that opens first at the front, so going from the back keeps it to the last: a
    // removal that fails (or a crash) leaves the store as it was found, never an older copy of it.
    for (auto file = carrying.rbegin(); file != carrying.rend(); ++file) {
        if (files->deleteFileDurably(*file) != FileSystem::Change::Done) throw RecordStoreException();
    }
}

JavaPtr<RecordStore::StringArray> RecordStore::listRecordStores() {
    std::lock_guard<std::mutex> guard(storeLock());
    JavaPtr<StringArray> fileNames, storeNames;
    // A short scan still lists what it read.
    getFilenamesAndRecordStoreNames(fileNames, storeNames);
    return storeNames;
}

void RecordStore::tidyUp() {
    // The stores and their listeners are dropped once the lock is let go: a listener's destructor is
    // the application's code.
    std::vector<JavaPtr<RecordStore>> dropped;
    std::vector<JavaPtr<JArray<JavaPtr<RecordListener>>>> droppedListeners;
    std::lock_guard<std::mutex> guard(storeLock());
    for (int slot = 0; slot < numReferencedRecordStores; ++slot) {
        JavaPtr<RecordStore>* held = referencedRecordStores[slot];
        if (held == nullptr) continue;
        droppedListeners.push_back((*held)->listeners);
        (*held)->listeners = nullptr;
        // Nothing a save left stays behind the program: a removal that failed once is tried again.
        (*held)->removeOwnLeftovers();
        dropped.push_back(*held);
        delete held;
    }
    std::free(referencedRecordStores);
    referencedRecordStores = nullptr;
    numReferencedRecordStores = 0;
    namesSeenMissing().clear();
    directoryLock().release();
}

}  // namespace javax::microedition::rms
