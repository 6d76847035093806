/*
 * Chooses the bundle and data directories from a flag, else an environment variable, else a
 * default, makes them absolute and publishes them through the two global C strings. choose does
 * the choosing and fills a FileSystemPathFailure; setUpFileSystemPaths adds the checks (the bundle
 * must stand as a directory, the data directory is made with mode 0700) before setFileSystemPaths
 * publishes. The string overloads keep only the failure's reason. Each published text is copied
 * into storage that is never freed, so a pointer read from a global stays valid after a later set.
 */
#include "platform/files/FileSystemPaths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <forward_list>
#include <mutex>
#include <system_error>

const char* _appPathIs = nullptr;
const char* _savePathIs = nullptr;

namespace platform {
namespace {

// Every text the globals have pointed at: a reader may still hold an old pointer, so none is freed.
std::mutex pathStorageMutex;  // guards pathStorage
// A forward_list, since push_front never moves the strings already held, so every c_str handed out
// earlier keeps pointing at its text.
std::forward_list<std::string> pathStorage;

// Each call adds an entry, even for a text already kept; the pointer lives as long as the program.
const char* keep(std::string text) {
    std::lock_guard<std::mutex> lock(pathStorageMutex);
    pathStorage.push_front(std::move(text));
    return pathStorage.front().c_str();
}

// "/" comes out empty, which is why callers turn an empty directory back into "/" before using it.
std::string withoutTrailingSlashes(std::string path) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

const char* nonEmpty(const char* text) {
    return text != nullptr && *text != 0 ? text : nullptr;
}

// On failure std::filesystem::absolute answers an empty path, and the given one is used as it
// stands. lexically_normal drops "." and "name/.." without touching the disk: "data/./x/" run from
// "/w" becomes "/w/data/x".
std::string absoluteDirectory(const std::string& path) {
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    if (absolute.empty()) absolute = path;
    return withoutTrailingSlashes(absolute.lexically_normal().string());
}

bool defaultBundleDirectory(std::string& directory, std::string& error, int& errorNumber) {
    std::error_code failure;
    // The link names the running executable; its parent is the folder that holds it.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", failure);
    if (failure) {
        errorNumber = failure.value();
        error = "cannot read /proc/self/exe: " + failure.message();
        return false;
    }
    directory = executable.parent_path().string();
    return true;
}

bool defaultDataDirectory(std::string& directory, std::string& error) {
    // Per the XDG rules a relative $XDG_DATA_HOME is ignored.
    if (const char* dataHome = nonEmpty(std::getenv("XDG_DATA_HOME"));
        dataHome != nullptr && *dataHome == '/') {
        directory = std::string(dataHome) + "/" + kDataDirectoryName;
        return true;
    }
    const char* home = nonEmpty(std::getenv("HOME"));
    if (home == nullptr) {
        // Falls back to the password entry only when $HOME is unset or empty.
        if (const passwd* entry = getpwuid(geteuid()); entry != nullptr) home = nonEmpty(entry->pw_dir);
    }
    if (home == nullptr) {
        error = "no XDG_DATA_HOME or home directory for the data directory; set " +
                std::string(kDataDirectoryVariable);
        return false;
    }
    directory = std::string(home) + "/.local/share/" + kDataDirectoryName;
    return true;
}

// The first of path's parents, or path itself, that stands and is no directory.
std::string firstNonDirectory(const std::string& path) {
    // Starts at the second character so that an absolute path's leading "/" is not tested on its
    // own: for "/a/b" it tries "/a", then "/a/b". It answers empty when every part that stands is
    // a directory.
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string partial = path.substr(0, end);
        struct stat status {};
        if (!partial.empty() && stat(partial.c_str(), &status) == 0 && !S_ISDIR(status.st_mode))
            return partial;
        if (end == std::string::npos) return {};
    }
}

// mkdir -p with mode 0700 for each directory it makes. On failure, the errno of the call that failed
// (ENOTDIR for something other than a directory standing at path), the reason, whether the directory
// stood, and the file in its way.
bool makePrivateDirectory(const std::string& path, FileSystemPathFailure& failure) {
    std::string partial;
    size_t start = 0;
    bool made = false;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        partial = path.substr(0, end);
        start = end + 1;
        if (partial.empty()) continue;
        // EEXIST is accepted for anything standing at the prefix, a file too; the stat below
        // catches a non-directory at the full path. made reflects only the last mkdir, the one of
        // the full path.
        made = mkdir(partial.c_str(), 0700) == 0;
        if (!made && errno != EEXIST) {
            failure.error = errno;
            failure.reason = "cannot create " + partial + ": " + std::strerror(failure.error);
            // ENOTDIR means some prefix is not a directory; firstNonDirectory finds which.
            if (failure.error == ENOTDIR) failure.inTheWay = firstNonDirectory(partial);
            return false;
        }
    }
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        failure.error = errno;
        failure.reason = "cannot read " + path + ": " + std::strerror(failure.error);
        // When the last mkdir answered EEXIST, the directory stood before, and only looking at it
        // failed.
        failure.standing = !made;
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        failure.error = ENOTDIR;
        failure.reason = path + " is not a directory";
        failure.inTheWay = path;
        return false;
    }
    return true;
}

// chooseFileSystemPaths, saying which default could not be formed.
bool choose(const char* bundleFlag, const char* dataFlag, FileSystemPathChoice& choice,
            FileSystemPathFailure& failure) {
    using Directory = FileSystemPathFailure::Directory;
    std::string bundle;
    if (const char* given =
            nonEmpty(bundleFlag) ? bundleFlag : nonEmpty(std::getenv(kBundleDirectoryVariable))) {
        bundle = given;
    } else if (!defaultBundleDirectory(bundle, failure.reason, failure.error)) {
        failure.directory = Directory::Bundle;
        return false;
    }
    std::string data;
    if (const char* given = nonEmpty(dataFlag) ? dataFlag : nonEmpty(std::getenv(kDataDirectoryVariable))) {
        data = given;
    } else if (!defaultDataDirectory(data, failure.reason)) {
        failure.directory = Directory::Data;
        return false;
    }
    // The choice is filled only once both directories are known, so a failure leaves it untouched.
    choice.bundleDirectory = absoluteDirectory(bundle);
    choice.dataDirectory = absoluteDirectory(data);
    return true;
}

}  // namespace

bool chooseFileSystemPaths(const char* bundleFlag, const char* dataFlag, FileSystemPathChoice& choice,
                           std::string& error) {
    FileSystemPathFailure failure;
    if (choose(bundleFlag, dataFlag, choice, failure)) return true;
    error = failure.reason;
    return false;
}

bool makeDataDirectory(const char* path, std::string& error) {
    if (path == nullptr) return false;
    FileSystemPathFailure failure;
    // An empty path means the root; a null path answers false and leaves the error unchanged.
    const bool made = makePrivateDirectory(*path == 0 ? "/" : path, failure);
    error = failure.reason;
    return made;
}

bool setUpFileSystemPaths(const char* bundleFlag, const char* dataFlag, FileSystemPathFailure& failure) {
    using Directory = FileSystemPathFailure::Directory;
    // Cleared first so that fields from an earlier use cannot survive into this answer.
    failure = {};
    FileSystemPathChoice choice;
    if (!choose(bundleFlag, dataFlag, choice, failure)) return false;
    struct stat status {};
    if (stat(choice.bundleDirectory.empty() ? "/" : choice.bundleDirectory.c_str(), &status) != 0) {
        const int error = errno;
        // The reason says "does not exist" for any failing stat, while the errno kept tells the
        // actual cause.
        failure = {Directory::Bundle,
                   error,
                   "the bundle directory " + choice.bundleDirectory + " does not exist",
                   false,
                   {}};
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        failure = {Directory::Bundle,
                   ENOTDIR,
                   "the bundle directory " + choice.bundleDirectory + " is not a directory",
                   false,
                   {}};
        return false;
    }
    // Set before the making so that any failure makePrivateDirectory reports is attributed to the
    // data directory.
    failure.directory = Directory::Data;
    if (!makePrivateDirectory(choice.dataDirectory.empty() ? "/" : choice.dataDirectory, failure))
        return false;
    // Reached only after every check has passed, so a failure never changes the globals.
    setFileSystemPaths(choice.bundleDirectory.c_str(), choice.dataDirectory.c_str());
    return true;
}

bool setUpFileSystemPaths(const char* bundleFlag, const char* dataFlag, std::string& error) {
    FileSystemPathFailure failure;
    if (setUpFileSystemPaths(bundleFlag, dataFlag, failure)) return true;
    error = failure.reason;
    return false;
}

void setFileSystemPaths(const char* bundleDirectory, const char* dataDirectory) {
    _appPathIs = bundleDirectory != nullptr ? keep(withoutTrailingSlashes(bundleDirectory)) : nullptr;
    _savePathIs = dataDirectory != nullptr ? keep(withoutTrailingSlashes(dataDirectory)) : nullptr;
}

}  // namespace platform
