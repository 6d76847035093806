// Where a file stands, said for a player: its name and the folders it is in, by their names, the home
// folder named as such; never a path, which reads as the computer's words rather than the player's.
#pragma once

#include <string>

namespace platform {

class PlaceWords {
public:
    // The folders a player opens to find it, from the home folder or else from the top of the disk:
    // "the file "quill" found by opening your home folder, then the hidden folder ".local" (show hidden
    // files to see it), then the folder "share"". home: the home folder's path (empty: none).
    static std::string fileAt(const std::string& path, const std::string& home);
    // The same with the home folder of $HOME.
    static std::string fileAt(const std::string& path);
    // The same for a folder ("the folder "quill" found by opening ...").
    static std::string folderAt(const std::string& path);

private:
    static std::string placeOf(const char* kind, const std::string& path, const std::string& home);
};

}  // namespace platform
