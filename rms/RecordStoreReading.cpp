// RecordStore's one-pass reading of the data directory: every file that could be a store read once,
// whole, so that a caller decides what a store holds from one picture of it, and can take a second
// picture to see whether what it found damaged stays so.
#include <sys/stat.h>
#include <time.h>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>

#include "library/File.h"
#include "library/FileSystem.h"
#include "platform/files/FileOperations.h"
#include "rms/RecordListener.h"
#include "rms/RecordStore.h"
#include "rms/RecordStoreException.h"
#include "rms/StoreFileNames.h"
#include "runtime/Exception.h"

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
        // The same bytes in a file written meanwhile (its times moved) are no settled file.
        if (a.stamp.known != b.stamp.known || (a.stamp.known && !(a.stamp == b.stamp))) return false;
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
            file.image = readFileBytes(candidate, SIZE_MAX, outcome, &file.stamp);
            file.whole = static_cast<bool>(file.image);
            // Too large to hold: its head still tells whose it is.
            if (outcome == platform::FileRead::TooLarge)
                file.image = readFileBytes(
                    candidate, StoreFileHeader::sizeFor(RS_FORMAT_VERSION) + 2 * (MAX_NAME_LENGTH + 1),
                    outcome, &file.stamp);
            if (!file.image) {
                // Gone since the listing (or no regular file) is no file; one that is there and cannot
                // be read may be any store.
                file.unreadable = outcome == platform::FileRead::Failed;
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
    seenMissingLocked(file.storeName, true);
    const int slot = recordStoreIsReferencedLocked(file.storeName);
    if (slot >= 0) {
        // A closed store object of the name now starts from this reading: the file read is the one its
        // next change may replace.
        RecordStore& held = **referencedRecordStores[slot];
        if (held.isOpen) return;
        held.fileName = file.fileName;
        held.formatVersion = file.header.formatVersion;
        held.version = file.header.version;
        held.lastModified = file.header.lastModified;
        held.nextRecordID = file.header.nextRecordID;
        held.fileStamp = file.stamp;
        held.fileDigestKnown = file.whole && file.image;
        held.written = {};
        if (held.fileDigestKnown)
            held.fileDigest = digestOf({{file.image->data, static_cast<size_t>(file.image->length)}});
        held.isValid = true;
        held.replacedElsewhere = false;
        return;
    }
    JavaPtr<RecordStore> store = jnew<RecordStore>();
    store->name = file.storeName;
    store->fileName = file.fileName;
    store->formatVersion = file.header.formatVersion;
    store->version = file.header.version;
    store->lastModified = file.header.lastModified;
    store->nextRecordID = file.header.nextRecordID;
    store->fileStamp = file.stamp;
    store->fileDigestKnown = file.whole && file.image;
    if (store->fileDigestKnown)
        store->fileDigest = digestOf({{file.image->data, static_cast<size_t>(file.image->length)}});
    store->isValid = true;
    store->listeners = jnew<JArray<JavaPtr<RecordListener>>>(0);
    auto** grown = static_cast<JavaPtr<RecordStore>**>(registryAllocator(
        referencedRecordStores,
        sizeof(JavaPtr<RecordStore>*) * static_cast<size_t>(numReferencedRecordStores + 1)));
    if (grown == nullptr) return;
    referencedRecordStores = grown;
    referencedRecordStores[numReferencedRecordStores++] = new JavaPtr<RecordStore>(store);
}

void RecordStore::removeSaveLeftovers(const JavaPtr<String>& storeName, bool storeRead) {
    std::lock_guard<std::mutex> guard(storeLock());
    if (storeRead) {
        const int slot = recordStoreIsReferencedLocked(storeName);
        if (slot < 0) return;
        RecordStore& held = **referencedRecordStores[slot];
        if (!held.isOpen && held.isValid && !held.replacedElsewhere && held.formatIsWritable())
            held.leftoversMayExist = !held.removeLeftoverTemporaries(nullptr);
        return;
    }
    // No store of the name: what a save or a creation of it left is older than what was removed,
    // and never the store. A store file name held by a folder or another non-file is no removal
    // (another program put it there): what a save left may then be the only copy of the progress,
    // and it is moved aside, never removed. A store object's kept file is that store's to judge.
    FileSystem* files = FileSystem::getFileSystem();
    JavaPtr<StringArray> names;
    if (!files->listFilenames(names)) return;
    const bool nameHeld = storeNamesHeldByNonFiles(names)->length > 0;
    for (const JavaPtr<String>& candidate : *names) {
        JavaPtr<String> carried;
        if (keptByAStore(candidate) || !isLeftoverOf(candidate, storeName, carried)) continue;
        if (!nameHeld || carried->length() == 0) {
            files->deleteFile(candidate);
            continue;
        }
        try {
            moveAside(candidate, ".older");
        } catch (RecordStoreException&) {
            // Left under its name for the next reading.
        }
    }
}

JavaPtr<RecordStore::StringArray> RecordStore::storeNamesHeldByNonFiles(const JavaPtr<StringArray>& names) {
    JavaPtr<StringArray> held = jnew<StringArray>(0);
    for (const JavaPtr<String>& candidate : *names) {
        if (!isNumberedName(candidate, kStoreFilePrefix)) continue;
        JavaPtr<File> file = jnew<File>(candidate);
        struct stat status {};
        if (!file->hasUsablePath() || platform::fileOperations().lstat(file->path->val(), &status) != 0 ||
            !S_ISREG(status.st_mode))
            held->append(candidate);
    }
    return held;
}

bool RecordStore::isLeftoverOf(const JavaPtr<String>& candidate, const JavaPtr<String>& storeName,
                               JavaPtr<String>& carried) {
    if (!isNumberedName(candidate, kSwapFilePrefix) && !isNumberedName(candidate, kTemporaryFilePrefix))
        return false;
    bool unreadable = false;
    carried = readStoreName(candidate, unreadable);
    // A file that cannot be read could be any store's; one with another name is that store's.
    if (unreadable) return false;
    return carried->length() != 0 ? carried->equals(storeName)
                                  : FileSystem::getFileSystem()->isRegularFile(candidate);
}

JavaPtr<String> RecordStore::setAsideOlderStoreFile(const JavaPtr<String>& storeFile, const char* suffix) {
    JavaPtr<RecordStore> dropped;
    std::lock_guard<std::mutex> guard(storeLock());
    lockDataDirectory();
    for (int i = 0; i < numReferencedRecordStores; ++i) {
        JavaPtr<RecordStore>* held = referencedRecordStores[i];
        // The store lives in the newer file; an object still in this one must not move with it.
        if (held != nullptr && (*held)->fileName && (*held)->fileName->equals(storeFile))
            throw RecordStoreException();
    }
    return moveAside(storeFile, suffix);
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

namespace javax::microedition::rms {

namespace {

// Whether version a is later than b, counting on from b as versions wrap.
bool laterVersion(int a, int b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)) > 0;
}

// Whether a was written after b: the time its header carries, then its version. The number of saves
// says nothing of when: an old game played long beside a new one has more.
bool writtenLater(const RecordStore::FileReading& a, const RecordStore::FileReading& b) {
    if (a.header.lastModified != b.header.lastModified) return a.header.lastModified > b.header.lastModified;
    return laterVersion(a.header.version, b.header.version);
}

bool sameBytes(const RecordStore::FileReading& a, const RecordStore::FileReading& b) {
    return a.image && b.image && a.image->length == b.image->length &&
           std::equal(a.image->data, a.image->data + a.image->length, b.image->data);
}

long long systemClockNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// Whether a file of the reading was written less than the settling time ago: 0 when none was, else
// kJustWritten, or kDatedAhead when every such file is dated ahead of the clock. Nothing here says
// that anything still writes them. settlesIn: how long until the last of them has settled.
int notSettled(const RecordStore::DirectoryReading& reading, const JArray<JavaPtr<String>>& names,
               long long& settlesIn) {
    const long long now = RecordStore::fileClockNs.load()();
    const long long settling = RecordStore::settlingNs.load();
    settlesIn = 0;
    bool past = false;
    for (const JavaPtr<String>& name : names) {
        for (const RecordStore::FileReading& file : reading.files) {
            // A time just ahead of the clock is a write a moment ago; one further ahead is another
            // clock's (a copy that kept its times, a clock set back) and no write under way: taking it
            // for one would leave the store undecided, and unsaved, until that time came.
            if (!file.fileName->equals(name) || !file.stamp.known) continue;
            const long long age = now - file.stamp.modifiedNs;
            if (age < settling && age > -settling) {
                settlesIn = std::max(settlesIn, settling - age);
                past = past || age >= 0;
            }
        }
    }
    if (settlesIn == 0) return 0;
    return past ? platform::kJustWritten : platform::kDatedAhead;
}

// Why a second reading did not see what the first did: a file written between them (the same file,
// its time or size moved) is one something is writing; anything else (a file come or gone, replaced,
// its bytes alone other) is a change.
int differenceBetween(const RecordStore::DirectoryReading& first,
                      const RecordStore::DirectoryReading& second) {
    for (const RecordStore::FileReading& a : first.files) {
        for (const RecordStore::FileReading& b : second.files) {
            if (a.fileName->equals(b.fileName) && a.stamp.sameFileAs(b.stamp) &&
                (a.stamp.modifiedNs != b.stamp.modifiedNs || a.stamp.size != b.stamp.size))
                return platform::kStillWritten;
        }
    }
    return platform::kFileChanged;
}

// Whether a file's bytes are no store's at all: its head is not the magic as far as it reaches, nor does
// one of the names the program writes stand where either format's header puts the name (a store whose
// magic alone was hit still carries it). Such a file is another program's, not damage. A head of zeros
// is no program's writing: it is what a device leaves where the store's own bytes did not land.
bool noStoreAtAll(const RecordStore::FileReading& file, const std::vector<JavaPtr<String>>& ownNames) {
    if (!file.image || file.image->length == 0) return false;
    const JArray<signed char>& bytes = *file.image;
    if (std::all_of(bytes.data, bytes.data + std::min(bytes.length, 4), [](signed char b) { return b == 0; }))
        return false;
    bool magic = true;
    for (int i = 0; i < 4 && i < bytes.length; ++i) {
        const auto expected =
            static_cast<uint8_t>(static_cast<uint32_t>(RecordStore::RSMAGIC) >> (24 - 8 * i));
        magic = magic && static_cast<uint8_t>(bytes.data[i]) == expected;
    }
    if (magic) return false;
    auto nameAt = [&bytes](const JavaPtr<String>& name, long long at) {
        const long long end = at + 2LL * (name->length() + 1);
        if (end > bytes.length) return false;
        for (int i = 0; i <= name->length(); ++i) {
            const int unit = i < name->length() ? name->charAt(i) : 0;
            const auto high = static_cast<uint8_t>(bytes.data[at + 2 * i]);
            const auto low = static_cast<uint8_t>(bytes.data[at + 2 * i + 1]);
            if (((high << 8) | low) != unit) return false;
        }
        return true;
    };
    for (const JavaPtr<String>& name : ownNames) {
        for (int format : {0, RecordStore::RS_FORMAT_VERSION}) {
            if (nameAt(name, StoreFileHeader::sizeFor(format))) return false;
        }
    }
    return true;
}

}  // namespace

std::atomic<long long (*)()> RecordStore::fileClockNs{systemClockNs};
std::atomic<long long> RecordStore::settlingNs{kSettlingNs};

RecordStore::Found RecordStore::decideFromReading(const DirectoryReading& reading,
                                                  const JavaPtr<String>& name,
                                                  const std::vector<JavaPtr<String>>& ownNames,
                                                  StoreDecision& decision, const FileReading*& chosen) {
    chosen = nullptr;
    if (!reading.complete()) return Found::Unreadable;
    if (const FileReading* found = reading.storeFile(name)) {
        if (!found->whole) {
            platform::noteFileFailure(EFBIG);
            return Found::Unreadable;
        }
        // Two regular files of one store: a session saved into a second while the first could not be
        // listed, or a copy put in beside it. The one written last (the header's time, its version
        // only for a tie) is the store; a copy of its very bytes is the same store, and a copy that
        // does not read sound is damaged, whichever it is.
        std::vector<const FileReading*> copies, sound;
        for (const FileReading& file : reading.files) {
            if (file.temporary || !file.storeName->equals(name)) continue;
            copies.push_back(&file);
            if (file.whole && recordsOf(file)) sound.push_back(&file);
        }
        if (copies.size() > 1 && !sound.empty()) {
            const FileReading* newest = nullptr;
            for (const FileReading* copy : sound) {
                if (newest == nullptr || writtenLater(*copy, *newest)) newest = copy;
            }
            for (const FileReading* copy : copies) {
                if (copy == newest) continue;
                if (std::find(sound.begin(), sound.end(), copy) == sound.end())
                    decision.damagedCopies->append(copy->fileName);
                else if (sameBytes(*copy, *newest))
                    decision.duplicates->append(copy->fileName);
                else
                    decision.older->append(copy->fileName);
            }
            found = newest;
        }
        // A record list answers only from a store read whole whose every record holds.
        decision.records = recordsOf(*found);
        if (decision.records) {
            chosen = found;
            return Found::Read;
        }
        decision.older = jnew<StringArray>(0);
        decision.duplicates = jnew<StringArray>(0);
        decision.damagedCopies = jnew<StringArray>(0);
        // Every file of the name is damaged: all are set aside and said.
        for (const FileReading& file : reading.files) {
            if (!file.temporary && file.storeName->equals(name)) decision.files->append(file.fileName);
        }
        if (decision.files->length == 0) decision.files->append(found->fileName);
        return Found::Damaged;
    }
    // No store carries the name. A store file damaged in its magic, format, name or any header field
    // is no store of any name, or of another: it could be this one, and a new store beside it would
    // leave it unmentioned for good. Temporary files are a rewrite's, which a kill may cut.
    JavaPtr<StringArray> emptyFiles = jnew<StringArray>(0);
    for (const FileReading& file : reading.files) {
        if (file.temporary) continue;
        if (file.whole && file.image->length == 0) {
            emptyFiles->append(file.fileName);
            continue;
        }
        const bool own = std::any_of(ownNames.begin(), ownNames.end(),
                                     [&](const JavaPtr<String>& n) { return n->equals(file.storeName); });
        // A store of a name this program never writes is one whose header changed: a flipped bit
        // of its format makes a sound-looking store of the first format, its name cut from other bytes.
        if (!own || !file.header.checksumHolds(file.storeName)) {
            decision.files->append(file.fileName);
            if (noStoreAtAll(file, ownNames)) decision.notStores->append(file.fileName);
        }
    }
    if (decision.files->length > 0) return Found::Damaged;
    if (emptyFiles->length == 0) return Found::Missing;
    decision.files = emptyFiles;
    return Found::Empty;
}

void RecordStore::registerStoreMissing(const JavaPtr<String>& storeName) {
    std::lock_guard<std::mutex> guard(storeLock());
    const int slot = recordStoreIsReferencedLocked(storeName);
    // A closed store object whose file went reads the directory again at its next opening.
    if (slot >= 0 && !(*referencedRecordStores[slot])->isOpen)
        (*referencedRecordStores[slot])->replacedElsewhere = true;
    if (seenMissingLocked(storeName, false)) return;
    std::u16string units;
    for (int i = 0; i < storeName->length(); ++i)
        units.push_back(static_cast<char16_t>(storeName->charAt(i)));
    namesSeenMissing().push_back(units);
}

RecordStore::StoreDecision RecordStore::decideStore(const JavaPtr<String>& storeName,
                                                    const std::vector<JavaPtr<String>>& ownNames) {
    StoreDecision decision;
    decision.files = jnew<StringArray>(0);
    decision.older = jnew<StringArray>(0);
    decision.duplicates = jnew<StringArray>(0);
    decision.damagedCopies = jnew<StringArray>(0);
    decision.notStores = jnew<StringArray>(0);
    decision.notFiles = jnew<StringArray>(0);
    platform::takeLastFileFailure();
    try {
        // Everything is decided from one reading. Damage, an empty file, no store at all or a store of
        // no records is no passing thing to act on: a second reading must show the very same files in
        // the same state, or they were changing (another program rewriting one in place, a bit flipped
        // on its way) and nothing is known.
        const DirectoryReading reading = readStoreFiles();
        const FileReading* chosen = nullptr;
        decision.found = decideFromReading(reading, storeName, ownNames, decision, chosen);
        const bool noRecords = decision.found == Found::Read && decision.records->length == 0;
        const bool damagedCopy = decision.found == Found::Read && decision.damagedCopies->length > 0;
        const bool final = decision.found == Found::Damaged || decision.found == Found::Empty ||
                           decision.found == Found::Missing || noRecords || damagedCopy;
        if (final) {
            const DirectoryReading again = readStoreFiles();
            if (!again.sameAs(reading)) {
                decision.found = Found::Changed;
                platform::noteFileFailure(differenceBetween(reading, again));
            }
        }
        // A copy paused half-way reads the same twice: damage and emptiness are decided only on files
        // left alone for a while. The caller reads again, within its own bound.
        JavaPtr<StringArray> decided = decision.damagedCopies;
        if (decision.found == Found::Damaged || decision.found == Found::Empty) decided = decision.files;
        if (decision.found != Found::Changed) {
            if (const int unsettled = notSettled(reading, *decided, decision.settlesInNs)) {
                decision.found = Found::Changed;
                decision.files = decided;
                platform::noteFileFailure(unsettled);
            }
        }
        // The next change starts from this reading rather than a scan of its own, which could see the
        // files otherwise (a bit flipped on its way) and make a second store of the name.
        if (decision.found == Found::Read) {
            registerStoreRead(*chosen);
            decision.fileRead = chosen->fileName;
        }
        if (decision.found == Found::Missing || decision.found == Found::Empty ||
            decision.found == Found::Damaged)
            registerStoreMissing(storeName);
        if (decision.found == Found::Missing) {
            JavaPtr<StringArray> names;
            if (FileSystem::getFileSystem()->listFilenames(names))
                decision.notFiles = storeNamesHeldByNonFiles(names);
        }
        if (decision.found == Found::Read || decision.found == Found::Missing)
            removeSaveLeftovers(storeName, decision.found == Found::Read);
    } catch (java::lang::Exception&) {
        // The directory is another process's, or could not be read.
        decision.found = Found::Unreadable;
    } catch (std::bad_alloc&) {
        decision.found = Found::Unreadable;
        platform::noteFileFailure(ENOMEM);
    }
    if (decision.found == Found::Unreadable || decision.found == Found::Changed)
        decision.error = platform::takeLastFileFailure();
    if (decision.found != Found::Read) {
        decision.records = nullptr;
        decision.older = jnew<StringArray>(0);
        decision.duplicates = jnew<StringArray>(0);
        decision.damagedCopies = jnew<StringArray>(0);
    }
    if (decision.found != Found::Damaged && decision.found != Found::Empty && decision.settlesInNs == 0)
        decision.files = jnew<StringArray>(0);
    if (decision.found != Found::Damaged) decision.notStores = jnew<StringArray>(0);
    return decision;
}

}  // namespace javax::microedition::rms
