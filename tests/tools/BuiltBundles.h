// The bundles the builder makes from the repository's content, built once per test process and
// shared: building them takes a few seconds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/ResourceLayout.h"
#include "tools/resbuild/BundleBuilder.h"
#include "tools/resbuild/BundleLayout.h"

namespace toolstest {

inline std::filesystem::path contentDir() {
    const char* source = std::getenv("QUILL_TEST_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / "content";
}

inline resbuild::BundleFiles buildBundle(resbuild::BundleProfile profile) {
    resbuild::BundleOptions options;
    options.contentDir = contentDir();
    options.profile = profile;
    return resbuild::BundleBuilder::build(options);
}

inline const resbuild::BundleFiles& testBundle() {
    static const resbuild::BundleFiles files = buildBundle(resbuild::BundleProfile::Test);
    return files;
}

inline uint32_t readU32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
           bytes[at + 3];
}

// Where a packed resource's bytes start in the pack file.
inline size_t packOffsetOf(const resbuild::BundleFiles& files, int id) {
    const std::vector<uint8_t>& map = files.at("resmap");
    size_t blocks = map[1];
    size_t blockRecord = resourcelayout::kMapRecordsOffset;
    size_t record = resourcelayout::kMapRecordsOffset + blocks * resourcelayout::kRecordBytes +
                    static_cast<size_t>(id) * resourcelayout::kRecordBytes;
    EXPECT_EQ(static_cast<int8_t>(map[record]), 0) << "resource " << id << " is not in block 0";
    return readU32(map, blockRecord + resourcelayout::kRecordIndex) +
           readU32(map, record + resourcelayout::kRecordIndex);
}

// The last level threshold of a built bundle, rewritten in place.
inline void setLastThreshold(resbuild::BundleFiles& files, int32_t value) {
    const size_t at = packOffsetOf(files, resbuild::kLevelThresholdsId) + 4 * (resbuild::kLevelCount - 1);
    for (int k = 0; k < 4; ++k)
        files.at("pk0")[at + static_cast<size_t>(k)] =
            static_cast<uint8_t>(static_cast<uint32_t>(value) >> (24 - 8 * k));
}

}  // namespace toolstest
