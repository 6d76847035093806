// Where a file stands, said for a player: its name and the folders it is in, by their names, the home
// folder named as such; never a path, which reads as the computer's words rather than the player's.
#pragma once

#include <string>

namespace platform {

class PlaceWords {
public:
    // "the file "quill" in the folder "share" inside ".local" in your home folder"; outside the home
    // folder, the folder it is in by its name: "the file "data" in the folder "x"". home: the home
    // folder's path (empty: none).
    static std::string fileAt(const std::string& path, const std::string& home);
    // The same with the home folder of $HOME.
    static std::string fileAt(const std::string& path);
};

}  // namespace platform
