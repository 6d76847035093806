// What the file layer makes of a file call that fails: only a name that is not there, or names no
// regular file, is missing; an open, attribute read or lstat that fails says nothing of the file.
#include "platform/files/RegularFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/FileOperations.h"
#include "tests/support/FileOperationFaults.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

using Kind = testsupport::FileOperationFaults::Kind;

platform::FileRead readWhole(const std::string& path, std::vector<char>& bytes) {
    size_t length = 0;
    return platform::readFileStart(path.c_str(), SIZE_MAX, 1 << 20,
                                   [&bytes](size_t capacity) {
                                       bytes.resize(capacity);
                                       return bytes.data();
                                   },
                                   length, {});
}

TEST(RegularFiles, AFailedOpenOrAttributeReadIsAFailedReadNeverAMissingFile) {
    testsupport::TemporaryDirectory root;
    const std::string file = (root.path() / "rs_1").string();
    testsupport::writeTextFile(file, "progress");
    struct Case {
        const char* name;
        Kind kind;
        int error;
    };
    const Case cases[] = {
        {"open EIO", Kind::Open, EIO},       {"open ENOMEM", Kind::Open, ENOMEM},
        {"open EACCES", Kind::Open, EACCES}, {"open EMFILE", Kind::Open, EMFILE},
        {"fstat EIO", Kind::Fstat, EIO},     {"fstat ENOMEM", Kind::Fstat, ENOMEM},
        {"read EIO", Kind::Read, EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FileOperationFaults faults;
        faults.failKindAt(c.kind, 0, c.error, true);
        std::vector<char> bytes;
        platform::takeLastFileFailure();
        EXPECT_EQ(readWhole(file, bytes), platform::FileRead::Failed);
        EXPECT_EQ(platform::takeLastFileFailure(), c.error);
        if (c.kind != Kind::Read) {
            EXPECT_EQ(platform::openRegularFileForReading(file.c_str()), nullptr);
        }
    }
    std::vector<char> bytes;
    EXPECT_EQ(readWhole((root.path() / "rs_2").string(), bytes), platform::FileRead::Missing);
    std::filesystem::create_directory(root.path() / "rs_3");
    EXPECT_EQ(readWhole((root.path() / "rs_3").string(), bytes), platform::FileRead::Missing)
        << "no regular file";
    EXPECT_EQ(readWhole(file, bytes), platform::FileRead::Done);
}

TEST(RegularFiles, AFailedLstatOrStatIsNeitherAbsentNorAFile) {
    testsupport::TemporaryDirectory root;
    const std::string file = (root.path() / "rs_1").string();
    testsupport::writeTextFile(file, "progress");
    const std::string absent = (root.path() / "rs_2").string();
    EXPECT_EQ(platform::entryState(file.c_str()), platform::EntryState::Present);
    EXPECT_EQ(platform::entryState(absent.c_str()), platform::EntryState::Absent);
    EXPECT_TRUE(platform::stampOf(file.c_str()).known);
    testsupport::FileOperationFaults faults;
    faults.failEvery(Kind::Lstat, EIO);
    EXPECT_EQ(platform::entryState(absent.c_str()), platform::EntryState::Unknown);
    faults.failEvery(Kind::Stat, ENOMEM);
    EXPECT_FALSE(platform::stampOf(file.c_str()).known);
    EXPECT_FALSE(platform::isRegularFile(file.c_str()));
}

// A file written while it is read (a copy rewriting it in place) is no reading of it: the stamp before
// and after the read must agree.
TEST(RegularFiles, AFileWrittenWhileItIsReadIsAFailedRead) {
    testsupport::TemporaryDirectory root;
    const std::string file = (root.path() / "rs_1").string();
    testsupport::writeTextFile(file, "progress");
    static std::string path;
    path = file;
    static const platform::FileOperations writing = [] {
        platform::FileOperations t = platform::systemFileOperations();
        t.read = [](int descriptor, void* bytes, size_t count) {
            const ssize_t got = platform::systemFileOperations().read(descriptor, bytes, count);
            // Rewritten after the read answered: what was read is already not the file.
            testsupport::writeTextFile(path, "progress, rewritten");
            return got;
        };
        return t;
    }();
    platform::setFileOperations(&writing);
    std::vector<char> bytes;
    platform::takeLastFileFailure();
    const platform::FileRead outcome = readWhole(file, bytes);
    platform::setFileOperations(nullptr);
    EXPECT_EQ(outcome, platform::FileRead::Failed);
    EXPECT_EQ(platform::takeLastFileFailure(), platform::kFileChanged);
}

// What happens to a file while it is read is told apart, so that the reason given is what happened: a
// file whose last name went (its folder with it) was removed, one that gained a name was linked to, and
// only one written or replaced changed.
TEST(RegularFiles, AFileRemovedOrLinkedToWhileItIsReadIsToldFromOneThatChanged) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        void (*act)(const fs::path& folder);
        int noted;
    };
    const Case cases[] = {
        {"removed", [](const fs::path& folder) { fs::remove(folder / "rs_1"); }, platform::kFileRemoved},
        {"its folder removed", [](const fs::path& folder) { fs::remove_all(folder); },
         platform::kFileRemoved},
        {"its folder replaced by a file",
         [](const fs::path& folder) {
             fs::remove_all(folder);
             testsupport::writeTextFile(folder, "a file");
         },
         platform::kFileRemoved},
        {"a link made to it",
         [](const fs::path& folder) { fs::create_hard_link(folder / "rs_1", folder / "backup"); },
         platform::kFileLinked},
        {"rewritten",
         [](const fs::path& folder) { testsupport::writeTextFile(folder / "rs_1", "progress, again"); },
         platform::kFileChanged},
        {"another file renamed over it",
         [](const fs::path& folder) {
             testsupport::writeTextFile(folder / "other", "progress");
             fs::rename(folder / "other", folder / "rs_1");
         },
         platform::kFileChanged},
        {"removed, and its name given to another file",
         [](const fs::path& folder) {
             fs::remove(folder / "rs_1");
             testsupport::writeTextFile(folder / "rs_1", "progress");
         },
         platform::kFileChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TemporaryDirectory root;
        const fs::path folder = root.path() / "data";
        fs::create_directory(folder);
        const std::string file = (folder / "rs_1").string();
        testsupport::writeTextFile(file, "progress");
        std::vector<char> bytes;
        platform::takeLastFileFailure();
        platform::FileRead outcome;
        {
            testsupport::FileOperationFaults faults;
            // After the open and its look at the file, before the bytes come.
            faults.beforeCallOf(Kind::Read, 0, [&] { c.act(folder); });
            outcome = readWhole(file, bytes);
        }
        EXPECT_EQ(outcome, platform::FileRead::Failed);
        EXPECT_EQ(platform::takeLastFileFailure(), c.noted);
    }
}

}  // namespace

namespace {

// A new file whose attributes cannot be read once it is made is refused, and goes: nothing is left
// behind under its name.
TEST(RegularFiles, ANewFileRefusedAfterItWasMadeLeavesNothingBehind) {
    testsupport::TemporaryDirectory root;
    const std::string file = (root.path() / "rs_tmp0").string();
    testsupport::FileOperationFaults faults;
    faults.failKindAt(Kind::Fstat, 0, EIO);
    EXPECT_EQ(platform::openRegularFileForWriting(file.c_str(), platform::WriteMode::CreateNew), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
