/*
 * Reads, writes and checks the fixed head of a record store file, either through data streams or
 * at fixed offsets in a byte buffer. read and readFrom fill the struct and answer false at a wrong
 * magic or unknown format. write emits the fields with a freshly computed checksum, and patch
 * overwrites them in an already-read copy. checksumHolds compares the stored checksum with one
 * recomputed from the fields and the store's name; format 0 skips every checksum step.
 */
#include "rms/StoreFileHeader.h"

#include <cstdint>

#include "library/DataInputStream.h"
#include "library/DataOutputStream.h"
#include "rms/RecordStore.h"
#include "runtime/String.h"

namespace javax::microedition::rms {

namespace {

// Big-endian, highest byte first: 0x01020304 becomes 01 02 03 04.
void putInt(signed char* at, int value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<signed char>(static_cast<uint32_t>(value) >> (24 - 8 * i));
}

}  // namespace

int getHeaderChunkCRC(int version, long long lastModified, int nextRecordID,
                      const JavaPtr<::java::lang::String>& name) {
    const uint32_t lo = static_cast<uint32_t>(static_cast<uint64_t>(lastModified));
    const uint32_t hi = static_cast<uint32_t>(static_cast<uint64_t>(lastModified) >> 32);
    // A null name counts as hash 0.
    const uint32_t h = static_cast<uint32_t>(name ? name->hashCode() : 0);
    // Unsigned arithmetic wraps without undefined behaviour; version 1, lastModified 2,
    // nextRecordID 3 and no name give 1 + 62 + 89373 = 89436.
    const uint32_t crc = static_cast<uint32_t>(version) + 31u * lo + 961u * hi +
                         29791u * static_cast<uint32_t>(nextRecordID) + 923521u * h;
    return static_cast<int>(crc);
}

bool StoreFileHeader::read(::java::io::DataInputStream& in) {
    magic = in.readInt();
    if (magic != RecordStore::RSMAGIC) return false;
    formatVersion = in.readShort();
    if (!isKnownFormat(formatVersion)) return false;
    version = in.readInt();
    lastModified = in.readLong();
    nextRecordID = in.readInt();
    // Format 0 leaves checksum untouched.
    if (formatVersion >= 1) checksum = in.readInt();
    return true;
}

bool StoreFileHeader::readFrom(const signed char* bytes, long long length, bool& whole) {
    auto field = [&](int at, int size) {
        uint64_t value = 0;
        for (int i = at; i < at + size; ++i)
            value = (value << 8) | (i < length ? static_cast<uint8_t>(bytes[i]) : 0u);
        return value;
    };
    magic = static_cast<int>(field(kMagicOffset, 4));
    if (magic != RecordStore::RSMAGIC) {
        // The magic was complete only if all 4 of its bytes were present.
        whole = length >= kFormatVersionOffset;
        return false;
    }
    // The int16_t cast keeps the sign, so 0xFFFF becomes -1, which isKnownFormat rejects through
    // its unsigned compare.
    formatVersion = static_cast<int16_t>(field(kFormatVersionOffset, 2));
    const bool known = isKnownFormat(formatVersion);
    // A known format needs 26 bytes (format 1) or 22 (format 0); an unknown one needs only the 6
    // bytes of magic and format version.
    whole = length >= (known ? sizeFor(formatVersion) : kVersionOffset);
    if (!known) return false;
    version = static_cast<int>(field(kVersionOffset, 4));
    lastModified = static_cast<long long>(field(kLastModifiedOffset, 8));
    nextRecordID = static_cast<int>(field(kNextRecordIDOffset, 4));
    if (formatVersion >= 1) checksum = static_cast<int>(field(kChecksumOffset, 4));
    return true;
}

void StoreFileHeader::write(::java::io::DataOutputStream& out,
                            const JavaPtr<::java::lang::String>& name) const {
    out.writeInt(RecordStore::RSMAGIC);
    out.writeShort(formatVersion);
    out.writeInt(version);
    out.writeLong(lastModified);
    out.writeInt(nextRecordID);
    if (formatVersion >= 1) out.writeInt(getHeaderChunkCRC(version, lastModified, nextRecordID, name));
}

void StoreFileHeader::patch(signed char* bytes, const JavaPtr<::java::lang::String>& name) const {
    putInt(bytes + kVersionOffset, version);
    // High half first, the same order as writeLong.
    putInt(bytes + kLastModifiedOffset, static_cast<int>(static_cast<uint64_t>(lastModified) >> 32));
    putInt(bytes + kLastModifiedOffset + 4, static_cast<int>(lastModified));
    putInt(bytes + kNextRecordIDOffset, nextRecordID);
    if (formatVersion >= 1)
        putInt(bytes + kChecksumOffset, getHeaderChunkCRC(version, lastModified, nextRecordID, name));
}

bool StoreFileHeader::checksumHolds(const JavaPtr<::java::lang::String>& name) const {
    return formatVersion < 1 || checksum == getHeaderChunkCRC(version, lastModified, nextRecordID, name);
}

}  // namespace javax::microedition::rms
