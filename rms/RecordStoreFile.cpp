// RecordStore's work on its file: the record checksums, creating a store file and reading its header,
// the walk over the record chunks, and the whole-file rewrite every change goes through.
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

#include "library/DataInputStream.h"
#include "library/DataOutputStream.h"
#include "library/File.h"
#include "library/FileInputStream.h"
#include "library/FileOutputStream.h"
#include "library/FileSystem.h"
#include "library/System.h"
#include "platform/files/FileOperations.h"
#include "rms/RecordStore.h"
#include "rms/RecordStoreException.h"
#include "rms/RecordStoreFullException.h"
#include "rms/StoreFileNames.h"
#include "runtime/ArrayIndexOutOfBoundsException.h"
#include "runtime/NullPointerException.h"

namespace javax::microedition::rms {

using ::java::io::DataInputStream;
using ::java::io::DataOutputStream;
using ::java::io::File;
using ::java::io::FileInputStream;
using ::java::io::FileOutputStream;
using ::java::io::FileSystem;
using ::java::lang::String;

namespace {

JavaPtr<DataInputStream> dataInputOver(const JavaPtr<FileInputStream>& file) {
    return jnew<DataInputStream>(JavaPtr<::java::io::InputStream>(file));
}

void putInt(signed char* at, int value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<signed char>(static_cast<uint32_t>(value) >> (24 - 8 * i));
}

int intAt(const JArray<signed char>& bytes, long long at) {
    uint32_t value = 0;
    for (long long i = at; i < at + 4; ++i) value = (value << 8) | static_cast<uint8_t>(bytes.data[i]);
    return static_cast<int>(value);
}

// Larger store files are walked through the streams, so that no change needs more memory than this.
constexpr long long kLargestImage = 64LL * 1024 * 1024;
// The streamed copy of a file larger than kLargestImage.
constexpr int kCopyBlock = 64 * 1024;
// A read that fails is asked again after each of these, under a second in all: most failures pass (a
// device waking, a descriptor table full for a moment).
constexpr int kReadRetryWaitsMs[] = {50, 150, 300, 450};

}  // namespace

int getRecordChunkCRC(int recordID, const signed char* bytes, int count) {
    uint32_t crc = static_cast<uint32_t>(recordID);
    uint32_t multiplier = 1;
    for (int i = 0; i < count; ++i) {
        multiplier *= 31u;
        crc += static_cast<uint32_t>(static_cast<int32_t>(bytes[i])) * multiplier;
    }
    return static_cast<int>(crc);
}

int getRecordChunkCRC(int recordID, const JavaPtr<JArray<signed char>>& data) {
    if (!data) return recordID;
    return getRecordChunkCRC(recordID, data->data, data->length);
}

int getRecordInternal(const JavaPtr<FileInputStream>& file, int recordID, JavaPtr<JArray<signed char>>& data,
                      RecordStore& store) {
    RecordStore::FoundRecord found;
    if (!store.findRecord(file, recordID, found) || !found.checksumHolds) return -1;
    data = found.data;
    return found.offset;
}

// ---- Creating a store file and reading its header ------------------------------------------------

JavaPtr<JArray<signed char>> RecordStore::readFileBytes(const JavaPtr<String>& storeFile, size_t wanted,
                                                        platform::FileRead& outcome,
                                                        platform::FileStamp* stamp) {
    JavaPtr<File> file = jnew<File>(storeFile);
    JavaPtr<JArray<signed char>> bytes;
    size_t length = 0;
    outcome = platform::FileRead::Missing;
    if (!file->hasUsablePath()) return nullptr;
    outcome = platform::readFileStart(
        file->path->val(), wanted, kLargestImage,
        [&bytes](size_t capacity) -> char* {
            if (capacity > static_cast<size_t>(JArray<signed char>::maxLength)) return nullptr;
            // The quiet form: no memory is a failed read, said as such. The read sets every byte kept.
            bytes = jnew<JArray<signed char>>(static_cast<int>(capacity), tesl::unsetElements);
            return bytes->length == static_cast<int>(capacity) ? reinterpret_cast<char*>(bytes->data)
                                                               : nullptr;
        },
        length, kReadRetryWaitsMs, stamp);
    if (outcome != platform::FileRead::Done) return nullptr;
    if (static_cast<size_t>(bytes->length) != length) bytes->reSize(static_cast<int>(length));
    return bytes;
}

platform::FileStamp RecordStore::stampOfStoreFile(const JavaPtr<String>& storeFile) {
    if (!storeFile) return {};
    JavaPtr<File> file = jnew<File>(storeFile);
    return file->hasUsablePath() ? platform::stampOf(file->path->val()) : platform::FileStamp{};
}

unsigned long long RecordStore::digestOf(std::initializer_list<std::span<const signed char>> pieces) {
    XXH3_state_t state;
    XXH3_64bits_reset(&state);
    for (const std::span<const signed char>& piece : pieces)
        XXH3_64bits_update(&state, piece.data(), piece.size());
    return XXH3_64bits_digest(&state);
}

bool RecordStore::cameOutAsRead(const JavaPtr<String>& swappedOut, const platform::FileStamp& out,
                                const std::vector<signed char>& readHead,
                                const JArray<signed char>* image) const {
    // The swap itself moves the file's ctime: its identity, size and last write tell it.
    if (out.unwrittenSince(imageStamp)) return true;
    return sameBytesAs(swappedOut, readHead, image);
}

bool RecordStore::sameBytesAs(const JavaPtr<String>& file, const std::vector<signed char>& readHead,
                              const JArray<signed char>* image) {
    // A stamp moves without a write too (a mode or a link changed, the same bytes copied back): only
    // other bytes are another program's file.
    if (image == nullptr) return false;
    platform::FileRead outcome;
    const JavaPtr<JArray<signed char>> bytes = readFileBytes(file, SIZE_MAX, outcome);
    const size_t head = readHead.size();
    return bytes && bytes->length == image->length && static_cast<size_t>(bytes->length) >= head &&
           std::equal(readHead.begin(), readHead.end(), bytes->data) &&
           std::equal(image->data + head, image->data + image->length, bytes->data + head);
}

bool RecordStore::stillTheFileRead(const platform::FileStamp& read, const std::vector<signed char>& readHead,
                                   const JArray<signed char>* image) const {
    const platform::FileStamp now = stampOfStoreFile(fileName);
    if (now.known && now == read) return true;
    return sameBytesAs(fileName, readHead, image);
}

bool RecordStore::fileIsAsLastSeen(const platform::FileStamp& now, const JArray<signed char>* image) const {
    const bool sameStamp = !fileStamp.known || now == fileStamp;
    JavaPtr<JArray<signed char>> head;
    if (image == nullptr) {
        // Too large to hold: a mode or a link changed moves only the ctime, and the header, read again,
        // tells the rest.
        if (sameStamp || !now.unwrittenSince(fileStamp)) return sameStamp;
        platform::FileRead outcome;
        head = readFileBytes(fileName, static_cast<size_t>(headerSize()), outcome);
        if (!head) return false;
    }
    // The header this store last read or wrote: a copy of another session of the store differs in
    // version or time even where the file system's times are too coarse to tell.
    const JArray<signed char>& bytes = image != nullptr ? *image : *head;
    StoreFileHeader header;
    bool whole = false;
    if (!header.readFrom(bytes.data, bytes.length, whole) || !whole || header.version != version ||
        header.lastModified != lastModified)
        return false;
    if (image == nullptr) return true;
    // A stamp moves without a write too (a mode or a link changed, the same bytes copied back): taking
    // that for another program's store would throw away the answer being saved.
    return sameStamp || (fileDigestKnown &&
                         digestOf({{image->data, static_cast<size_t>(image->length)}}) == lastFileDigest());
}

unsigned long long RecordStore::lastFileDigest() const {
    if (!written.image) return fileDigest;
    const size_t chunkLength = written.chunk ? static_cast<size_t>(written.chunk->length) : 0;
    return digestOf({{written.image->data, written.position},
                     {written.chunk ? written.chunk->data : nullptr, chunkLength},
                     {written.image->data + written.resume, written.total - written.resume}});
}

JavaPtr<String> RecordStore::freeStoreFileName() {
    for (int number = 1; number < INT_MAX; ++number) {
        JavaPtr<String> candidate = *jnew<String>(kStoreFilePrefix) + number;
        JavaPtr<File> file = jnew<File>(candidate);
        if (!file->hasUsablePath()) continue;
        const platform::EntryState state = platform::entryState(file->path->val());
        if (state == platform::EntryState::Absent) return candidate;
        // The rename into place would replace whatever stands there: a name not known free is no name.
        if (state == platform::EntryState::Unknown) return nullptr;
    }
    return nullptr;
}

void RecordStore::createStoreFile() {
    FileSystem* files = FileSystem::getFileSystem();
    // Written under a temporary name and renamed into place, as every change is: a store file is
    // never seen half written, nor empty.
    JavaPtr<String> temporary;
    JavaPtr<FileOutputStream> file = claimNumberedFile(kTemporaryFilePrefix, 0, temporary);
    if (!file) return;
    formatVersion = RS_FORMAT_VERSION;
    version = 0;
    lastModified = ::java::lang::System::currentTimeMillis();
    nextRecordID = 1;
    StoreFileHeader header;
    header.formatVersion = formatVersion;
    header.version = version;
    header.lastModified = lastModified;
    header.nextRecordID = nextRecordID;
    JavaPtr<DataOutputStream> out = jnew<DataOutputStream>(JavaPtr<::java::io::OutputStream>(file));
    header.write(*out, name);
    for (int i = 0; i < name->length(); ++i) out->writeChar(name->charAt(i));
    out->writeChar(0);
    out->close();
    const JavaPtr<String> target = file->writeErrorOccurred() ? nullptr : freeStoreFileName();
    // The new name must survive a power loss as well as the bytes.
    const FileSystem::Change renamed =
        target ? files->renameFileDurably(temporary, target) : FileSystem::Change::Failed;
    if (renamed != FileSystem::Change::Done) {
        files->deleteFile(renamed == FileSystem::Change::Failed ? temporary : target);
        return;
    }
    fileName = target;
    fileStamp = stampOfStoreFile(target);
    fileDigestKnown = false;
    written = {};
    isValid = true;
}

void RecordStore::loadHeader() {
    platform::FileRead outcome;
    const JavaPtr<JArray<signed char>> head = readFileBytes(
        fileName, static_cast<size_t>(StoreFileHeader::sizeFor(RS_FORMAT_VERSION)), outcome, &fileStamp);
    fileDigestKnown = false;
    written = {};
    if (!head) return;
    StoreFileHeader header;
    bool whole = false;
    const bool known = header.readFrom(head->data, head->length, whole);
    formatVersion = header.formatVersion;
    // Only a header read to its last byte tells a damaged store from one that could not be read.
    if (!known) {
        headerDamaged = whole && header.magic == RSMAGIC;
        return;
    }
    version = header.version;
    lastModified = header.lastModified;
    nextRecordID = header.nextRecordID;
    isValid = whole && header.checksumHolds(name);
    headerDamaged = whole && !isValid;
}

// ---- Reading records -----------------------------------------------------------------------------

void RecordStore::seekToFirstRecord(const JavaPtr<DataInputStream>& in) {
    in->reset();
    in->skip(StoreFileHeader::kVersionOffset);
    if (!formatIsWritable()) return;
    in->skip(headerSize() - StoreFileHeader::kVersionOffset);
    while (true) {
        const int high = in->read();
        const int low = in->read();
        if (high <= 0 && low <= 0) break;
    }
}

bool RecordStore::readChunkHead(DataInputStream& in, int& recordID, int& length) {
    if (in.available() < 8) return false;
    recordID = in.readInt();
    length = in.readInt();
    // Ids come from nextRecordID, which the checksummed header guards: one outside 1 to nextRecordID - 1
    // means the walk has lost the chunk boundaries (a damaged length before it), and what follows is
    // not records, even where an empty chunk's checksum happens to match.
    if (formatVersion >= 1 && (recordID < 1 || recordID >= nextRecordID)) return false;
    // A damaged length never sizes an allocation or a skip beyond what the file holds.
    return length >= 0 && static_cast<long long>(length) + checksumSize() <= in.available();
}

bool RecordStore::getNextRecord(const JavaPtr<DataInputStream>& in, JavaPtr<JArray<signed char>>* data,
                                int* recordID) {
    if (in->available() <= 0 || !formatIsWritable()) return false;
    int id = 0, length = 0;
    const bool whole = readChunkHead(*in, id, length);
    if (recordID != nullptr) *recordID = id;
    if (!whole) return false;
    if (data != nullptr) {
        *data = jnewArray<signed char>(length);
        if (length > 0 && in->read(*data) != length) return false;
    } else if (in->skip(length) < length) {
        return false;
    }
    if (formatVersion < 1) return true;
    const int stored = in->readInt();
    return data == nullptr || getRecordChunkCRC(id, *data) == stored;
}

bool RecordStore::findRecord(const JavaPtr<FileInputStream>& file, int recordID, FoundRecord& found) {
    if (!file || !file->opened || !formatIsWritable()) return false;
    JavaPtr<DataInputStream> in = dataInputOver(file);
    seekToFirstRecord(in);
    while (true) {
        const long long position = file->getReadPos();
        int id = 0, length = 0;
        if (!readChunkHead(*in, id, length)) return false;
        if (id != recordID) {
            if (in->skip(length + checksumSize()) < length + checksumSize()) return false;
            continue;
        }
        JavaPtr<JArray<signed char>> bytes = jnewArray<signed char>(length);
        if (length > 0 && in->read(bytes) != length) return false;
        found.offset = static_cast<int>(position);
        found.data = bytes;
        found.checksumHolds = formatVersion < 1 || in->readInt() == getRecordChunkCRC(id, bytes);
        return true;
    }
}

// ---- The same walks over the file read whole -----------------------------------------------------

JavaPtr<JArray<signed char>> RecordStore::readImage(bool& opened) const {
    platform::FileRead outcome;
    JavaPtr<JArray<signed char>> image = readFileBytes(fileName, SIZE_MAX, outcome, &imageStamp);
    // Too large to hold: the stamp alone tells which file it is.
    if (outcome == platform::FileRead::TooLarge) imageStamp = stampOfStoreFile(fileName);
    // A read that fails or ends before the file's length is no picture of the file: taking it for a
    // shorter file would drop the records after the failure.
    opened = outcome == platform::FileRead::Done || outcome == platform::FileRead::TooLarge;
    return image;
}

long long RecordStore::firstRecordOffset(const JArray<signed char>& image) const {
    const long long length = image.length;
    long long at = std::min<long long>(StoreFileHeader::kVersionOffset, length);
    if (!formatIsWritable()) return at;
    at = std::min<long long>(headerSize(), length);
    // The name's units up to U+0000, as seekToFirstRecord reads them.
    while (true) {
        const int high = at < length ? static_cast<uint8_t>(image.data[at++]) : -1;
        const int low = at < length ? static_cast<uint8_t>(image.data[at++]) : -1;
        if (high <= 0 && low <= 0) return at;
    }
}

bool RecordStore::chunkHeadAt(const JArray<signed char>& image, long long& at, int& recordID,
                              int& length) const {
    if (image.length - at < 8) return false;
    recordID = intAt(image, at);
    length = intAt(image, at + 4);
    at += 8;
    if (formatVersion >= 1 && (recordID < 1 || recordID >= nextRecordID)) return false;
    return length >= 0 && static_cast<long long>(length) + checksumSize() <= image.length - at;
}

bool RecordStore::findRecordIn(const JArray<signed char>& image, int recordID, FoundRecord& found) const {
    if (!formatIsWritable()) return false;
    long long at = firstRecordOffset(image);
    while (true) {
        const long long position = at;
        int id = 0, length = 0;
        if (!chunkHeadAt(image, at, id, length)) return false;
        if (id != recordID) {
            at += length + checksumSize();
            continue;
        }
        JavaPtr<JArray<signed char>> bytes = jnewArray<signed char>(length);
        std::copy(image.data + at, image.data + at + length, bytes->data);
        found.offset = static_cast<int>(position);
        found.data = bytes;
        found.checksumHolds = formatVersion < 1 || intAt(image, at + length) == getRecordChunkCRC(id, bytes);
        return true;
    }
}

long long RecordStore::readableEndOf(const JArray<signed char>& image) const {
    const long long length = image.length;
    if (length < headerSize()) return -1;
    long long at = headerSize();
    bool named = false;
    while (!named && length - at >= 2) {
        named = image.data[at] == 0 && image.data[at + 1] == 0;
        at += 2;
    }
    if (!named) return -1;
    long long end = at;
    int id = 0, size = 0;
    while (formatIsWritable() && chunkHeadAt(image, at, id, size)) {
        at += size + checksumSize();
        end = at;
    }
    return end;
}

bool RecordStore::recordsWholeIn(const JArray<signed char>& image) const {
    if (!formatIsWritable()) return false;
    const long long length = image.length;
    // readableEndOf tells whether the name ends; the walk below must reach the end with every
    // checksum holding.
    if (readableEndOf(image) < 0) return false;
    long long at = firstRecordOffset(image);
    int previous = 0, id = 0, size = 0;
    while (at < length) {
        if (!chunkHeadAt(image, at, id, size) || id <= previous) return false;
        if (formatVersion >= 1 && intAt(image, at + size) != getRecordChunkCRC(id, image.data + at, size))
            return false;
        at += size + checksumSize();
        previous = id;
    }
    return true;
}

bool RecordStore::recordsAreWhole() {
    std::lock_guard<std::mutex> guard(storeLock());
    return recordsWholeLocked();
}

bool RecordStore::recordsWholeLocked() {
    bool readable = true;
    const JavaPtr<JArray<signed char>> image = readImage(readable);
    if (!readable) throw RecordStoreException();
    if (image) return recordsWholeIn(*image);
    // Too large to hold at once: the same walk over the stream.
    JavaPtr<FileInputStream> file = jnew<FileInputStream>(jnew<File>(fileName));
    JavaPtr<DataInputStream> in = dataInputOver(file);
    const long long length = file->available();
    // A walk that could not read the file says nothing of its records.
    bool unreadable = false;
    bool whole = readableEnd(&unreadable) == length && formatIsWritable();
    if (unreadable) throw RecordStoreException();
    seekToFirstRecord(in);
    int previous = 0, id = 0;
    JavaPtr<JArray<signed char>> data;
    while (whole && in->available() > 0) {
        whole = getNextRecord(in, &data, &id) && id > previous;
        previous = id;
    }
    if (!file->opened || file->failed()) throw RecordStoreException();
    file->close();
    return whole;
}

// ---- Rewriting the file --------------------------------------------------------------------------

JavaPtr<JArray<signed char>> RecordStore::buildChunk(int recordID, const JavaPtr<JArray<signed char>>& data,
                                                     int offset, int numBytes) const {
    if (!data && numBytes != 0) throw ::java::lang::NullPointerException();
    if (numBytes < 0 || offset < 0 || (data && static_cast<long long>(offset) + numBytes > data->length))
        throw ::java::lang::ArrayIndexOutOfBoundsException();
    const long long size = 8LL + numBytes + checksumSize();
    if (size > JArray<signed char>::maxLength) throw RecordStoreFullException();
    JavaPtr<JArray<signed char>> chunk;
    try {
        chunk = jnewArray<signed char>(static_cast<int>(size));
    } catch (const std::bad_alloc&) {
        // A record the store cannot take, as one too large for any array.
        throw RecordStoreFullException();
    }
    const signed char* slice = numBytes > 0 ? data->data + offset : nullptr;
    putInt(chunk->data, recordID);
    putInt(chunk->data + 4, numBytes);
    if (numBytes > 0) std::copy(slice, slice + numBytes, chunk->data + 8);
    if (formatVersion >= 1) putInt(chunk->data + 8 + numBytes, getRecordChunkCRC(recordID, slice, numBytes));
    return chunk;
}

long long RecordStore::readableEnd(bool* unreadable) {
    JavaPtr<FileInputStream> file = jnew<FileInputStream>(jnew<File>(fileName));
    long long end = -1;
    if (file->opened) end = readableEndOver(file);
    // A walk cut by a read error found no end: the rewrite would drop what it did not reach.
    const bool failed = !file->opened || file->failed();
    if (unreadable != nullptr) *unreadable = failed;
    file->close();
    return failed ? -1 : end;
}

long long RecordStore::readableEndOver(const JavaPtr<FileInputStream>& file) {
    JavaPtr<DataInputStream> in = dataInputOver(file);
    if (in->skip(headerSize()) != headerSize()) return -1;
    bool named = false;
    while (!named && in->available() >= 2) named = in->readChar() == 0;
    if (!named) return -1;
    long long end = file->getReadPos();
    int id = 0, length = 0;
    while (formatIsWritable() && readChunkHead(*in, id, length)) {
        if (in->skip(length + checksumSize()) != length + checksumSize()) break;
        end = file->getReadPos();
    }
    return end;
}

JavaPtr<String> RecordStore::rewriteTarget(RecordStore& store) {
    if (!isNumberedName(store.fileName, kTemporaryFilePrefix)) return store.fileName;
    // A store found only in a temporary file (left by an interrupted creation or rewrite) takes a
    // regular name: temporary files are listed by name, so a later leftover could otherwise stand
    // before it.
    return freeStoreFileName();
}

RecordStore::Rewrite RecordStore::replaceRSFileChunk(const JavaPtr<RecordStore>& store, int offset,
                                                     int length, const JavaPtr<JArray<signed char>>& chunk) {
    std::lock_guard<std::mutex> guard(storeLock());
    return replaceRSFileChunkLocked(*store, offset, length, chunk);
}

// ---- A save: read, write the new file, swap and check, keep or drop the old ----------------------
//
// Other programs: a save replaces only the file this store last read or wrote, and only as this very
// save read it. Any other file under the store's name (a copy put back, a sync tool's) is read and
// said, never written over nor removed: the read compares the file with what the store knows, the
// swap takes out only the file read (any other is swapped back), and only that very file is dropped.
// A file removed is no other program's: the save fails with ENOENT, and the caller may write anew.

RecordStore::Rewrite RecordStore::replaceRSFileChunkLocked(RecordStore& s, int offset, int length,
                                                           const JavaPtr<JArray<signed char>>& chunk,
                                                           JavaPtr<JArray<signed char>> image) {
    FileSystem* files = FileSystem::getFileSystem();
    SaveRead read;
    if (!s.readForSave(std::move(image), read)) return Rewrite::Failed;
    SaveWrite write;
    if (!s.writeNewFile(read, offset, length, chunk, write)) {
        if (write.temporary && !files->deleteFile(write.temporary)) s.noteOwnLeftover();
        return Rewrite::Failed;
    }
    // What earlier sessions left goes once the new file is whole on the device, before the swap: the
    // directory sync that makes the swap durable makes their removal durable too.
    if (s.leftoversMayExist) {
        s.leftoversMayExist = !s.removeLeftoverTemporaries(write.temporary);
        s.ownLeftoverMayExist = s.ownLeftoverMayExist && s.leftoversMayExist;
    }
    bool durable = false;
    const Swap swap = s.swapAndCheck(read, write, durable);
    if (swap == Swap::Failed || swap == Swap::Refused) return Rewrite::Failed;
    if (swap == Swap::Swapped) durable = s.keepOrDrop(write.temporary, write.swappedOut);
    s.version = write.header.version;
    s.lastModified = write.header.lastModified;
    s.fileStamp = write.standing.known ? write.standing : stampOfStoreFile(write.target);
    s.written = std::move(write.pieces);
    s.fileDigestKnown = static_cast<bool>(read.image);
    s.wroteSinceOlder = s.wroteSinceOlder || durable;
    if (!write.target->equals(s.fileName)) {
        // The regular file now shadows the temporary one; a removal that fails leaves it harmless.
        files->deleteFile(s.fileName);
        s.fileName = write.target;
    }
    return durable ? Rewrite::Done : Rewrite::NotDurable;
}

bool RecordStore::readForSave(JavaPtr<JArray<signed char>> image, SaveRead& read) {
    bool opened = true;
    if (!image) image = readImage(opened);
    // The kept file stays: with the store's file gone or changed, it may be the only copy of the
    // progress there is. What becomes of it is decided once the store knows its file again.
    if (!opened) {
        noteNonFileInPlace();
        return false;
    }
    if (!fileIsAsLastSeen(imageStamp, image.get())) {
        replacedElsewhere = true;
        platform::noteFileFailure(platform::kStoreReplaced);
        return false;
    }
    // Only a whole store file is rewritten; what follows its last whole record cannot be read and
    // is left behind, so that an appended record is never stranded after it.
    const int header = headerSize();
    if (image ? image->length < header : jnew<File>(fileName)->length() < header) return false;
    read.total = image ? readableEndOf(*image) : readableEnd();
    if (read.total < header) return false;
    read.image = std::move(image);
    if (read.image) read.readHead.assign(read.image->data, read.image->data + header);
    return true;
}

bool RecordStore::writeNewFile(SaveRead& read, int offset, int length,
                               const JavaPtr<JArray<signed char>>& chunk, SaveWrite& write) {
    const long long total = read.total;
    const long long position = offset >= 0 && offset <= total ? offset : total;
    if (position < headerSize()) return false;
    const long long replaced = std::clamp<long long>(length, 0, total - position);
    const long long resume = position + replaced;
    const int chunkLength = chunk ? chunk->length : 0;
    const long long newLength = total + chunkLength - replaced;
    StoreFileHeader& patched = write.header;
    patched.formatVersion = formatVersion;
    patched.version = static_cast<int>(static_cast<uint32_t>(version) + 1u);
    patched.lastModified = ::java::lang::System::currentTimeMillis();
    patched.nextRecordID = nextRecordID;

    JavaPtr<FileOutputStream> out = takeKeptFile(write.temporary);
    if (!out) out = claimNumberedFile(kSwapFilePrefix, 0, write.temporary);
    if (!out) return false;
    bool copied = false;
    if (read.image) {
        // The image is this save's own copy: the header is patched in place and the new file goes out
        // in three writes.
        const JavaPtr<JArray<signed char>>& image = read.image;
        patched.patch(image->data, name);
        out->write(image, 0, static_cast<int>(position));
        if (chunkLength > 0) out->write(chunk, 0, chunkLength);
        if (total > resume) out->write(image, static_cast<int>(resume), static_cast<int>(total - resume));
        write.pieces = {image, chunk, static_cast<size_t>(position), static_cast<size_t>(resume),
                        static_cast<size_t>(std::max(total, resume))};
        copied = true;
    } else {
        JavaPtr<FileInputStream> in = jnew<FileInputStream>(jnew<File>(fileName));
        JavaPtr<JArray<signed char>> buffer = jnew<JArray<signed char>>(kCopyBlock);
        long long consumed = 0, written = 0;
        bool chunkWritten = false;
        copied = in->opened && buffer->length == kCopyBlock;
        while (copied && written < newLength) {
            int got = 0;
            if (consumed < position) {
                got = in->read(buffer, 0,
                               static_cast<int>(std::min<long long>(position - consumed, kCopyBlock)));
            } else if (!chunkWritten) {
                if (chunkLength > 0) out->write(chunk, 0, chunkLength);
                written += chunkLength;
                chunkWritten = true;
                continue;
            } else {
                if (consumed < resume && in->skip(resume - consumed) != resume - consumed) break;
                consumed = std::max(consumed, resume);
                got = in->read(buffer, 0,
                               static_cast<int>(std::min<long long>(newLength - written, kCopyBlock)));
            }
            if (got <= 0) break;
            consumed += got;
            if (written == 0) {
                // The first block carries the header, patched to the new values.
                if (got < headerSize()) break;
                patched.patch(buffer->data, name);
            }
            out->write(buffer, 0, got);
            written += got;
        }
        copied = copied && written == newLength;
        in->close();
    }
    out->close();
    write.made = out->openedAs();
    if (!copied || out->writeErrorOccurred()) return false;
    write.target = rewriteTarget(*this);
    return static_cast<bool>(write.target);
}

RecordStore::Swap RecordStore::swapAndCheck(const SaveRead& read, SaveWrite& write, bool& durable) {
    FileSystem* files = FileSystem::getFileSystem();
    const JavaPtr<String>& temporary = write.temporary;
    const JavaPtr<String>& target = write.target;
    const JArray<signed char>* image = read.image.get();
    auto refuse = [this] {
        replacedElsewhere = true;
        platform::noteFileFailure(platform::kStoreReplaced);
        return Swap::Refused;
    };
    auto dropNewFile = [&] {
        if (!files->deleteFile(temporary)) noteOwnLeftover();
    };
    // Writing and syncing the new file takes milliseconds, long enough for another program to put its
    // copy in place. The new file is swapped in, in one step, and what came out is looked at: a file
    // other than the one read is swapped back, to be read before anything is written over it.
    const int swapped = target->equals(fileName) ? files->exchangeFiles(temporary, target) : EINVAL;
    if (swapped == 0) {
        // What went in must be the file this save wrote. Another program's file under either name at
        // the wrong moment (put under the temporary name before the swap, or under the store's after
        // it) now stands as the store: it is the newest, to be read and said, never swapped away. The
        // file read, swapped out, is only this store's older version.
        write.standing = stampOfStoreFile(target);
        write.swappedOut = stampOfStoreFile(temporary);
        if (write.standing.known && write.made.known && !write.standing.sameFileAs(write.made)) {
            if (write.swappedOut.sameFileAs(imageStamp)) dropNewFile();
            return refuse();
        }
        if (!cameOutAsRead(temporary, write.swappedOut, read.readHead, image)) {
            if (files->exchangeFiles(temporary, target) == 0) {
                dropNewFile();
            } else {
                // Theirs is kept under a name of its own, or at least never removed as a leftover here.
                try {
                    moveAside(temporary, ".changed");
                } catch (RecordStoreException&) {
                    leftoversMayExist = false;
                }
            }
            return refuse();
        }
        return Swap::Swapped;
    }
    if (swapped != EINVAL && swapped != ENOSYS && swapped != ENOTSUP && swapped != ENOENT) {
        dropNewFile();
        return Swap::Failed;
    }
    // No swap here (a file system without it, a new name, a file gone): the file is looked at again as
    // late as can be, just before the rename.
    if (!stillTheFileRead(imageStamp, read.readHead, image)) {
        dropNewFile();
        return refuseForRemovedFile() ? Swap::Failed : refuse();
    }
    const FileSystem::Change renamed = files->renameFileDurably(temporary, target);
    if (renamed == FileSystem::Change::Failed) {
        dropNewFile();
        return Swap::Failed;
    }
    // A file put under the temporary name while this save wrote went in by the rename: it stands as
    // the store now, another program's, to be read and said.
    write.standing = stampOfStoreFile(target);
    if (write.standing.known && write.made.known && !write.standing.sameFileAs(write.made)) return refuse();
    durable = renamed == FileSystem::Change::Done;
    return Swap::Renamed;
}

bool RecordStore::keepOrDrop(const JavaPtr<String>& swappedOut, const platform::FileStamp& out) {
    FileSystem* files = FileSystem::getFileSystem();
    // Only the very file read is kept or removed; a file put under the name since the swap is left for
    // the next look at leftovers (a save's, or the program's end), which reads it.
    const bool synced = files->syncDirectory();
    if (!out.sameFileAs(imageStamp)) {
        noteOwnLeftover();
        return synced;
    }
    // An earlier kept file whose removal failed is tried again; while it stays, it is the one kept.
    if (synced) dropKeptFile();
    if (synced && !keptName) {
        keptName = swappedOut;
        keptStamp = out;
        return true;
    }
    // Unsynced, the device may still call it the store: it is never written over, and goes. The next
    // sync that succeeds makes its removal lasting with the swap.
    if (!files->deleteFile(swappedOut)) noteOwnLeftover();
    return synced;
}

JavaPtr<FileOutputStream> RecordStore::takeKeptFile(JavaPtr<String>& taken) {
    if (!keptName) return nullptr;
    JavaPtr<FileOutputStream> out = jnew<FileOutputStream>(keptName);
    // Written to, replaced or linked to since, it is not this store's alone to write over.
    if (out->overwriteExisting(keptStamp) != 0) {
        dropKeptFile();
        return nullptr;
    }
    taken = keptName;
    keptName = nullptr;
    return out;
}

bool RecordStore::fileReadsBackAsLastSeen() const {
    if (!fileName || !isValid) return false;
    // A look that failed is asked once more: a passing fault must not leave the store's files doubled.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool opened = false;
        const JavaPtr<JArray<signed char>> image = readImage(opened);
        if (opened) return fileIsAsLastSeen(imageStamp, image.get());
    }
    return false;
}

void RecordStore::setAsideUnlessChanged(const JavaPtr<String>& file, const platform::FileStamp& stamp) {
    // Another file under the name, or bytes written into it, are another program's: left as they are.
    const platform::FileStamp now = stampOfStoreFile(file);
    if (!now.known || !now.unwrittenSince(stamp)) return;
    try {
        moveAside(file, ".older");
    } catch (RecordStoreException&) {
        // Left under its own name: a start that reads the store judges it against what it read.
        noteOwnLeftover();
    }
}

void RecordStore::supersedeKeptFile() {
    if (!keptName) return;
    if (fileReadsBackAsLastSeen()) {
        dropKeptFile();
        return;
    }
    // The store's file went or was replaced: the previous version may be the only copy of the progress.
    // It is never written over, and goes once a file of the store written since reads back.
    if (olderName) setAsideUnlessChanged(olderName, olderStamp);
    olderName = keptName;
    olderStamp = keptStamp;
    wroteSinceOlder = false;
    keptName = nullptr;
}

bool RecordStore::letGoOfKeptFile() {
    const bool holds =
        (keptName || olderName) && !isDeleted && !replacedElsewhere && fileReadsBackAsLastSeen();
    if (olderName) {
        const platform::FileStamp now = stampOfStoreFile(olderName);
        if (!holds || !wroteSinceOlder)
            setAsideUnlessChanged(olderName, olderStamp);
        else if (now.known && now.unwrittenSince(olderStamp) &&
                 !FileSystem::getFileSystem()->deleteFile(olderName))
            setAsideUnlessChanged(olderName, olderStamp);
        olderName = nullptr;
    }
    if (!keptName) return holds;
    if (holds) {
        // A removal that failed is tried once more: nothing after this looks for the file again.
        for (int attempt = 0; attempt < 2 && keptName; ++attempt) dropKeptFile();
        return holds;
    }
    setAsideUnlessChanged(keptName, keptStamp);
    keptName = nullptr;
    return holds;
}

void RecordStore::dropKeptFile() {
    if (!keptName) return;
    // Only the very file kept, unwritten since, goes (a backup linked to it keeps its own name, and a
    // link moves only its ctime). Another file put under the name, or bytes written into it, are
    // another program's, left where they are.
    const platform::FileStamp now = stampOfStoreFile(keptName);
    const bool gone =
        now.known ? !now.unwrittenSince(keptStamp) || FileSystem::getFileSystem()->deleteFile(keptName)
                  : nameIsFree(keptName);
    // One whose removal failed, or that could not be told, stays known by name and stamp and is tried
    // again (the next save, the end): a look at leftovers would judge the store's previous version
    // against whatever file now stands as the store, and could take it for another copy.
    if (gone) keptName = nullptr;
}

bool RecordStore::removeOwnLeftovers() {
    // What this store left beside its file goes only while the file reads back as it last wrote it.
    const bool holds = letGoOfKeptFile() || (!isDeleted && !replacedElsewhere && fileReadsBackAsLastSeen());
    if (keptName) return false;
    // A store whose file another program wrote since cannot tell its own leftovers from its copies.
    if (!ownLeftoverMayExist || !holds || !formatIsWritable()) return true;
    return removeLeftoverTemporaries(nullptr);
}

bool RecordStore::nameIsFree(const JavaPtr<String>& storeFile) {
    if (!storeFile) return false;
    JavaPtr<File> file = jnew<File>(storeFile);
    return file->hasUsablePath() && platform::entryState(file->path->val()) == platform::EntryState::Absent;
}

bool RecordStore::fileIsGone() const {
    if (nameIsFree(fileName)) return true;
    // A folder or anything else that is no file under the store's name: the file is gone all the same.
    JavaPtr<File> file = fileName ? jnew<File>(fileName) : nullptr;
    if (!file || !file->hasUsablePath()) return false;
    struct stat status {};
    return platform::fileOperations().stat(file->path->val(), &status) == 0 && !S_ISREG(status.st_mode);
}

void RecordStore::noteNonFileInPlace() const {
    // A missing file says so by its own failed call: the looks here leave that reason in place.
    const int earlier = platform::takeLastFileFailure();
    const bool nonFile = !nameIsFree(fileName) && fileIsGone();
    platform::takeLastFileFailure();
    if (nonFile || earlier != 0) platform::noteFileFailure(nonFile ? ENOENT : earlier);
}

bool RecordStore::refuseForRemovedFile() {
    if (!fileIsGone()) return false;
    platform::noteFileFailure(ENOENT);
    return true;
}

bool RecordStore::mayBeAnotherCopy(const JavaPtr<String>& leftover) const {
    // A kill between a swap and the swap back leaves another program's copy under the save's name.
    // What a save of this store leaves there is the version before the one standing (the file swapped
    // out) or the one after (a new file not yet swapped in): only those are this store's own steps.
    FileReading file;
    platform::FileRead outcome;
    file.image = readFileBytes(leftover, SIZE_MAX, outcome);
    if (!file.image) return false;
    file.whole = true;
    file.storeName = storeNameIn(file.image->data, file.image->length, file.header, file.headerWhole);
    if (!file.storeName->equals(name) || !recordsOf(file)) return false;
    const uint32_t standing = static_cast<uint32_t>(version);
    const uint32_t found = static_cast<uint32_t>(file.header.version);
    const bool before = found + 1u == standing && file.header.lastModified <= lastModified;
    const bool after = found == standing + 1u && file.header.lastModified >= lastModified;
    return !before && !after;
}

bool RecordStore::keptByAStore(const JavaPtr<String>& candidate) {
    // What stands under a kept name is that store's to judge: its kept file, or another program's file
    // it leaves alone.
    for (int i = 0; i < numReferencedRecordStores; ++i) {
        const JavaPtr<RecordStore>* held = referencedRecordStores[i];
        if (held == nullptr) continue;
        if ((*held)->keptName && (*held)->keptName->equals(candidate)) return true;
        if ((*held)->olderName && (*held)->olderName->equals(candidate)) return true;
    }
    return false;
}

bool RecordStore::removeLeftoverTemporaries(const JavaPtr<String>& replacement) {
    FileSystem* files = FileSystem::getFileSystem();
    JavaPtr<StringArray> names;
    bool removedAll = files->listFilenames(names);
    for (const JavaPtr<String>& candidate : *names) {
        if (candidate->equals(fileName) || (replacement && candidate->equals(replacement)) ||
            keptByAStore(candidate))
            continue;
        JavaPtr<String> carried;
        if (!isLeftoverOf(candidate, name, carried)) continue;
        if (carried->length() != 0 && mayBeAnotherCopy(candidate)) {
            try {
                moveAside(candidate, ".older");
            } catch (RecordStoreException&) {
                removedAll = false;
            }
            continue;
        }
        if (!files->deleteFile(candidate)) removedAll = false;
    }
    return removedAll;
}

}  // namespace javax::microedition::rms
