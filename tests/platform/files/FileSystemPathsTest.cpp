/*
 * Checks how the bundle and data directories are chosen (a flag first, then its environment
 * variable, then a default) and how they are normalised. It also checks that set-up creates the
 * data directory private to its owner and stores both paths in the globals _appPathIs and
 * _savePathIs. On failure set-up gives a reason, with the directory and errno in a failure record,
 * and leaves the globals as they were. ScopedVariable puts the environment back and SavedGlobals
 * puts the globals back, so the tests do not leak state into one another.
 */
#include "platform/files/FileSystemPaths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/ScopedVariable.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

using testsupport::ScopedVariable;

// Puts the globals back as they were.
class SavedGlobals {
public:
    // Puts back the pointers, not copies of the text they pointed at.
    ~SavedGlobals() {
        _appPathIs = m_bundle;
        _savePathIs = m_data;
    }

private:
    // Taken when the object is made, before the test changes the globals.
    const char* m_bundle = _appPathIs;
    const char* m_data = _savePathIs;
};

// The default bundle directory is compared with the folder of the running test program.
std::string executableFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

TEST(FileSystemPaths, FlagBeatsEnvironmentWhichBeatsTheDefaults) {
    ScopedVariable bundleVariable(platform::kBundleDirectoryVariable, "/env/bundle");
    ScopedVariable dataVariable(platform::kDataDirectoryVariable, "/env/data/");
    ScopedVariable dataHome("XDG_DATA_HOME", "/xdg");
    platform::FileSystemPathChoice choice;
    std::string error;

    // The trailing slash is dropped: "/flag/bundle/" becomes "/flag/bundle".
    ASSERT_TRUE(platform::chooseFileSystemPaths("/flag/bundle/", "/flag/data", choice, error));
    EXPECT_EQ(choice.bundleDirectory, "/flag/bundle");
    EXPECT_EQ(choice.dataDirectory, "/flag/data");

    // A null flag and an empty flag both fall through to the environment. There, "/env/data/"
    // loses its slash too.
    ASSERT_TRUE(platform::chooseFileSystemPaths(nullptr, "", choice, error));
    EXPECT_EQ(choice.bundleDirectory, "/env/bundle");
    EXPECT_EQ(choice.dataDirectory, "/env/data");

    // An unset variable and an empty one both count as not given, so the defaults apply: the
    // program's folder, and XDG_DATA_HOME with "quill" added.
    unsetenv(platform::kBundleDirectoryVariable);
    setenv(platform::kDataDirectoryVariable, "", 1);
    ASSERT_TRUE(platform::chooseFileSystemPaths(nullptr, nullptr, choice, error));
    EXPECT_EQ(choice.bundleDirectory, executableFolder());
    EXPECT_EQ(choice.dataDirectory, "/xdg/quill");
}

TEST(FileSystemPaths, DataDefaultFallsBackToHomeAndRelativePathsBecomeAbsolute) {
    ScopedVariable dataVariable(platform::kDataDirectoryVariable, nullptr);
    ScopedVariable home("HOME", "/home/player");
    platform::FileSystemPathChoice choice;
    std::string error;
    // An unset, empty or relative XDG_DATA_HOME is passed over for HOME's ".local/share".
    for (const char* dataHome : {static_cast<const char*>(nullptr), "", "relative/share"}) {
        ScopedVariable xdg("XDG_DATA_HOME", dataHome);
        ASSERT_TRUE(platform::chooseFileSystemPaths(nullptr, nullptr, choice, error));
        EXPECT_EQ(choice.dataDirectory, "/home/player/.local/share/quill") << (dataHome ? dataHome : "unset");
    }
    // Relative paths are made absolute against the working directory, and "." and ".." are folded
    // away without looking at the disk: "/a/../data" becomes "/data".
    ASSERT_TRUE(platform::chooseFileSystemPaths("bundle/./here/", "/a/../data", choice, error));
    EXPECT_EQ(choice.bundleDirectory, (std::filesystem::current_path() / "bundle" / "here").string());
    EXPECT_EQ(choice.dataDirectory, "/data");
}

TEST(FileSystemPaths, SetUpCreatesAPrivateDataDirectoryAndSetsTheGlobals) {
    SavedGlobals saved;
    testsupport::TemporaryDirectory root;
    const std::string data = (root.path() / "share" / "quill").string();
    std::string error;
    // Neither "share" nor "quill" exists yet, and the data path ends in a slash that must not be
    // stored.
    ASSERT_TRUE(platform::setUpFileSystemPaths(root.path().c_str(), (data + "/").c_str(), error)) << error;
    EXPECT_EQ(std::string(_appPathIs), root.path().string());
    EXPECT_EQ(std::string(_savePathIs), data);
    struct stat status {};
    ASSERT_EQ(stat(data.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    // The new directory and the parent made for it both have mode 0700.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(stat((root.path() / "share").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    // An existing data directory is used as it is.
    ASSERT_TRUE(platform::setUpFileSystemPaths(root.path().c_str(), data.c_str(), error)) << error;
}

TEST(FileSystemPaths, SetUpFailsWithAReasonAndLeavesTheGlobals) {
    SavedGlobals saved;
    testsupport::TemporaryDirectory root;
    testsupport::writeTextFile(root.path() / "plain", "not a directory");
    // A name whose attributes cannot be read: what it is, is not known.
    std::filesystem::create_symlink(root.path() / "loop", root.path() / "loop");
    // Known values, so each failing case can show it left the globals alone.
    platform::setFileSystemPaths("/before/bundle", "/before/data");
    using Directory = platform::FileSystemPathFailure::Directory;
    struct Case {
        std::string bundle, data, reason;
        // Which directory failed, and the errno of the call that failed, for the caller to act on.
        Directory directory;
        int error;
        // The data folder stood and could not be looked at; the file in its way.
        bool standing = false;
        std::string inTheWay;
    };
    const std::string base = root.path().string();
    // For base/plain/below/more, the reason names the first level that cannot be made,
    // base/plain/below, and the regular file base/plain is reported as in the way. Only the
    // looping link is reported as standing but unreadable.
    for (const Case& c :
         {Case{base + "/missing", base + "/data", base + "/missing does not exist", Directory::Bundle, ENOENT,
               false, ""},
          Case{base, base + "/plain", base + "/plain is not a directory", Directory::Data, ENOTDIR, false,
               base + "/plain"},
          Case{base, base + "/plain/below", "cannot create " + base + "/plain/below", Directory::Data,
               ENOTDIR, false, base + "/plain"},
          Case{base, base + "/plain/below/more", "cannot create " + base + "/plain/below", Directory::Data,
               ENOTDIR, false, base + "/plain"},
          Case{base, base + "/loop", "cannot read " + base + "/loop: Too many levels of symbolic links",
               Directory::Data, ELOOP, true, ""},
          Case{base, "/proc/quill-data", "cannot create /proc/quill-data", Directory::Data, ENOENT, false,
               ""},
          Case{base + "/plain", base + "/data", base + "/plain is not a directory", Directory::Bundle,
               ENOTDIR, false, ""},
          Case{"/dev/null", base + "/data", "the bundle directory /dev/null is not a directory",
               Directory::Bundle, ENOTDIR, false, ""}}) {
        SCOPED_TRACE(c.bundle + " " + c.data);
        std::string error;
        EXPECT_FALSE(platform::setUpFileSystemPaths(c.bundle.c_str(), c.data.c_str(), error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        platform::FileSystemPathFailure failure;
        // The overload taking a failure record must give the same reason as the string overload.
        EXPECT_FALSE(platform::setUpFileSystemPaths(c.bundle.c_str(), c.data.c_str(), failure));
        EXPECT_EQ(failure.reason, error);
        EXPECT_EQ(failure.directory, c.directory);
        EXPECT_EQ(failure.error, c.error) << std::strerror(failure.error);
        EXPECT_EQ(failure.standing, c.standing);
        EXPECT_EQ(failure.inTheWay, c.inTheWay);
        EXPECT_STREQ(_appPathIs, "/before/bundle");
        EXPECT_STREQ(_savePathIs, "/before/data");
    }
}

TEST(FileSystemPaths, SetPathsDropsTrailingSlashes) {
    SavedGlobals saved;
    // A trailing slash is dropped, so "/" becomes "": paths joined below it still start with a
    // single slash.
    platform::setFileSystemPaths("/b//", "/");
    EXPECT_STREQ(_appPathIs, "/b");
    EXPECT_STREQ(_savePathIs, "") << "the root: paths below it still start with one /";
    // A null bundle path stays null rather than becoming empty.
    platform::setFileSystemPaths(nullptr, "/d");
    EXPECT_EQ(_appPathIs, nullptr);
    EXPECT_STREQ(_savePathIs, "/d");
}

}  // namespace
