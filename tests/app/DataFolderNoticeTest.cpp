// The box for a data folder the program cannot make or use: the step that fits each cause, in the
// player's words, never the flag that names another folder nor a path; a file in the folder's way is
// named by where it stands.
#include "app/DataFolderNotice.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

using Cause = DataFolderNotice::Cause;
using Step = DataFolderNotice::Step;

TEST(DataFolderNotice, EachCauseGivesTheStepThatFitsIt) {
    struct Case {
        int error;
        Cause cause;
        const char* step;  // what the box asks the player to do
    };
    const Case cases[] = {
        {ENOTDIR, Cause::InTheWay, "Move that file elsewhere or rename it"},
        {EEXIST, Cause::InTheWay, "Move that file elsewhere or rename it"},
        {EACCES, Cause::NotAllowed, "Ask whoever looks after this computer to let you "},
        {EPERM, Cause::NotAllowed, "Ask whoever looks after this computer to let you "},
        {EROFS, Cause::NotAllowed, "Ask whoever looks after this computer to let you "},
        {ENOSPC, Cause::Full, "Free some space on the disk"},
        {EDQUOT, Cause::Full, "Free some space on the disk"},
        {ENOENT, Cause::Other, "Start Quill again. If this goes on"},
        {EIO, Cause::Other, "Start Quill again. If this goes on"},
        {ELOOP, Cause::Other, "Start Quill again. If this goes on"},
        {0, Cause::Other, "Start Quill again. If this goes on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(DataFolderNotice::causeOf(c.error), c.cause);
        for (Step step : {Step::Make, Step::Use}) {
            const std::string text = DataFolderNotice::text(step, DataFolderNotice::causeOf(c.error));
            EXPECT_EQ(text.rfind("Quill cannot start: ", 0), 0u) << text;
            EXPECT_NE(text.find(c.step), std::string::npos) << text;
            // Words a player has: no flag, no path, no guess at another cause.
            EXPECT_EQ(text.find("--"), std::string::npos) << text;
            EXPECT_EQ(text.find('/'), std::string::npos) << text;
            if (c.cause != Cause::Full) {
                EXPECT_EQ(text.find("space"), std::string::npos) << text;
            }
        }
    }
    // Nothing known of why: a folder that could not be made is not said as one that could not be used.
    EXPECT_NE(DataFolderNotice::text(Step::Make, Cause::Other).find("could not make the folder"),
              std::string::npos);
    EXPECT_NE(DataFolderNotice::text(Step::Use, Cause::Other).find("cannot be used"), std::string::npos);
    // What the player is let do names what it is done to, never "it" (read as the computer).
    EXPECT_NE(DataFolderNotice::text(Step::Make, Cause::NotAllowed).find("to let you write there,"),
              std::string::npos);
    EXPECT_NE(DataFolderNotice::text(Step::Use, Cause::NotAllowed).find("to let you open that folder,"),
              std::string::npos);
}

// A file in the folder's way: the box says which, and where it stands, by names a player sees.
TEST(DataFolderNotice, AFileInTheWayIsNamedWhereItStands) {
    const std::string text = DataFolderNotice::text(Step::Make, Cause::InTheWay, "/tmp/games/quill");
    EXPECT_NE(text.find("there is a file, not a folder: the file \"quill\" found by opening the top folder "
                        "of the disk, then the folder \"tmp\", then the folder \"games\".\n\n"
                        "Move that file elsewhere or rename it"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find('/'), std::string::npos) << text;
}

}  // namespace
