/*
 * Says where a path leads in a player's words. The last name is the file or folder, and the names
 * before it are said as folders opened one after another, starting from the home folder when the
 * path lies under it and from the top of the disk otherwise. namesOf splits the path and the home
 * folder the same way, so the two are compared name by name whatever repeated slashes or "." parts
 * either holds.
 */
#include "platform/files/PlaceWords.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

// The path's names, "." and empty ones left out.
std::vector<std::string> namesOf(const std::string& path) {
    // Example: "/a//./b/" gives {"a", "b"}.
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string name = path.substr(start, end - start);
        if (!name.empty() && name != ".") names.push_back(name);
        start = end + 1;
    }
    return names;
}

std::string quoted(const std::string& name) {
    return "\"" + name + "\"";
}

}  // namespace

std::string PlaceWords::fileAt(const std::string& path, const std::string& home) {
    return placeOf("file", path, home);
}

std::string PlaceWords::folderAt(const std::string& path) {
    // An unset $HOME counts as no home folder.
    const char* home = std::getenv("HOME");
    return placeOf("folder", path, home != nullptr ? home : "");
}

std::string PlaceWords::placeOf(const char* kind, const std::string& path, const std::string& home) {
    std::vector<std::string> names = namesOf(path);
    // An empty path, "/" or "." has no names.
    if (names.empty()) return "the top folder of the disk";
    const std::string said = "the " + std::string(kind) + " " + quoted(names.back());
    names.pop_back();
    const std::vector<std::string> homeNames = namesOf(home);
    // With home "/home/p" and path "/home/p/.local/share/quill", the folder names left after the
    // pop are {"home", "p", ".local", "share"}, whose first two match, so the way starts at your
    // home folder and begins with ".local". An empty home never matches.
    const bool inHome = !homeNames.empty() && names.size() >= homeNames.size() &&
                        std::equal(homeNames.begin(), homeNames.end(), names.begin());
    const size_t first = inHome ? homeNames.size() : 0;
    const std::string start = inHome ? "your home folder" : "the top folder of the disk";
    if (names.size() == first) return said + " in " + start;
    // The way a player opens them, the outermost first; a hidden folder said as such, as a file browser
    // shows none until asked.
    std::string way = said + " found by opening " + start;
    bool hiddenSaid = false;
    for (size_t i = first; i < names.size(); ++i) {
        // Names from namesOf are never empty, so a first character exists.
        const bool hidden = names[i][0] == '.';
        way += ", then the " + std::string(hidden ? "hidden " : "") + "folder " + quoted(names[i]);
        // The hint is given only once, after the first hidden folder.
        if (hidden && !hiddenSaid) way += " (show hidden files to see it)";
        hiddenSaid = hiddenSaid || hidden;
    }
    return way;
}

std::string PlaceWords::fileAt(const std::string& path) {
    const char* home = std::getenv("HOME");
    return fileAt(path, home != nullptr ? home : "");
}

}  // namespace platform
