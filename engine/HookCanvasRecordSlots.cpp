// Record-store slots: slot s holds a list of records that writing puts, whole, into the store named
// record_store_prefix + s. A one-record list replaces the store's record in place, one rewrite of the
// file; a longer list is added before the old records go, so a failure part-way leaves one complete
// list in the store.
#include <algorithm>
#include <cerrno>
#include <new>
#include <vector>

#include "engine/HookCanvas.h"
#include "platform/files/FileOperations.h"
#include "rms/InvalidRecordIDException.h"
#include "rms/RecordEnumeration.h"
#include "rms/RecordStore.h"
#include "rms/RecordStoreException.h"
#include "rms/RecordStoreFullException.h"
#include "rms/RecordStoreNotFoundException.h"
#include "runtime/Exception.h"

using java::lang::String;
using javax::microedition::rms::RecordEnumeration;
using javax::microedition::rms::RecordStore;

namespace {

// Every record id of the store, in enumeration order.
std::vector<int> recordIds(RecordStore& store) {
    std::vector<int> ids;
    JavaPtr<RecordEnumeration> all = store.enumerateRecords(nullptr, nullptr, false);
    while (all->hasNextElement()) ids.push_back(all->nextRecordId());
    all->destroy();
    return ids;
}

// Deletes the old records (ids below firstNewId) when keepNew, else the new ones.
void deleteRecordsOutside(RecordStore& store, int firstNewId, bool keepNew) {
    if (store.getNumRecords() < 1) return;
    for (int id : recordIds(store)) {
        if ((id < firstNewId) == keepNew) store.deleteRecord(id);
    }
}

// What one reading says of the store name: records answered only with Read; the damaged or empty
// files named in files.
HookCanvas::StoreRead decideStoreRead(const RecordStore::DirectoryReading& reading,
                                      const JavaPtr<String>& name,
                                      const std::vector<JavaPtr<String>>& ownNames,
                                      JavaPtr<HookCanvas::RecordList>& records,
                                      JArray<JavaPtr<String>>& files) {
    using StoreRead = HookCanvas::StoreRead;
    if (!reading.complete()) return StoreRead::Unreadable;
    if (const RecordStore::FileReading* found = reading.storeFile(name)) {
        if (!found->whole) {
            platform::noteFileFailure(EFBIG);
            return StoreRead::Unreadable;
        }
        // A record list answers only from a store read whole whose every record holds.
        records = RecordStore::recordsOf(*found);
        if (records) return StoreRead::Read;
        files.append(found->fileName);
        return StoreRead::Damaged;
    }
    // No store carries the name. A store file damaged in its magic, format, name or any header field
    // is no store of any name, or of another: it could be this one, and a new store beside it would
    // leave it unmentioned for good. Temporary files are a rewrite's, which a kill may cut.
    bool empty = false;
    JavaPtr<JArray<JavaPtr<String>>> emptyFiles = jnew<JArray<JavaPtr<String>>>(0);
    for (const RecordStore::FileReading& file : reading.files) {
        if (file.temporary) continue;
        if (file.whole && file.image->length == 0) {
            empty = true;
            emptyFiles->append(file.fileName);
            continue;
        }
        const bool own = std::any_of(ownNames.begin(), ownNames.end(),
                                     [&](const JavaPtr<String>& n) { return n->equals(file.storeName); });
        // A store of a name this program never writes is one whose header changed: a flipped bit
        // of its format makes a sound-looking store of the first format, its name cut from other bytes.
        if (!own || !file.header.checksumHolds(file.storeName)) files.append(file.fileName);
    }
    if (files.length > 0) return StoreRead::Damaged;
    if (!empty) return StoreRead::Missing;
    for (const JavaPtr<String>& file : *emptyFiles) files.append(file);
    return StoreRead::Empty;
}

void closeQuietly(const JavaPtr<RecordStore>& store) {
    if (!store) return;
    try {
        store->closeRecordStore();
    } catch (java::lang::Exception&) {
        // The store's contents are settled; a failed close changes nothing the caller can act on.
    }
}

}  // namespace

bool HookCanvas::setRecordStoreData(const JavaPtr<ByteArray>& data, int32_t index) {
    JavaPtr<RecordList> records = jnew<RecordList>(1);
    records->data[0] = data;
    return setRecordStoreDataMult(records, index);
}

bool HookCanvas::setRecordStoreDataMult(const JavaPtr<RecordList>& records, int32_t index) {
    const int32_t slot = index + 1;
    if (!record_store_cache || slot < 0 || slot >= record_store_cache->length) return false;
    record_store_cache->data[slot] = records;
    return accessRecordStoreWrite(slot);
}

JavaPtr<HookCanvas::ByteArray> HookCanvas::getRecordStoreData(int32_t index) {
    JavaPtr<RecordList> records = accessRecordStoreRead(index + 1);
    if (!records || records->length == 0) return nullptr;
    return records->data[0];
}

JavaPtr<HookCanvas::RecordList> HookCanvas::getRecordStoreDataMult(int32_t index) {
    return accessRecordStoreRead(index + 1);
}

void HookCanvas::accessAllRecordStoresWrite() {
    accessRecordStoreWrite(0);
    if (record_store_cache && record_store_cache->length > 0) record_store_cache->data[0] = nullptr;
    accessRecordStoreWrite(1);
    if (record_store_cache && record_store_cache->length > 1) record_store_cache->data[1] = nullptr;
}

bool HookCanvas::accessRecordStoreWrite(int32_t slot) {
    const JavaPtr<String> name = record_store_prefix + slot;
    if (!record_store_cache || slot < 0 || slot >= record_store_cache->length) return false;
    const JavaPtr<RecordList> list = record_store_cache->data[slot];
    if (!list) return false;

    JavaPtr<RecordStore> store;
    int32_t position = 0;
    int32_t only = -1;
    for (int32_t i = 0; i < list->length; ++i) {
        if (!list->data[i]) continue;
        only = only == -1 ? i : -2;
    }
    // Ids only grow, so every record at or above the store's next id when adding starts is new. Taking
    // the boundary before the first add also covers an add that reached the file and then threw.
    int firstNewId = -1;
    bool allAdded = false;
    try {
        store = RecordStore::openRecordStore(name, true);
        if (!store) return false;
        if (only >= 0) {
            const std::vector<int> ids = recordIds(*store);
            if (!ids.empty()) {
                // The newest record is the one a read answers: it takes the new bytes in one rewrite,
                // which leaves the store as it was or as it becomes.
                position = only;
                const int newest = *std::max_element(ids.begin(), ids.end());
                const JavaPtr<ByteArray>& element = list->data[only];
                store->setRecord(newest, element, 0, element->length);
                // Older records are left only by an interrupted save of an earlier version; the new
                // record already shadows them, so one that cannot go now goes with a later save.
                try {
                    for (int id : ids) {
                        if (id != newest) store->deleteRecord(id);
                    }
                } catch (java::lang::Exception&) {
                }
                closeQuietly(store);
                return true;
            }
        }
        firstNewId = store->getNextRecordID();
        for (position = 0; position < list->length; ++position) {
            const JavaPtr<ByteArray>& element = list->data[position];
            if (!element) continue;
            if (store->addRecord(element, 0, element->length) < 0) {
                throw javax::microedition::rms::RecordStoreException();
            }
        }
        allAdded = true;
        deleteRecordsOutside(*store, firstNewId, true);
        closeQuietly(store);
        return true;
    } catch (java::lang::Exception&) {
        const JavaPtr<ByteArray> failing =
            position < list->length ? list->data[position] : JavaPtr<ByteArray>();
        const int32_t length = failing ? failing->length : 0;
        debug(String("ERROR: Problem saving out data ") + slot + " (index " + position + ", length " +
                  length + ") to recordstore",
              PARAM_TS_DEBUGFLAG_RECORDSTORE);
    }

    bool newListOnly = false;
    try {
        // A record replaced in place is whole, old or new (firstNewId is not taken then): nothing to
        // take back.
        if (store && firstNewId != -1 && !allAdded) {
            // Take back what was added: the old list is still whole.
            deleteRecordsOutside(*store, firstNewId, false);
        } else if (store && firstNewId != -1) {
            // The new list is whole and some old records may already be gone: taking the new ones back
            // would leave neither list, so they stay and what is left of the old gets one more try.
            deleteRecordsOutside(*store, firstNewId, true);
            newListOnly = true;
        }
    } catch (java::lang::Exception&) {
        // The store keeps a whole list: the old one, or the new one after what is left of the old.
    }
    closeQuietly(store);
    return newListOnly;
}

JavaPtr<HookCanvas::RecordList> HookCanvas::accessRecordStoreRead(int32_t store) {
    const JavaPtr<String> name = record_store_prefix + store;
    // The names this program writes its stores under: one per slot.
    std::vector<JavaPtr<String>> ownNames;
    for (int32_t slot = 0; record_store_cache && slot < record_store_cache->length; ++slot)
        ownNames.push_back(record_store_prefix + slot);
    JavaPtr<RecordList> records;
    platform::takeLastFileFailure();
    last_store_read = StoreRead::Read;
    last_store_read_error = 0;
    last_store_read_files = jnew<JArray<JavaPtr<String>>>(0);
    try {
        // Everything is decided from one reading. Damage, an empty file or a store of no records is
        // no passing thing to act on: a second reading must show the very same bytes, or the files
        // were changing (another program rewriting one in place, a bit flipped on its way) and
        // nothing is known.
        const RecordStore::DirectoryReading reading = RecordStore::readStoreFiles();
        last_store_read = decideStoreRead(reading, name, ownNames, records, *last_store_read_files);
        // A store of no records is confirmed as well: a file seen cut just after its name reads as one.
        const bool noRecords = last_store_read == StoreRead::Read && records && records->length == 0;
        if (last_store_read == StoreRead::Damaged || last_store_read == StoreRead::Empty || noRecords) {
            if (!RecordStore::readStoreFiles().sameAs(reading)) {
                last_store_read = StoreRead::Unreadable;
                platform::noteFileFailure(platform::kFileChanged);
            }
        }
        // The next save starts from this reading rather than a scan of its own, which could see the
        // files otherwise (a bit flipped on its way) and make a second store of the name.
        if (last_store_read == StoreRead::Read) RecordStore::registerStoreRead(*reading.storeFile(name));
    } catch (java::lang::Exception&) {
        // The directory is another process's, or could not be read.
        last_store_read = StoreRead::Unreadable;
    } catch (std::bad_alloc&) {
        last_store_read = StoreRead::Unreadable;
        platform::noteFileFailure(ENOMEM);
    }
    if (last_store_read == StoreRead::Unreadable) last_store_read_error = platform::takeLastFileFailure();
    if (last_store_read != StoreRead::Read) records = nullptr;
    if (last_store_read != StoreRead::Damaged && last_store_read != StoreRead::Empty)
        last_store_read_files = jnew<JArray<JavaPtr<String>>>(0);
    return records;
}
