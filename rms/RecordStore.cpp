// RecordStore's records and listeners; the file work is in RecordStoreFile.cpp, the registry in
// RecordStoreRegistry.cpp.
#include "rms/RecordStore.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "library/DataInputStream.h"
#include "library/File.h"
#include "library/FileInputStream.h"
#include "library/SlotWalk.h"
#include "rms/InvalidRecordIDException.h"
#include "rms/RecordEnumerationImpl.h"
#include "rms/RecordListener.h"
#include "rms/RecordStoreException.h"
#include "rms/RecordStoreFullException.h"
#include "rms/RecordStoreNotOpenException.h"
#include "runtime/ArrayIndexOutOfBoundsException.h"
#include "runtime/NullPointerException.h"

namespace javax::microedition::rms {

using ::java::io::DataInputStream;
using ::java::io::File;
using ::java::io::FileInputStream;
using ::java::lang::String;

using Guard = std::lock_guard<std::mutex>;

// A function-local static, so the one process-wide mutex is built on first use, which C++ makes
// thread-safe, and every caller gets the same lock.
std::mutex& RecordStore::storeLock() {
    static std::mutex lock;
    return lock;
}

// Both paths are expected to set isValid: createStoreFile for a new store and loadHeader for an
// existing file. The store counts as open only when that worked.
RecordStore::RecordStore(const JavaPtr<String>& storeName, bool exists, const JavaPtr<String>& existingFile)
    : name(storeName) {
    if (exists) {
        fileName = existingFile;
        loadHeader();
    } else {
        createStoreFile();
    }
    isOpen = isValid;
    // The list starts empty rather than null, so the listener code can read its length at once.
    listeners = jnew<JArray<JavaPtr<RecordListener>>>(0);
}

void RecordStore::destroy() {
    // This is declared before the guard, so it is destroyed after the guard lets go of the lock.
    // Any listener whose last reference was in the list is then released outside the lock.
    JavaPtr<JArray<JavaPtr<RecordListener>>> dropped;
    Guard guard(storeLock());
    dropped = listeners;
    listeners = nullptr;
}

// ---- Accessors -----------------------------------------------------------------------------------

void RecordStore::checkOpen() const {
    // A closed store is reported before a deleted one, so a store that is both closed and deleted
    // throws RecordStoreNotOpenException.
    if (!isOpen) throw RecordStoreNotOpenException();
    if (isDeleted) throw RecordStoreException();
}

void RecordStore::checkChangeable() {
    checkOpen();
    // A change refused because another program wrote the file was said; the next starts from that
    // file, when it is a store of this name. An open store never makes a new file of its own accord.
    if (!replacedElsewhere) return;
    // When the scan finds no file of this name, the change is refused rather than starting a new
    // file. A short scan throws from inside getExistingRecordFilename instead.
    if (!getExistingRecordFilename(name)) throw RecordStoreException();
    reloadAfterOutsideChange();
}

void RecordStore::throwRefusedChange() const {
    // Only a rewrite refused by another program's file is a plain RecordStoreException. Every
    // other failed rewrite reads as a full store.
    if (replacedElsewhere) throw RecordStoreException();
    throw RecordStoreFullException();
}

long long RecordStore::getLastModified() {
    Guard guard(storeLock());
    return lastModified;
}

JavaPtr<String> RecordStore::getName() {
    Guard guard(storeLock());
    return name;
}

int RecordStore::getNextRecordID() {
    Guard guard(storeLock());
    checkOpen();
    return nextRecordID;
}

int RecordStore::getSize() {
    Guard guard(storeLock());
    const long long length = jnew<File>(fileName)->length();
    // The length is clamped into an int, so a 3,000,000,000-byte file reports 2147483647.
    return length > INT_MAX ? INT_MAX : static_cast<int>(length);
}

int RecordStore::getSizeAvailable() {
    return 0;
}

int RecordStore::getVersion() {
    Guard guard(storeLock());
    return version;
}

void RecordStore::setMode(int, bool) {}

// ---- Records ---------------------------------------------------------------------------------------

RecordStore::FoundRecord RecordStore::locateRecord(int recordID, JavaPtr<JArray<signed char>>* image) {
    // The record is sought in one of two ways: in the whole file image when readImage could hold
    // it, or by streaming the file when the image is null but the file opened. A record whose
    // checksum fails still comes back, with checksumHolds false, and each caller decides what that
    // means.
    FoundRecord found;
    bool opened = false;
    JavaPtr<JArray<signed char>> bytes = readImage(opened);
    // A store file that cannot be read says nothing about the record; one gone says so.
    if (!opened) {
        noteNonFileInPlace();
        throw RecordStoreException();
    }
    bool present = false;
    if (bytes) {
        present = findRecordIn(*bytes, recordID, found);
    } else {
        JavaPtr<FileInputStream> file = jnew<FileInputStream>(jnew<File>(fileName));
        if (!file->opened) throw RecordStoreException();
        present = findRecord(file, recordID, found);
        // Not a missing record: one that could not be read.
        if (file->failed()) throw RecordStoreException();
        file->close();
    }
    if (!present) throw InvalidRecordIDException();
    // The image is handed to the caller only once the record is known to be there. setRecord and
    // deleteRecord then pass it to the rewrite, so the file is read only once.
    if (image != nullptr) *image = bytes;
    return found;
}

JavaPtr<JArray<signed char>> RecordStore::getRecord(int recordId) {
    Guard guard(storeLock());
    return getRecordLocked(recordId);
}

JavaPtr<JArray<signed char>> RecordStore::getRecordLocked(int recordId) {
    checkOpen();
    FoundRecord found = locateRecord(recordId);
    // Reads treat a record whose checksum fails as if it were missing.
    if (!found.checksumHolds) throw InvalidRecordIDException();
    return found.data;
}

int RecordStore::getRecord(int recordId, const JavaPtr<JArray<signed char>>& buffer, int offset) {
    Guard guard(storeLock());
    JavaPtr<JArray<signed char>> data = getRecordLocked(recordId);
    if (!buffer) throw ::java::lang::NullPointerException();
    // Example: for a 10-byte buffer at offset 4, a 7-byte record fails the check (7 > 6), while a
    // 6-byte record fits. The record is fetched before the buffer is checked, so an unknown id is
    // reported ahead of a null buffer.
    if (offset < 0 || data->length > static_cast<long long>(buffer->length) - offset)
        throw ::java::lang::ArrayIndexOutOfBoundsException();
    std::copy(data->data, data->data + data->length, buffer->data + offset);
    return data->length;
}

int RecordStore::getRecordSize(int recordId) {
    Guard guard(storeLock());
    checkOpen();
    FoundRecord found = locateRecord(recordId);
    if (!found.checksumHolds) throw InvalidRecordIDException();
    return found.data->length;
}

JavaPtr<JArray<int>> RecordStore::getRecordIDs() {
    Guard guard(storeLock());
    return getRecordIDsLocked();
}

JavaPtr<JArray<int>> RecordStore::getRecordIDsLocked() {
    JavaPtr<JArray<int>> ids = jnew<JArray<int>>();
    bool opened = false;
    JavaPtr<JArray<signed char>> image = readImage(opened);
    // Not an empty store: a store whose file cannot be read has no answer.
    if (!opened) {
        noteNonFileInPlace();
        throw RecordStoreException();
    }
    if (image) {
        // A file of unknown format lists no ids instead of throwing.
        if (!formatIsWritable()) return ids;
        // Counted first, so that the list is made in one block rather than grown one id at a time.
        const long long first = firstRecordOffset(*image);
        int count = 0, id = 0, length = 0;
        // A chunk is an 8-byte head, then its data, then its checksum. The step adds only the data
        // and checksum lengths, and chunkHeadAt takes at by reference and passes the head itself.
        for (long long at = first; chunkHeadAt(*image, at, id, length); at += length + checksumSize())
            ++count;
        ids = jnewArray<int>(count);
        int i = 0;
        // This pass runs the same walk over the same bytes, so it fills exactly count slots.
        for (long long at = first; chunkHeadAt(*image, at, id, length); at += length + checksumSize())
            ids->data[i++] = id;
        return ids;
    }
    JavaPtr<FileInputStream> file = jnew<FileInputStream>(jnew<File>(fileName));
    // Not an empty store: a store whose file cannot be read has no answer.
    if (!file->opened) throw RecordStoreException();
    JavaPtr<DataInputStream> in = jnew<DataInputStream>(JavaPtr<::java::io::InputStream>(file));
    seekToFirstRecord(in);
    int id = 0;
    while (getNextRecord(in, nullptr, &id)) ids->append(id);
    // A read error ends the walk the same way the end of the records does. It is checked here so
    // that a partial list is not returned as the whole store.
    if (file->failed()) throw RecordStoreException();
    file->close();
    return ids;
}

int RecordStore::getNumRecords() {
    Guard guard(storeLock());
    checkOpen();
    // The records are counted by walking the whole file.
    return getRecordIDsLocked()->length;
}

int RecordStore::addRecord(const JavaPtr<JArray<signed char>>& data, int offset, int numBytes) {
    int id = 0;
    Rewrite outcome = Rewrite::Failed;
    {
        Guard guard(storeLock());
        checkChangeable();
        // A file of unknown format is left as it is, and -1 is returned instead of an id.
        if (!formatIsWritable()) return -1;
        // Ids are 1 or more and never given out twice: a store whose ids ran out is full.
        if (nextRecordID < 1 || nextRecordID == INT_MAX) throw RecordStoreFullException();
        id = nextRecordID;
        JavaPtr<JArray<signed char>> chunk = buildChunk(id, data, offset, numBytes);
        // The counter moves on before the rewrite, so the new header carries the next id. It is
        // put back if the rewrite fails, so a refused add uses up no id.
        nextRecordID = id + 1;
        outcome = replaceRSFileChunkLocked(*this, -1, 0, chunk);
        if (outcome == Rewrite::Failed) {
            nextRecordID = id;
            throwRefusedChange();
        }
    }
    // Listeners are told after the lock is let go, and also when the new file is in place but not
    // durable. In that case they hear of the record, and the caller then gets
    // RecordStoreFullException instead of the id.
    recordChanged(0, id);
    if (outcome != Rewrite::Done) throw RecordStoreFullException();
    return id;
}

void RecordStore::setRecord(int recordId, const JavaPtr<JArray<signed char>>& newData, int offset,
                            int numBytes) {
    Rewrite outcome = Rewrite::Failed;
    {
        Guard guard(storeLock());
        checkChangeable();
        // A record whose checksum fails can still be replaced: refusing would leave it in the way for good.
        JavaPtr<JArray<signed char>> image;
        // The record is located before the format check, so an unknown id throws
        // InvalidRecordIDException even for a file that will not be written.
        FoundRecord found = locateRecord(recordId, &image);
        if (!formatIsWritable()) return;
        JavaPtr<JArray<signed char>> chunk = buildChunk(recordId, newData, offset, numBytes);
        // The bytes replaced are the whole old chunk. For example, a 5-byte record in format 1
        // spans 8 + 5 + 4 = 17 bytes starting at found.offset.
        outcome = replaceRSFileChunkLocked(*this, found.offset, found.data->length + 8 + checksumSize(),
                                           chunk, image);
        if (outcome == Rewrite::Failed) throwRefusedChange();
    }
    recordChanged(1, recordId);
    if (outcome != Rewrite::Done) throw RecordStoreFullException();
}

void RecordStore::deleteRecord(int recordId) {
    Rewrite outcome = Rewrite::Failed;
    {
        Guard guard(storeLock());
        checkChangeable();
        JavaPtr<JArray<signed char>> image;
        FoundRecord found = locateRecord(recordId, &image);
        if (!formatIsWritable()) return;
        // An empty chunk in place of the old one deletes the record. Every failed or non-durable
        // rewrite here throws RecordStoreException, never the full-store exception.
        outcome = replaceRSFileChunkLocked(*this, found.offset, found.data->length + 8 + checksumSize(),
                                           jnew<JArray<signed char>>(), image);
        if (outcome == Rewrite::Failed) throw RecordStoreException();
    }
    recordChanged(2, recordId);
    if (outcome != Rewrite::Done) throw RecordStoreException();
}

// ---- Listeners and enumerations ----------------------------------------------------------------------

void RecordStore::addRecordListener(const JavaPtr<RecordListener>& listener) {
    Guard guard(storeLock());
    addRecordListenerLocked(listener);
}

void RecordStore::addRecordListenerLocked(const JavaPtr<RecordListener>& listener) {
    const int32_t count = listeners ? listeners->length : 0;
    for (int32_t i = 0; i < count; ++i) {
        // A listener already in the list is not added a second time.
        if (listeners->data[i] == listener) return;
    }
    // A new array replaces the old one, so a walk still holding the old list is not disturbed.
    JavaPtr<JArray<JavaPtr<RecordListener>>> grown = jnewArray<JavaPtr<RecordListener>>(count + 1);
    for (int32_t i = 0; i < count; ++i) grown->data[i] = listeners->data[i];
    grown->data[count] = listener;
    listeners = grown;
}

void RecordStore::removeRecordListener(const JavaPtr<RecordListener>& listener) {
    // The old list may hold the last reference to the listener, whose destructor is not ours to run
    // under the lock.
    JavaPtr<JArray<JavaPtr<RecordListener>>> dropped;
    Guard guard(storeLock());
    dropped = removeRecordListenerLocked(listener);
}

JavaPtr<JArray<JavaPtr<RecordListener>>> RecordStore::removeRecordListenerLocked(
    const JavaPtr<RecordListener>& listener) {
    if (!listeners) return nullptr;
    // Every entry equal to the listener is left out, and the rest keep their order. The old list
    // is returned so the caller can release it after unlocking.
    JavaPtr<JArray<JavaPtr<RecordListener>>> kept = jnew<JArray<JavaPtr<RecordListener>>>(0);
    for (const JavaPtr<RecordListener>& each : *listeners) {
        if (!(each == listener)) kept->append(each);
    }
    JavaPtr<JArray<JavaPtr<RecordListener>>> old = listeners;
    listeners = kept;
    return old;
}

void RecordStore::recordChanged(int kind, int recordID) {
    // The listeners are handed the store as a JavaPtr built from this object.
    JavaPtr<RecordStore> self(this);
    tesl::forEachSlotUnlocked(
        storeLock(),
        [this](int32_t slot) -> std::optional<JavaPtr<RecordListener>> {
            // nullopt is returned once the slot passes the end of the current list, or when
            // destroy has already cleared the list.
            if (!listeners || slot >= listeners->length) return std::nullopt;
            return listeners->data[slot];
        },
        [&](int32_t, const JavaPtr<RecordListener>& listener) {
            // Null entries are skipped, and a kind outside 0 to 2 calls nothing.
            if (!listener) return;
            if (kind == 0) {
                listener->recordAdded(self, recordID);
            } else if (kind == 1) {
                listener->recordChanged(self, recordID);
            } else if (kind == 2) {
                listener->recordDeleted(self, recordID);
            }
        });
}

JavaPtr<RecordEnumeration> RecordStore::enumerateRecords(const JavaPtr<RecordFilter>& filter,
                                                         const JavaPtr<RecordComparator>& comparator,
                                                         bool keepUpdated) {
    // Not under the lock: building the enumeration runs the filter.
    JavaPtr<RecordEnumerationImpl> enumeration =
        jnew<RecordEnumerationImpl>(JavaPtr<RecordStore>(this), filter, comparator);
    // keepUpdated is applied once the enumeration is built, and this also runs outside the store
    // lock.
    enumeration->keepUpdated(keepUpdated);
    return enumeration;
}

}  // namespace javax::microedition::rms
