// The box for a data folder the program cannot make or use: the step that fits each cause, in the
// player's words, never the flag that names another folder nor a path.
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
        {EACCES, Cause::NotAllowed, "Ask whoever looks after this computer to let you use it"},
        {EPERM, Cause::NotAllowed, "Ask whoever looks after this computer to let you use it"},
        {EROFS, Cause::NotAllowed, "Ask whoever looks after this computer to let you use it"},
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
        for (Step step : {Step::Make, Step::Lock}) {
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
    EXPECT_NE(DataFolderNotice::text(Step::Lock, Cause::Other).find("cannot be used"), std::string::npos);
}

}  // namespace
