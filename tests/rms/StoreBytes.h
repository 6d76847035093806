// Store-file bytes for record-store tests and fuzz targets: a builder with every field under the
// caller's control, damaged ones included, and conversions between byte arrays and std::string.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rms/RecordStore.h"
#include "runtime/JArray.h"
#include "tests/support/StringText.h"

namespace testsupport {

// The bytes of a store file. nextRecordID -1 stands for one past the largest record id (at least 1).
class StoreFileBytes {
public:
    // Checksums are written only when formatVersion is 1: any other value leaves them out of both
    // the header and the record chunks. nextRecordID stays -1 until bytes() resolves it.
    explicit StoreFileBytes(const std::u16string& name, int formatVersion = 1, int version = 0,
                            long long lastModified = 1000, int nextRecordID = -1)
        : m_name(name),
          m_formatVersion(formatVersion),
          m_version(version),
          m_lastModified(lastModified),
          m_nextRecordID(nextRecordID) {}

    // A record chunk; the stored checksum is the right one plus checksumError.
    StoreFileBytes& record(int id, const std::string& data, int checksumError = 0) {
        // A chunk is the id and the data length as big-endian 4-byte ints, then the data itself,
        // then the checksum for format 1 only. A checksumError of 1 stores a checksum one higher
        // than recordChecksum gives.
        putInt(m_records, id);
        putInt(m_records, static_cast<int>(data.size()));
        m_records += data;
        if (m_formatVersion == 1) putInt(m_records, recordChecksum(id, data) + checksumError);
        // Only the greatest id counts, so ids given out of order or repeated still lead to one
        // past the largest. Negative ids leave it at 0.
        m_largestId = std::max(m_largestId, id);
        return *this;
    }
    // The bytes are appended verbatim, with no checksum and no id tracking, so truncated or
    // malformed chunks can follow the good ones.
    StoreFileBytes& raw(const std::string& bytes) {
        m_records += bytes;
        return *this;
    }
    std::string bytes() const {
        // With records 3 and 7 and no explicit value, next is 8. With no records it is 0 + 1 = 1.
        const int next = m_nextRecordID != -1 ? m_nextRecordID : m_largestId + 1;
        std::string out;
        putInt(out, 0x74737366);
        putShort(out, m_formatVersion);
        putInt(out, m_version);
        // The 64-bit time goes out as its high 32 bits, then its low 32 bits, so 1000 is written
        // as 0 followed by 1000.
        putInt(out, static_cast<int>(static_cast<uint64_t>(m_lastModified) >> 32));
        putInt(out, static_cast<int>(m_lastModified));
        putInt(out, next);
        // The checksum covers version, time, next and name, but not formatVersion, and it sits
        // before the name.
        if (m_formatVersion == 1) putInt(out, headerChecksum(m_version, m_lastModified, next, m_name));
        // Each name unit is two big-endian bytes, and a zero unit closes the name.
        for (char16_t unit : m_name) putShort(out, unit);
        putShort(out, 0);
        out.reserve(out.size() + m_records.size());
        out += m_records;
        return out;
    }

    // The name units are folded into a base-31 hash first. Then version, low time, high time, next
    // and that hash are weighted by 1, 31, 961, 29791 and 923521, all in wrapping unsigned
    // arithmetic. An empty name with version 0, time 1000 and next 1 gives 31*1000 + 29791 =
    // 60791.
    static int headerChecksum(int version, long long lastModified, int nextRecordID,
                              const std::u16string& name) {
        uint32_t h = 0;
        for (char16_t unit : name) h = h * 31u + unit;
        const uint64_t time = static_cast<uint64_t>(lastModified);
        return static_cast<int>(static_cast<uint32_t>(version) + 31u * static_cast<uint32_t>(time) +
                                961u * static_cast<uint32_t>(time >> 32) +
                                29791u * static_cast<uint32_t>(nextRecordID) + 923521u * h);
    }
    // The sum starts from the id and adds each byte times the next power of 31. Id 5 with data "A"
    // (65) gives 5 + 65*31 = 2020, and empty data gives the id itself.
    static int recordChecksum(int id, const std::string& data) {
        uint32_t crc = static_cast<uint32_t>(id), power = 1;
        // Through a pointer: records of tens of megabytes, and iterators are calls in the sanitizer build.
        const char* bytes = data.data();
        for (size_t i = 0, n = data.size(); i < n; ++i) {
            power *= 31u;
            // Bytes of 0x80 and above are sign-extended first, so 0xFF adds -1 times the power,
            // taken modulo 2^32.
            crc += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(bytes[i]))) * power;
        }
        return static_cast<int>(crc);
    }

private:
    // The most significant byte goes first: 258 becomes 00 00 01 02.
    static void putInt(std::string& out, int v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
    }
    static void putShort(std::string& out, int v) {
        out.push_back(static_cast<char>(v >> 8));
        out.push_back(static_cast<char>(v));
    }

    std::u16string m_name;
    int m_formatVersion, m_version;
    long long m_lastModified;
    int m_nextRecordID;
    int m_largestId = 0;
    std::string m_records;
};

inline JavaPtr<JArray<signed char>> byteArray(const std::string& bytes) {
    JavaPtr<JArray<signed char>> array = jnew<JArray<signed char>>(static_cast<int>(bytes.size()));
    if (!bytes.empty()) std::memcpy(array->data, bytes.data(), bytes.size());
    return array;
}

// A null array reads as the text "<null>", so a comparison against it reports that text instead of
// dereferencing null.
inline std::string bytesIn(const JavaPtr<JArray<signed char>>& array) {
    if (!array) return "<null>";
    return std::string(reinterpret_cast<const char*>(array->data), static_cast<size_t>(array->length));
}

inline std::vector<std::string> narrowAll(
    const JavaPtr<javax::microedition::rms::RecordStore::StringArray>& names) {
    std::vector<std::string> out;
    for (const JavaPtr<java::lang::String>& name : *names) out.push_back(narrow(name));
    return out;
}

}  // namespace testsupport
