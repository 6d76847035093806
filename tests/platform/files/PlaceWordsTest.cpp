// Where a file stands, in a player's words: named by its folders, the home folder as such, never a
// path.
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
    const Case cases[] = {
        {"/home/ann/.local/share/quill", "/home/ann",
         "the file \"quill\" in the folder \"share\" inside \".local\" in your home folder"},
        {"/home/ann/quill", "/home/ann/", "the file \"quill\" in your home folder"},
        {"/home/ann/Games/quill/", "/home/ann",
         "the file \"quill\" in the folder \"Games\" in your home folder"},
        // A folder that only begins like the home folder's name is not in it.
        {"/home/annie/quill", "/home/ann", "the file \"quill\" in the folder \"annie\""},
        {"/tmp/x/data", "/home/ann", "the file \"data\" in the folder \"x\""},
        {"/tmp/x/data", "", "the file \"data\" in the folder \"x\""},
        {"/quill", "/", "the file \"quill\" in the top folder of the disk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string said = platform::PlaceWords::fileAt(c.path, c.home);
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(said.find('/'), std::string::npos);
    }
}

}  // namespace
