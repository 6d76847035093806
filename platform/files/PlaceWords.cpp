#include "platform/files/PlaceWords.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

// The path's names, "." and empty ones left out.
std::vector<std::string> namesOf(const std::string& path) {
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
    std::vector<std::string> names = namesOf(path);
    if (names.empty()) return "the top folder of the disk";
    const std::string said = "the file " + quoted(names.back());
    names.pop_back();
    const std::vector<std::string> homeNames = namesOf(home);
    const bool inHome = !homeNames.empty() && names.size() >= homeNames.size() &&
                        std::equal(homeNames.begin(), homeNames.end(), names.begin());
    if (!inHome)
        return said +
               (names.empty() ? " in the top folder of the disk" : " in the folder " + quoted(names.back()));
    // The folders below the home folder, the innermost first.
    std::string folders;
    for (size_t i = names.size(); i > homeNames.size(); --i)
        folders += (i == names.size() ? " in the folder " : " inside ") + quoted(names[i - 1]);
    return said + folders + " in your home folder";
}

std::string PlaceWords::fileAt(const std::string& path) {
    const char* home = std::getenv("HOME");
    return fileAt(path, home != nullptr ? home : "");
}

}  // namespace platform
