// RecordStore's one-pass reading of the data directory: every file that could be a store read once,
// whole, so that a caller decides what a store holds from one picture of it, and can take a second
// picture to see whether what it found damaged stays so.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "library/File.h"
#include "library/FileSystem.h"
#include "platform/files/FileOperations.h"
#include "rms/RecordListener.h"
#include "rms/RecordStore.h"
#include "rms/RecordStoreException.h"
#include "rms/StoreFileNames.h"

namespace javax::microedition::rms {

using ::java::io::File;
using ::java::io::FileSystem;
using ::java::lang::String;

bool RecordStore::DirectoryReading::complete() const {
    if (!listed) return false;
    return std::none_of(files.begin(), files.end(), [](const FileReading& f) { return f.unreadable; });
}

const RecordStore::FileReading* RecordStore::DirectoryReading::storeFile(
    const JavaPtr<String>& storeName) const {
    for (bool temporary : {false, true}) {
        for (const FileReading& file : files) {
            if (file.temporary == temporary && file.storeName->equals(storeName)) return &file;
        }
    }
    return nullptr;
}

bool RecordStore::DirectoryReading::sameAs(const DirectoryReading& other) const {
    if (listed != other.listed || files.size() != other.files.size()) return false;
    for (size_t i = 0; i < files.size(); ++i) {
        const FileReading& a = files[i];
        const FileReading& b = other.files[i];
        if (!a.fileName->equals(b.fileName) || a.unreadable != b.unreadable || a.whole != b.whole)
            return false;
        if (static_cast<bool>(a.image) != static_cast<bool>(b.image)) return false;
        if (a.image && (a.image->length != b.image->length ||
                        !std::equal(a.image->data, a.image->data + a.image->length, b.image->data)))
            return false;
    }
    return true;
}

RecordStore::DirectoryReading RecordStore::readStoreFiles() {
    std::lock_guard<std::mutex> guard(storeLock());
    lockDataDirectory();
    DirectoryReading reading;
    JavaPtr<StringArray> names;
    FileSystem* files = FileSystem::getFileSystem();
    reading.listed = files->listFilenames(names);
    for (const char* prefix : {kStoreFilePrefix, kTemporaryFilePrefix}) {
        for (const JavaPtr<String>& candidate : *names) {
            if (!isNumberedName(candidate, prefix)) continue;
            FileReading file;
            file.fileName = candidate;
            file.temporary = prefix == kTemporaryFilePrefix;
            file.storeName = jnew<String>("");
            platform::FileRead outcome;
            file.image = readFileBytes(candidate, SIZE_MAX, outcome);
            file.whole = static_cast<bool>(file.image);
            // Too large to hold: its head still tells whose it is.
            if (outcome == platform::FileRead::TooLarge)
                file.image = readFileBytes(
                    candidate, StoreFileHeader::sizeFor(RS_FORMAT_VERSION) + 2 * (MAX_NAME_LENGTH + 1),
                    outcome);
            if (!file.image) {
                // Gone since the listing is no file; one that is there and cannot be read may be any store.
                file.unreadable = outcome == platform::FileRead::Failed || files->isRegularFile(candidate);
                if (!file.unreadable) continue;
            } else {
                file.storeName =
                    storeNameIn(file.image->data, file.image->length, file.header, file.headerWhole);
            }
            reading.files.push_back(file);
        }
    }
    return reading;
}

JavaPtr<JArray<JavaPtr<JArray<signed char>>>> RecordStore::recordsOf(const FileReading& file) {
    using Records = JArray<JavaPtr<JArray<signed char>>>;
    if (!file.whole || !file.image || file.storeName->length() == 0) return nullptr;
    if (!file.header.checksumHolds(file.storeName)) return nullptr;
    // The walks are the store's own, on a store object that only carries the header's values.
    JavaPtr<RecordStore> store = jnew<RecordStore>();
    RecordStore& probe = *store;
    probe.name = file.storeName;
    probe.formatVersion = file.header.formatVersion;
    probe.nextRecordID = file.header.nextRecordID;
    const JArray<signed char>& image = *file.image;
    if (!probe.recordsWholeIn(image)) return nullptr;
    const long long first = probe.firstRecordOffset(image);
    int count = 0, id = 0, length = 0;
    for (long long at = first; probe.chunkHeadAt(image, at, id, length); at += length + probe.checksumSize())
        ++count;
    JavaPtr<Records> records = jnewArray<JavaPtr<JArray<signed char>>>(count);
    int i = 0;
    for (long long at = first; probe.chunkHeadAt(image, at, id, length);
         at += length + probe.checksumSize()) {
        JavaPtr<JArray<signed char>> data = jnewArray<signed char>(length);
        std::copy(image.data + at, image.data + at + length, data->data);
        records->data[i++] = data;
    }
    return records;
}

void RecordStore::registerStoreRead(const FileReading& file) {
    std::lock_guard<std::mutex> guard(storeLock());
    if (recordStoreIsReferencedLocked(file.storeName) >= 0) return;
    JavaPtr<RecordStore> store = jnew<RecordStore>();
    store->name = file.storeName;
    store->fileName = file.fileName;
    store->formatVersion = file.header.formatVersion;
    store->version = file.header.version;
    store->lastModified = file.header.lastModified;
    store->nextRecordID = file.header.nextRecordID;
    store->isValid = true;
    store->listeners = jnew<JArray<JavaPtr<RecordListener>>>(0);
    auto** grown = static_cast<JavaPtr<RecordStore>**>(registryAllocator(
        referencedRecordStores,
        sizeof(JavaPtr<RecordStore>*) * static_cast<size_t>(numReferencedRecordStores + 1)));
    if (grown == nullptr) return;
    referencedRecordStores = grown;
    referencedRecordStores[numReferencedRecordStores++] = new JavaPtr<RecordStore>(store);
}

JavaPtr<String> RecordStore::setAsideStoreFile(const JavaPtr<String>& storeFile) {
    JavaPtr<RecordStore> dropped;
    std::lock_guard<std::mutex> guard(storeLock());
    lockDataDirectory();
    int slot = -1;
    for (int i = 0; i < numReferencedRecordStores && slot < 0; ++i) {
        JavaPtr<RecordStore>* held = referencedRecordStores[i];
        if (held != nullptr && (*held)->fileName && (*held)->fileName->equals(storeFile)) slot = i;
    }
    if (slot >= 0 && (*referencedRecordStores[slot])->isOpen) throw RecordStoreException();
    JavaPtr<String> aside = moveAside(storeFile);
    if (slot >= 0) dropped = dropReferencedSlot(slot);
    return aside;
}

}  // namespace javax::microedition::rms
