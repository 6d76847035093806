// Where a file stands, in a player's words: named by the folders a player opens to find it, the home
// folder as such, never a path.
#include "platform/files/PlaceWords.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PlaceWords, AFileIsNamedByTheFoldersItIsIn) {
    struct Case {
        const char* path;
        const char* home;
        const char* said;
    };
    // The way to it in the order a player opens the folders, every one named, the hidden ones said so.
    const Case cases[] = {
        {"/home/ann/.local/share/quill", "/home/ann",
         "the file \"quill\" found by opening your home folder, then the hidden folder \".local\" (show "
         "hidden files to see it), then the folder \"share\""},
        {"/home/ann/quill", "/home/ann/", "the file \"quill\" in your home folder"},
        {"/home/ann/Games/quill/", "/home/ann",
         "the file \"quill\" found by opening your home folder, then the folder \"Games\""},
        // A folder that only begins like the home folder's name is not in it.
        {"/home/annie/quill", "/home/ann",
         "the file \"quill\" found by opening the top folder of the disk, then the folder \"home\", then "
         "the folder \"annie\""},
        {"/tmp/x/data", "/home/ann",
         "the file \"data\" found by opening the top folder of the disk, then the folder \"tmp\", then the "
         "folder \"x\""},
        {"/tmp/x/data", "",
         "the file \"data\" found by opening the top folder of the disk, then the folder "
         "\"tmp\", then the folder \"x\""},
        {"/quill", "/", "the file \"quill\" in the top folder of the disk"},
        {"/home/ann/.config/.quill/data", "/home/ann",
         "the file \"data\" found by opening your home folder, then the hidden folder \".config\" (show "
         "hidden files to see it), then the hidden folder \".quill\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string said = platform::PlaceWords::fileAt(c.path, c.home);
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(said.find('/'), std::string::npos);
    }
}

}  // namespace
